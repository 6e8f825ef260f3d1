// The conversions behind the C ABI (host/abi.h) between token records and
// the core's token model, for the ABI itself, its tests and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "host/abi.h"
#include "host/token.h"

namespace wexel {

// Token records and the text buffer they point into.
struct TokenRecords {
  std::vector<WexelToken> tokens;
  std::string text;
};

// Pre-order records to trees, spans kept as indices. Malformed records
// (out-of-bounds texts, overrunning groups, unknown kinds, text records,
// nesting deeper than 10000 levels) abort with internal_abort.
TokenStream records_to_stream(const WexelInput* input);

// Trees to pre-order records, appended to `out`. With `text_runs`, each run
// of consecutive call-site trees whose source text lexes back into exactly
// those trees may become one WEXEL_TOKEN_TEXT record holding that text.
void stream_to_records(const TokenStream& root, TokenRecords& out, bool text_runs);

}  // namespace wexel

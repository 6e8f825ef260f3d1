// The conversions behind the C ABI (host/abi.h) between token records and
// the core's token model, for the ABI itself, the derive entry point, tests
// and benchmarks.
#pragma once

#include <cstdint>
#include "host/string.h"
#include "host/vec.h"

#include "host/abi.h"
#include "host/token.h"

namespace wexel {

// Token records and the text buffer they point into.
struct TokenRecords {
  Vec<WexelToken> tokens;
  String text;
};

// Pre-order records to trees, spans kept as indices. Malformed records
// (out-of-bounds texts, overrunning groups, unknown kinds, text records,
// nesting deeper than 10000 levels) abort with internal_abort.
TokenStream records_to_stream(const WexelInput* input);

// Trees to pre-order records, appended to `out`. With `text_runs`, each run
// of consecutive call-site trees whose source text lexes back into exactly
// those trees may become one WEXEL_TOKEN_TEXT record holding that text.
void stream_to_records(const TokenStream& root, TokenRecords& out, bool text_runs);

// What an entry point that runs a derive calls: the trees of `input`'s
// records and the entry's derive kind in, the output trees out.
using DeriveFunction = TokenStream (*)(uint32_t kind, TokenStream input);

// The body of such an entry point: `derive(kind, trees of input)`, its trees
// written to `output` as records with text runs. Everything thrown becomes an
// abort in `output`; the status is returned.
int32_t run_derive_entry(DeriveFunction derive, uint32_t kind, const WexelInput* input, WexelOutput* output) noexcept;

}  // namespace wexel

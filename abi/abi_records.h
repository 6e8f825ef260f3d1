// The conversions behind the C ABI (abi/abi.h) between token records and
// the core's token model, for the ABI itself, the test entry points, tests
// and benchmarks.
#pragma once

#include <cstdint>
#include "base/function_ref.h"
#include "base/string.h"
#include "base/vec.h"

#include "abi/abi.h"
#include "tokens/token.h"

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
// those trees may become one WEXEL_TOKEN_TEXT record holding that text, if
// it holds at least `min_run_trees` trees at every depth.
void stream_to_records(const TokenStream& root, TokenRecords& out, bool text_runs, size_t min_run_trees = 1);

// The shortest run a derive's output sends as text. The compiler lexes a text
// for a fixed cost per call, about that of building three tokens one by one,
// plus about half a token's cost per token; a short run is cheaper as records.
constexpr size_t kDeriveMinRunTrees = 6;

// What an entry's output points into; owned through WexelOutput::storage.
struct EntryStorage : TokenRecords {
  String message;
};

// The body of an entry point: runs `body(storage, output)`, which fills the
// storage (and the output's position fields) and returns the status, and
// publishes the storage in `output`. Everything thrown becomes an abort in
// `output`; the status is returned.
int32_t guarded_entry(WexelOutput* output, FunctionRef<int32_t(EntryStorage&, WexelOutput&)> body) noexcept;

}  // namespace wexel

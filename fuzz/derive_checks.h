// The properties every derive call must have, whatever its input: the
// output is a compile_error! invocation or impl blocks that lex back from
// their text; the Decode derive ends with exactly the BorrowDecode derive's
// impl; spans are the input's (or located at them) or the call site; and
// the C ABI, through the entry points, returns the pipeline's trees without
// aborting.
#pragma once

#include <array>
#include <cstdint>
#include "base/optional.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"

namespace wexel::fuzz {

struct DeriveCheckOptions {
  // The largest span id of the input; output spans must not exceed it.
  uint32_t input_span_limit = 0;
  // Also run each derive through the C ABI (its entry point, for inputs
  // deeper than the ABI takes) and compare.
  bool through_abi = false;
};

// What one derive gave.
struct DeriveOutcome {
  TokenStream output;
  // The pipeline's error, when it failed.
  wexel::Optional<Error> error;
};

// Runs Encode, Decode and BorrowDecode (in that order) on `input`, checks
// the properties above and fails the target when one does not hold.
std::array<DeriveOutcome, 3> check_derives(const TokenStream& input, const DeriveCheckOptions& options);

// Fails the target unless `out` lexes back from its text rendering to the
// same trees (invisible groups have no text and count as their contents).
void check_relexes(const TokenStream& out, const char* what);

}  // namespace wexel::fuzz

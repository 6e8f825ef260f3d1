// What the fuzz targets share: failing loudly, comparing token trees,
// recognising a compile_error! invocation, and the token records of the C
// ABI built and read independently of the core's own conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "abi/abi.h"
#include "base/abort.h"
#include "tests/cpp/tree_diff.h"
#include "tokens/token.h"
#include "tokens/walk.h"

namespace wexel::fuzz {

// Reports a broken property on stdout (stderr may be closed by libFuzzer's
// -close_fd_mask) and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* property, const std::string& detail);

#define WEXEL_FUZZ_CHECK(cond, detail)                            \
  do {                                                            \
    if (!(cond)) ::wexel::fuzz::fail(#cond, std::string(detail)); \
  } while (0)

// Runs `body()`; an internal abort or any other exception escaping the core
// is a failure of the target, reported with `what`.
template <class Body>
auto must_not_throw(const char* what, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const InternalAbort& abort) {
    fail(what, "internal abort: " + abort.message);
  } catch (const std::exception& e) {
    fail(what, std::string("exception: ") + e.what());
  } catch (...) {
    fail(what, "unknown exception");
  }
}

// Comparing and inspecting trees, shared with the unit tests.
using testing_support::first_difference;
using testing_support::SpacingRule;
using testing_support::span_ids;
using testing_support::starts_with_impl;
using ::wexel::max_depth;

// A copy of `stream` where every invisible group is replaced by its
// contents, which is what its text rendering lexes back to.
TokenStream without_invisible_groups(const TokenStream& stream);

// Replaces CR LF by LF in every literal's text, as lexing a rendering of
// the literal reads it: a string whose line continuation skips a CR keeps
// that CR in its text (the compiler's lexer does the same), and no
// rendering of such a literal lexes back to it.
void literal_line_ends_as_relexed(TokenStream& stream);

// Empty when `out` is one or more `compile_error ! { "<message>" }` (a
// derive reports every mistake of its input), the three top-level tokens
// of each at one span and each message one plain string literal; otherwise
// what is wrong.
std::string compile_error_shape(const TokenStream& out);

// A stream as pre-order token records with their text buffer, the way the
// compiler bridge hands it to the core.
struct Records {
  std::vector<WexelToken> tokens;
  std::string text;

  WexelInput input() const { return WexelInput{tokens.data(), tokens.size(), text.data(), text.size()}; }
};

Records to_records(const TokenStream& stream);

// The trees of a call's output records, text runs lexed as the compiler
// bridge lexes them. Records that do not describe a stream (an overrunning
// group, an unknown kind, a text run that does not lex) are a failure.
TokenStream from_records(const WexelOutput& output);

}  // namespace wexel::fuzz

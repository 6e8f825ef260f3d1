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

#include "host/abi.h"
#include "host/abort.h"
#include "host/token.h"

namespace wexel::fuzz {

// Reports a broken property on stdout (stderr may be closed by libFuzzer's
// -close_fd_mask) and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* property, const std::string& detail);

#define WEXEL_FUZZ_CHECK(cond, detail)                                  \
  do {                                                                  \
    if (!(cond)) ::wexel::fuzz::fail(#cond, std::string(detail));       \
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

// How punct spacing is compared.
enum class SpacingRule : uint8_t {
  // Always.
  Exact,
  // Only where a text rendering can show it: before another punct that is
  // not the apostrophe of a lifetime.
  Observable,
};

// The first difference between two streams as "<path>: <what>", or an empty
// text when they agree in kinds, texts, delimiters and spacing (and spans,
// with `compare_spans`). Walks the trees with an explicit stack.
std::string first_difference(const TokenStream& actual, const TokenStream& expected, SpacingRule spacing,
                             bool compare_spans);

// A copy of `stream` where every invisible group is replaced by its
// contents, which is what its text rendering lexes back to.
TokenStream without_invisible_groups(const TokenStream& stream);

// Replaces CR LF by LF in every literal's text, as lexing a rendering of
// the literal reads it: a string whose line continuation skips a CR keeps
// that CR in its text (the compiler's lexer does the same), and no
// rendering of such a literal lexes back to it.
void literal_line_ends_as_relexed(TokenStream& stream);

// The deepest group nesting in `stream` (0 for a flat stream).
size_t max_depth(const TokenStream& stream);

// Every span id in `stream`, groups included, in pre-order.
std::vector<uint32_t> span_ids(const TokenStream& stream);

// Whether `out` starts with an impl block: `impl`, after any outer
// attributes (`#` and a bracket group each).
bool starts_with_impl(const TokenStream& out);

// Empty when `out` is exactly `compile_error ! { "<message>" }`, all three
// top-level tokens at one span and the message one plain string literal;
// otherwise what is wrong.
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

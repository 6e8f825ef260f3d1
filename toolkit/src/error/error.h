// The one failure type of parsing and generation, and its conversion into
// compile_error! tokens placed at the offending span.
#pragma once

#include <cstdint>
#include <utility>
#include "base/optional.h"
#include "base/string.h"

#include "base/expected.h"
#include "base/vec.h"
#include "tokens/lexer.h"
#include "tokens/token.h"

namespace wexel {

enum class ErrorKind : uint8_t { UnknownDataType, InvalidRustSyntax, ExpectedIdent, PushParse, Custom };

// Text handed to StreamBuilder::push_parsed that did not lex.
struct PushParseError {
  LexError error;
  String code;

  // PushParseError { error: <lex error>, code: "<escaped code>" }
  String debug() const;
};

class Error {
 public:
  static Error unknown_data_type(Span span);
  static Error invalid_rust_syntax(Span span, String expected);
  static Error expected_ident(Span span);
  static Error push_parse(Optional<Span> span, PushParseError error);
  static Error custom(String message, Optional<Span> span);

  // InvalidRustSyntax at the found token (call site when absent); expected
  // text "{expected}, got {None | Some(<debug of token>)}".
  static Error wrong_token(const TokenTree* found, Str expected);
  static Error custom_at(Str message, Span span);
  // Custom at the token's span, or without span when no token is given.
  static Error custom_at_opt_token(Str message, Optional<TokenTree> token);

  // Out of line: every Result and error-propagation site would otherwise
  // carry inline copies of the moves and destructors of the strings inside,
  // which made the error-heavy sources the costliest to compile.
  Error(const Error&);
  Error(Error&&) noexcept;
  Error& operator=(const Error&);
  Error& operator=(Error&&) noexcept;
  ~Error();

  ErrorKind kind() const { return kind_; }
  const Optional<Span>& span() const { return span_; }
  void set_span(Span span) { span_ = span; }
  // The expected text of InvalidRustSyntax, or the message of Custom.
  const String& text() const { return text_; }
  const PushParseError& push_parse_error() const { return push_parse_; }

  // The Display text of the error (this one alone, not those combined with
  // it).
  String to_string() const;

  // Appends `other`, and the errors combined with it, after the errors this
  // one carries: one value reports every mistake of an input at once.
  void combine(Error other);
  // The errors combined with this one, in order; each carries none itself.
  const Vec<Error>& combined() const { return combined_; }

  // compile_error! { "<display text>" } with the three top-level tokens at
  // `span`.
  TokenStream throw_with_span(Span span) const;
  // throw_with_span at the error's own span (or the call site), followed by
  // the same for each combined error.
  TokenStream into_token_stream() const;

 private:
  Error(ErrorKind kind, Optional<Span> span) : kind_(kind), span_(span) {}

  ErrorKind kind_;
  Optional<Span> span_;
  String text_;
  PushParseError push_parse_;
  Vec<Error> combined_;
};

template <class T>
using Result = Expected<T, Error>;

// The errors found while checking one input, in the order they were added,
// for a phase that reports every mistake instead of stopping at the first.
class Errors {
 public:
  void add(Error error);
  bool any() const { return first_.has_value(); }
  // Success when nothing was added, else every error combined, the first
  // first; the list is then empty again.
  Result<Unit> take();

 private:
  Optional<Error> first_;
};

}  // namespace wexel

// Propagates the error of a Result-returning expression out of the enclosing
// function, which must itself return a Result.
#define WEXEL_TRY(expr)                                                     \
  do {                                                                      \
    auto&& wexel_try_result_ = (expr);                                      \
    if (!wexel_try_result_) return ::wexel::moved_error(wexel_try_result_); \
  } while (0)

#define WEXEL_CONCAT_INNER_(a, b) a##b
#define WEXEL_CONCAT_(a, b) WEXEL_CONCAT_INNER_(a, b)

// Declares `decl` initialised with the value of a Result-returning
// expression, or propagates its error.
#define WEXEL_TRY_ASSIGN(decl, expr) WEXEL_TRY_ASSIGN_IMPL_(WEXEL_CONCAT_(wexel_try_tmp_, __LINE__), decl, expr)
#define WEXEL_TRY_ASSIGN_IMPL_(tmp, decl, expr) \
  auto tmp = (expr);                            \
  if (!tmp) return ::wexel::moved_error(tmp);   \
  decl = std::move(tmp).value()

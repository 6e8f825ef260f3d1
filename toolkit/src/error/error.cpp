/*
 * Builds error values, renders their display text and turns them into compile_error! tokens. The
 * named constructors fill only the payload their kind uses, `text_` or `push_parse_`, and
 * `to_string` picks the payload by `kind_`. Token output goes through `throw_with_span`, once for
 * the error itself and once for each entry of `combined_`. `Errors` gathers into a single `Error`
 * by way of `combine`, and `take` hands that one out as a failed Result.
 */
#include "toolkit/src/error/error.h"

#include "tokens/render.h"

namespace wexel {

String PushParseError::debug() const {
  return "PushParseError { error: " + debug_string(error) + ", code: \"" + escape_debug(code) + "\" }";
}

Error::Error(const Error&) = default;
Error::Error(Error&&) noexcept = default;
Error& Error::operator=(const Error&) = default;
Error& Error::operator=(Error&&) noexcept = default;
Error::~Error() = default;

Error Error::unknown_data_type(Span span) { return Error(ErrorKind::UnknownDataType, span); }

Error Error::invalid_rust_syntax(Span span, String expected) {
  Error e(ErrorKind::InvalidRustSyntax, span);
  e.text_ = std::move(expected);
  return e;
}

Error Error::expected_ident(Span span) { return Error(ErrorKind::ExpectedIdent, span); }

Error Error::push_parse(Optional<Span> span, PushParseError error) {
  Error e(ErrorKind::PushParse, span);
  e.push_parse_ = std::move(error);
  return e;
}

Error Error::custom(String message, Optional<Span> span) {
  Error e(ErrorKind::Custom, span);
  e.text_ = std::move(message);
  return e;
}

// A null `found` with expected "ident" gives the text "ident, got None", which `to_string`
// prefixes with "Invalid rust syntax, expected ".
Error Error::wrong_token(const TokenTree* found, Str expected) {
  String text(expected);
  text += ", got ";
  if (found == nullptr) {
    text += "None";
    return invalid_rust_syntax(Span::call_site(), std::move(text));
  }
  text += "Some(";
  text += debug_string(*found);
  text += ")";
  return invalid_rust_syntax(found->span(), std::move(text));
}

Error Error::custom_at(Str message, Span span) { return custom(String(message), span); }

Error Error::custom_at_opt_token(Str message, Optional<TokenTree> token) {
  Optional<Span> span;
  if (token) span = token->span();
  return custom(String(message), span);
}

String Error::to_string() const {
  switch (kind_) {
    case ErrorKind::UnknownDataType: return "Unknown data type, only enum and struct are supported";
    case ErrorKind::InvalidRustSyntax: return "Invalid rust syntax, expected " + text_;
    case ErrorKind::ExpectedIdent: return "Expected ident";
    case ErrorKind::PushParse: return "Invalid code passed to `StreamBuilder::push_parsed`: " + push_parse_.debug();
    case ErrorKind::Custom: return text_;
  }
  return text_;
}

TokenStream Error::throw_with_span(Span span) const {
  TokenStream inner;
  inner.push(Literal::string(to_string()));
  TokenTree name = Ident("compile_error", Span::call_site());
  TokenTree bang = Punct('!', Spacing::Alone);
  TokenTree group = Group(Delimiter::Brace, std::move(inner));
  // Only the three outer tokens are moved to `span`; the literal inside the group keeps the span
  // it was created with.
  name.set_span(span);
  bang.set_span(span);
  group.set_span(span);
  TokenStream out;
  out.reserve(3);
  out.push(std::move(name));
  out.push(std::move(bang));
  out.push(std::move(group));
  return out;
}

void Error::combine(Error other) {
  // The nested errors are lifted out first so that `combined_` stays one level deep. If this error
  // carries X, adding B which carries C gives the list X, B, C.
  Vec<Error> carried = std::move(other.combined_);
  other.combined_ = Vec<Error>();
  combined_.push_back(std::move(other));
  for (Error& error : carried) combined_.push_back(std::move(error));
}

TokenStream Error::into_token_stream() const {
  TokenStream out = throw_with_span(span_.value_or(Span::call_site()));
  // No recursion is needed because combined errors carry none themselves. Two combined errors give
  // nine tokens in all, three per error.
  for (const Error& error : combined_) out.extend(error.throw_with_span(error.span_.value_or(Span::call_site())));
  return out;
}

void Errors::add(Error error) {
  if (first_) first_->combine(std::move(error));
  else first_ = std::move(error);
}

Result<Unit> Errors::take() {
  if (!first_) return Unit{};
  Error error = std::move(*first_);
  // Moving out of the optional leaves it engaged, so without the reset `any` would stay true and
  // the next `take` would fail again.
  first_.reset();
  return unexpected(std::move(error));
}

}  // namespace wexel

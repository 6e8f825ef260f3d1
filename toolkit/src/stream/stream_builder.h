// Assembles one output token stream, piece by piece, from hand-built tokens
// and lexed source text.
#pragma once

#include <cstddef>
#include <utility>
#include "base/string.h"
#include "base/vec.h"

#include "base/function_ref.h"
#include "tokens/token.h"
#include "toolkit/src/error/error.h"

namespace wexel {

class LocatedText;
class RepeatedTemplate;

class StreamBuilder {
 public:
  StreamBuilder() = default;

  // Appends the tokens of the lexed text. On a lex failure nothing is
  // appended and the result is a PushParse error without span, holding the
  // lex error and the whole text.
  Result<Unit> push_parsed(Str text);

  // Appends one group with `delimiter` whose inner stream is what `fill`
  // builds. If `fill` fails, nothing is appended and its error is returned.
  Result<Unit> group(Delimiter delimiter, FunctionRef<Result<Unit>(StreamBuilder&)> fill);

  // Appends the identifier, span unchanged.
  StreamBuilder& ident(Ident ident);
  // Appends an identifier made from `name` at the call site.
  StreamBuilder& ident_str(Str name);
  // Appends one punct, spacing Alone.
  StreamBuilder& punct(char ch);
  // Appends one punct per character, every one Joint (the last included).
  StreamBuilder& puncts(Str chars);
  // Appends a string literal (quoted, escaped).
  StreamBuilder& lit_str(Str text);
  // Appends an unsuffixed integer literal.
  StreamBuilder& lit_usize(size_t value);
  // Appends ' (Joint) followed by the identifier `name`.
  StreamBuilder& lifetime_str(Str name);
  // Appends all tokens of `other`.
  StreamBuilder& append(StreamBuilder other);
  // Appends the trees, in order.
  StreamBuilder& extend(TokenStream trees);
  StreamBuilder& extend(const Vec<TokenTree>& trees);
  StreamBuilder& push(TokenTree&& tree);
  StreamBuilder& push(const TokenTree& tree);

  const TokenStream& stream() const { return stream_; }
  TokenStream take_stream() { return std::move(stream_); }

 private:
  // Lexes straight onto the end of the stream, then locates what it added.
  friend Result<Unit> push_located(StreamBuilder& out, const LocatedText& text);
  friend class RepeatedTemplate;

  TokenStream stream_;
};

}  // namespace wexel

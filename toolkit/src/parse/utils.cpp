/*
 * Moves a read position over a token stream, deciding from the next token whether to take it.
 * Reading up to a stop peeks at each token, settles whether it ends the read, and only then takes
 * it, so the stop stays in the cursor for the caller. One shared loop unwraps invisible groups,
 * and the sole-tree and emptiness checks both rest on it. Pointers returned here point into the
 * tree that was passed in, so that tree must outlive them.
 */
#include "toolkit/src/parse/utils.h"

#include "base/string.h"

#include "base/abort.h"

namespace wexel {

TokenTree TokenCursor::take() {
  if (pos_ >= stream_.size()) internal_abort("TokenCursor::take at the end of the stream");
  return std::move(stream_[pos_++]);
}

const Punct& assume_punct(const TokenTree& tree) {
  if (!tree.is_punct()) internal_abort("assume_punct: the token is not punctuation");
  return tree.as_punct();
}

Optional<Ident> consume_ident(TokenCursor& cursor) {
  const TokenTree* next = cursor.peek();
  if (next == nullptr) return nullopt;
  if (next->is_ident()) return std::move(cursor.take().as_ident());
  if (next->is_group()) {
    const TokenStream& inner = next->as_group().stream();
    // One level is unwrapped: an identifier inside two nested groups is refused.
    if (inner.size() == 1 && inner[0].is_ident()) {
      Ident ident = inner[0].as_ident();
      cursor.skip();
      return ident;
    }
  }
  return nullopt;
}

namespace {

// The stop set written as a list for error texts: ['{', ';'].
String stop_list(Str stops) {
  String out = "[";
  for (size_t i = 0; i < stops.size(); ++i) {
    if (i > 0) out += ", ";
    out += '\'';
    out += stops[i];
    out += '\'';
  }
  out += ']';
  return out;
}

// An invisible group matches no stop character, so it is collected like an ordinary token.
bool group_is_stop(Delimiter delimiter, Str stops) {
  for (char c : stops) {
    if ((c == '(' && delimiter == Delimiter::Parenthesis) || (c == '{' && delimiter == Delimiter::Brace) ||
        (c == '[' && delimiter == Delimiter::Bracket))
      return true;
  }
  return false;
}

}  // namespace

Result<Vec<TokenTree>> read_tokens_until_punct(TokenCursor& cursor, Str stops) {
  Vec<TokenTree> out;
  // Parentheses, brackets and braces always arrive as groups, so the only
  // brackets seen as punctuation are `<` and `>`: the open-bracket stack
  // reduces to a count of open `<`.
  size_t open_angles = 0;
  const auto is_stop = [stops](char c) { return stops.find(c) != Str::npos; };
  while (const TokenTree* next = cursor.peek()) {
    switch (next->kind()) {
      case TokenTree::Kind::Ident:
      case TokenTree::Kind::Literal: break;
      case TokenTree::Kind::Group:
        // A group is taken whole, so the comma in `(A, B)` ends nothing. In `<T as X<{ 1 }>>` the
        // braces sit at depth 2 and are no stop either.
        if (open_angles == 0 && group_is_stop(next->as_group().delimiter(), stops)) return out;
        break;
      case TokenTree::Kind::Punct: {
        const char c = next->as_punct().as_char();
        // This has to come before the depth count: in `Box<dyn Fn() -> u8>` the arrow would
        // otherwise close the `<` early.
        if (c == '>' && !out.empty() && out.back().is_punct('-')) break;  // the arrow `->`
        if (c == '<') {
          ++open_angles;
        } else if (c == '>') {
          if (open_angles == 0) {
            if (is_stop(c)) return out;
            // The cursor stays on the `>`, but the tokens before it are already taken and are lost
            // with `out`.
            return unexpected(Error::invalid_rust_syntax(
                next->span(), "one of " + stop_list(stops) + ", got '" + String(1, c) + "'"));
          }
          --open_angles;
        } else if (open_angles == 0 && is_stop(c)) {
          return out;
        }
        break;
      }
    }
    out.push_back(cursor.take());
  }
  // Running out of tokens is a success, even with a `<` still open; a caller that needs the stop
  // must peek for it.
  return out;
}

bool ident_eq(const Ident& ident, Str text) { return ident.to_string() == text; }

const TokenStream* none_group_stream(const TokenTree& tree) {
  if (!tree.is_group() || tree.as_group().delimiter() != Delimiter::None) return nullptr;
  const TokenStream* stream = &tree.as_group().stream();
  // Stops at the first stream that is not just one more invisible group, which may be empty.
  while (stream->size() == 1 && (*stream)[0].is_group() && (*stream)[0].as_group().delimiter() == Delimiter::None)
    stream = &(*stream)[0].as_group().stream();
  return stream;
}

const TokenTree* sole_tree_in_none_group(const TokenTree& tree) {
  const TokenStream* stream = none_group_stream(tree);
  if (stream == nullptr || stream->size() != 1) return nullptr;
  return &(*stream)[0];
}

bool is_empty_none_group(const TokenTree& tree) {
  const TokenStream* stream = none_group_stream(tree);
  return stream != nullptr && stream->is_empty();
}

}  // namespace wexel

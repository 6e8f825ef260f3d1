// The parser's read position over one token stream, and the small moves that
// every parse operation shares.
#pragma once

#include <cstddef>
#include <utility>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"

namespace wexel {

// A forward-only read position over the top-level trees of one stream, with
// one token of look-ahead. The cursor owns its stream; taking a token moves
// it out, so reading a stream costs no copies.
class TokenCursor {
 public:
  explicit TokenCursor(TokenStream stream) : stream_(std::move(stream)) {}

  // The next token without taking it; null at the end. Repeated peeks show
  // the same token.
  const TokenTree* peek() const { return pos_ < stream_.size() ? &stream_[pos_] : nullptr; }
  // The token after the next one; null when there is none.
  const TokenTree* peek_second() const { return pos_ + 1 < stream_.size() ? &stream_[pos_ + 1] : nullptr; }
  // The token `n` places after the next one (0: the next); null past the end.
  const TokenTree* peek_nth(size_t n) const { return n < stream_.size() - pos_ ? &stream_[pos_ + n] : nullptr; }
  bool at_end() const { return pos_ >= stream_.size(); }

  // Takes the next token; absent at the end.
  Optional<TokenTree> next() {
    if (pos_ >= stream_.size()) return nullopt;
    return std::move(stream_[pos_++]);
  }
  // Takes the next token, which the caller has peeked. Aborts at the end.
  TokenTree take();
  // Drops the next token, which the caller has peeked.
  void skip() {
    if (pos_ < stream_.size()) ++pos_;
  }

  // Number of tokens taken so far.
  size_t position() const { return pos_; }

 private:
  TokenStream stream_;
  size_t pos_ = 0;
};

// The token as a Punct. The caller has just peeked it and seen punctuation;
// any other token is an invariant violation and aborts.
const Punct& assume_punct(const TokenTree& tree);

// Takes an identifier, also one wrapped alone in a group of any delimiter
// (as a declarative macro hands over a fragment); then the inner identifier
// is returned with its own span. Absent, and nothing taken, otherwise.
Optional<Ident> consume_ident(TokenCursor& cursor);

// Collects tokens up to, not including, the first stop outside angle
// brackets, or up to the end of the stream. A stop is a punctuation
// character of `stops`, or a group whose delimiter a `(`, `{` or `[` of
// `stops` names. Angle brackets nest (`<` is never a stop); the `>` of `->`
// is no closer. A stray `>` that is not a stop fails with InvalidRustSyntax
// "one of [<stops>], got '>'".
Result<Vec<TokenTree>> read_tokens_until_punct(TokenCursor& cursor, Str stops);

// True when the identifier's printed text equals `text` exactly (a raw
// identifier keeps its `r#` and never equals the bare keyword).
bool ident_eq(const Ident& ident, Str text);

// The single tree inside an invisible-delimiter group, looking through
// nested invisible groups; null when the tree is no such group or the group
// does not hold exactly one tree. A declarative macro hands each `ty`,
// `expr`, `literal`, `lifetime`, `path` or `meta` fragment over wrapped
// in such a group.
const TokenTree* sole_tree_in_none_group(const TokenTree& tree);

// The stream that `tree` stands for when it is an invisible-delimiter group
// (nested invisible groups looked through); null otherwise.
const TokenStream* none_group_stream(const TokenTree& tree);

// True for an invisible-delimiter group with nothing inside, as an empty
// `vis` fragment arrives.
bool is_empty_none_group(const TokenTree& tree);

}  // namespace wexel

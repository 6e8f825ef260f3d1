#include "toolkit/src/stream/stream_builder.h"

#include "tokens/lexer.h"

namespace wexel {

namespace {

// Whether `text` is one identifier of ASCII letters, digits and
// underscores, which lexes to itself.
bool is_ascii_word(Str text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

}  // namespace

Result<Unit> StreamBuilder::push_parsed(Str text) {
  // The most common text, such as a type name or an argument, made
  // directly, as the lexer would make it.
  // With the room that the lexer makes, so that the stream grows as it
  // would.
  if (is_ascii_word(text)) {
    Vec<TokenTree>& trees = stream_.trees();
    const size_t wanted = trees.size() + text.size() / 3 + 1;
    if (trees.capacity() < wanted) trees.reserve(wanted > 2 * trees.capacity() ? wanted : 2 * trees.capacity());
    trees.emplace_back(TokenTree::Kind::Ident, text, Span::call_site());
    return Unit{};
  }
  auto lexed = lex_append(text, stream_);
  if (!lexed) return unexpected(Error::push_parse(nullopt, PushParseError{std::move(lexed).error(), String(text)}));
  return Unit{};
}

Result<Unit> StreamBuilder::group(Delimiter delimiter, FunctionRef<Result<Unit>(StreamBuilder&)> fill) {
  StreamBuilder inner;
  WEXEL_TRY(fill(inner));
  stream_.push(Group(delimiter, std::move(inner.stream_)));
  return Unit{};
}

StreamBuilder& StreamBuilder::ident(Ident ident) {
  stream_.push(std::move(ident));
  return *this;
}

StreamBuilder& StreamBuilder::ident_str(Str name) {
  // Checked as Ident's constructor checks it, then made in place.
  if (!Ident::is_valid(name)) (void)Ident(name, Span::call_site());
  stream_.push(TokenTree(TokenTree::Kind::Ident, name, Span::call_site()));
  return *this;
}

StreamBuilder& StreamBuilder::punct(char ch) {
  stream_.push(Punct(ch, Spacing::Alone));
  return *this;
}

StreamBuilder& StreamBuilder::puncts(Str chars) {
  for (char c : chars) stream_.push(Punct(c, Spacing::Joint));
  return *this;
}

StreamBuilder& StreamBuilder::lit_str(Str text) {
  stream_.push(Literal::string(text));
  return *this;
}

StreamBuilder& StreamBuilder::lit_usize(size_t value) {
  stream_.push(Literal::usize_unsuffixed(value));
  return *this;
}

StreamBuilder& StreamBuilder::lifetime_str(Str name) {
  stream_.push(Punct('\'', Spacing::Joint));
  stream_.push(Ident(name, Span::call_site()));
  return *this;
}

StreamBuilder& StreamBuilder::append(StreamBuilder other) {
  stream_.extend(std::move(other.stream_));
  return *this;
}

StreamBuilder& StreamBuilder::extend(TokenStream trees) {
  stream_.extend(std::move(trees));
  return *this;
}

StreamBuilder& StreamBuilder::extend(const Vec<TokenTree>& trees) {
  for (const TokenTree& t : trees) stream_.push(t);
  return *this;
}

StreamBuilder& StreamBuilder::push(TokenTree&& tree) {
  stream_.push(std::move(tree));
  return *this;
}

StreamBuilder& StreamBuilder::push(const TokenTree& tree) {
  stream_.push(tree);
  return *this;
}

}  // namespace wexel

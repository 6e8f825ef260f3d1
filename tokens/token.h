// The token-tree model shared by the whole core: streams of groups,
// identifiers, punctuation and literals, each carrying an opaque span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include "base/inline.h"
#include "base/string.h"
#include "base/vec.h"

namespace wexel {

// Opaque source location. Id 0 is the call site of the derive; every other id
// names a location that whoever produced the tokens (the compiler bridge or
// the lexer with a source map) knows how to resolve.
//
// With the top bit set, the id stands for the span that the rest of it
// names, but with the name resolution (hygiene) of the call site: the
// compiler's `Span::call_site().located_at(span)`. Generated tokens use it
// so that errors about them point at the input they were made for.
struct Span {
  static constexpr uint32_t kLocatedBit = 0x80000000u;

  uint32_t id = 0;

  static constexpr Span call_site() { return Span{0}; }
  // Located at `at`, resolved at the call site; the call site itself for
  // the call site, and `at` for a span that is already so located.
  static constexpr Span located_at_call_site(Span at) { return at.id == 0 ? at : Span{at.id | kLocatedBit}; }
  WEXEL_ALWAYS_INLINE bool is_call_site() const { return id == 0; }
  WEXEL_ALWAYS_INLINE bool is_located() const { return (id & kLocatedBit) != 0; }
  // The span whose location this one reports: itself, unless located.
  WEXEL_ALWAYS_INLINE Span location() const { return Span{id & ~kLocatedBit}; }
  friend bool operator==(Span a, Span b) { return a.id == b.id; }
  friend bool operator!=(Span a, Span b) { return a.id != b.id; }
};

enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

class TokenTree;

// A tree holds its text and its inner stream by pointer, never a pointer
// into itself: vectors of trees grow and hand trees over with memcpy.
template <>
inline constexpr bool is_trivially_relocatable<TokenTree> = true;
static_assert(is_trivially_relocatable<String>, "a tree's text moves as its bytes");

// An ordered sequence of token trees; only grows at its end.
class TokenStream {
 public:
  TokenStream() = default;

  bool is_empty() const;
  size_t size() const;
  const TokenTree& operator[](size_t i) const;
  TokenTree& operator[](size_t i);

  using const_iterator = Vec<TokenTree>::const_iterator;
  using iterator = Vec<TokenTree>::iterator;
  WEXEL_ALWAYS_INLINE const_iterator begin() const { return trees_.begin(); }
  WEXEL_ALWAYS_INLINE const_iterator end() const { return trees_.end(); }
  WEXEL_ALWAYS_INLINE iterator begin() { return trees_.begin(); }
  WEXEL_ALWAYS_INLINE iterator end() { return trees_.end(); }

  void push(TokenTree&& tree);
  void push(const TokenTree& tree);
  void extend(const TokenStream& other);
  void extend(TokenStream&& other);
  void clear();
  void reserve(size_t n);

  WEXEL_ALWAYS_INLINE const Vec<TokenTree>& trees() const { return trees_; }
  WEXEL_ALWAYS_INLINE Vec<TokenTree>& trees() { return trees_; }

 private:
  Vec<TokenTree> trees_;
};

// A delimited group around an inner stream. Its span covers the whole group.
class Group {
 public:
  // Call-site span, like the compiler's Group::new.
  Group(Delimiter delimiter, TokenStream stream);

  WEXEL_ALWAYS_INLINE Delimiter delimiter() const { return delimiter_; }
  WEXEL_ALWAYS_INLINE const TokenStream& stream() const { return stream_; }
  WEXEL_ALWAYS_INLINE TokenStream& stream() { return stream_; }
  WEXEL_ALWAYS_INLINE Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

 private:
  Delimiter delimiter_;
  Span span_;
  TokenStream stream_;
};

// An identifier or keyword. Its text is its display form: a raw identifier
// keeps its "r#" prefix.
class Ident {
 public:
  // Aborts (internal_abort) when `text` is not a valid identifier.
  Ident(Str text, Span span);

  // For callers that have already validated the text (the lexer, the bridge).
  static Ident unchecked(String text, Span span);

  WEXEL_ALWAYS_INLINE const String& to_string() const { return text_; }
  WEXEL_ALWAYS_INLINE bool is_raw() const { return text_.size() > 2 && text_[0] == 'r' && text_[1] == '#'; }
  WEXEL_ALWAYS_INLINE Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

  // True when `text` is a valid identifier or raw identifier (r#name).
  static bool is_valid(Str text);

 private:
  friend class TokenTree;
  Ident() = default;
  Ident(const char* text, size_t size, Span span) : text_(text, size), span_(span) {}
  String text_;
  Span span_;
};

// One punctuation character. Joint spacing fuses it with the next punct.
class Punct {
 public:
  // Call-site span. Aborts (internal_abort) for a character the compiler
  // does not accept as punctuation.
  Punct(char ch, Spacing spacing);
  // For callers that have already validated the character (the lexer).
  static Punct unchecked(char ch, Spacing spacing, Span span) { return Punct(ch, spacing, span); }

  WEXEL_ALWAYS_INLINE char as_char() const { return ch_; }
  WEXEL_ALWAYS_INLINE Spacing spacing() const { return spacing_; }
  WEXEL_ALWAYS_INLINE void set_spacing(Spacing spacing) { spacing_ = spacing; }
  WEXEL_ALWAYS_INLINE Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

  static bool is_valid(char ch);

 private:
  Punct(char ch, Spacing spacing, Span span) : ch_(ch), spacing_(spacing), span_(span) {}
  char ch_;
  Spacing spacing_;
  Span span_;
};

// A literal, kept as its exact source text.
class Literal {
 public:
  static Literal u32_suffixed(uint32_t n);
  static Literal i64_unsuffixed(int64_t n);
  static Literal usize_unsuffixed(size_t n);
  // A string literal: quoted and escaped.
  static Literal string(Str value);
  // For callers that have already validated the text (the lexer, the bridge).
  static Literal unchecked(String text, Span span);

  WEXEL_ALWAYS_INLINE const String& to_string() const { return text_; }
  WEXEL_ALWAYS_INLINE Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

 private:
  friend class TokenTree;
  Literal(String text, Span span) : text_(static_cast<String&&>(text)), span_(span) {}
  Literal(const char* text, size_t size, Span span) : text_(text, size), span_(span) {}
  String text_;
  Span span_;
};

// One of the four kinds of token tree.
class TokenTree {
 public:
  enum class Kind : uint8_t { Group, Ident, Punct, Literal };

  TokenTree(Group group);
  TokenTree(Ident ident);
  TokenTree(Punct punct);
  TokenTree(Literal literal);
  // An identifier or literal (`kind`) of text that the caller has already
  // validated (the lexer), built in place.
  TokenTree(Kind kind, Str text, Span span);
  // An identifier, the most common tree, is copied inline.
  WEXEL_ALWAYS_INLINE TokenTree(const TokenTree& other) {
    if (other.kind_ == Kind::Ident) {
      kind_ = Kind::Ident;
      new (&ident_) Ident(other.ident_);
    } else {
      copy_from(other);
    }
  }
  WEXEL_ALWAYS_INLINE TokenTree(TokenTree&& other) noexcept { move_from(static_cast<TokenTree&&>(other)); }
  TokenTree& operator=(const TokenTree& other);
  TokenTree& operator=(TokenTree&& other) noexcept;
  ~TokenTree() { destroy(); }

  WEXEL_ALWAYS_INLINE Kind kind() const { return kind_; }
  WEXEL_ALWAYS_INLINE bool is_group() const { return kind_ == Kind::Group; }
  WEXEL_ALWAYS_INLINE bool is_ident() const { return kind_ == Kind::Ident; }
  WEXEL_ALWAYS_INLINE bool is_punct() const { return kind_ == Kind::Punct; }
  WEXEL_ALWAYS_INLINE bool is_literal() const { return kind_ == Kind::Literal; }

  // True for a punct of the given character.
  WEXEL_ALWAYS_INLINE bool is_punct(char ch) const { return kind_ == Kind::Punct && punct_.as_char() == ch; }
  // True for an identifier whose text is exactly `text`.
  WEXEL_ALWAYS_INLINE bool is_ident(Str text) const { return kind_ == Kind::Ident && ident_.to_string() == text; }

  // The accessor of the tree's kind; calling another one is a programming error.
  WEXEL_ALWAYS_INLINE const Group& as_group() const { return group_; }
  WEXEL_ALWAYS_INLINE Group& as_group() { return group_; }
  WEXEL_ALWAYS_INLINE const Ident& as_ident() const { return ident_; }
  WEXEL_ALWAYS_INLINE Ident& as_ident() { return ident_; }
  WEXEL_ALWAYS_INLINE const Punct& as_punct() const { return punct_; }
  WEXEL_ALWAYS_INLINE Punct& as_punct() { return punct_; }
  WEXEL_ALWAYS_INLINE const Literal& as_literal() const { return literal_; }

  // For a group, the span of the whole group; setting it leaves the tokens
  // inside unchanged.
  Span span() const;
  void set_span(Span span);

 private:
  // Inline for the leaves, which are most trees and are moved whenever a
  // stream grows; a group's destruction walks its nesting out of line.
  WEXEL_ALWAYS_INLINE void destroy() {
    switch (kind_) {
      case Kind::Group: destroy_group(); break;
      case Kind::Ident: ident_.~Ident(); break;
      case Kind::Punct: break;
      case Kind::Literal: literal_.~Literal(); break;
    }
  }
  void destroy_group();
  void copy_from(const TokenTree& other);
  // The bytes move (the tree is trivially relocatable); `other` is left an
  // empty tree of its kind, with its delimiter.
  WEXEL_ALWAYS_INLINE void move_from(TokenTree&& other) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(TokenTree));
    switch (kind_) {
      case Kind::Group: new (&other.group_) Group(group_.delimiter(), TokenStream()); break;
      case Kind::Ident: new (&other.ident_) Ident(); break;
      case Kind::Punct: break;
      case Kind::Literal: new (&other.literal_) Literal(String(), Span()); break;
    }
  }

  Kind kind_;
  union {
    Group group_;
    Ident ident_;
    Punct punct_;
    Literal literal_;
  };
};

// Defined here, where TokenTree is complete (clang rejects them earlier).
WEXEL_ALWAYS_INLINE bool TokenStream::is_empty() const { return trees_.empty(); }
WEXEL_ALWAYS_INLINE size_t TokenStream::size() const { return trees_.size(); }
WEXEL_ALWAYS_INLINE const TokenTree& TokenStream::operator[](size_t i) const { return trees_[i]; }
WEXEL_ALWAYS_INLINE TokenTree& TokenStream::operator[](size_t i) { return trees_[i]; }
inline void TokenStream::clear() { trees_.clear(); }
inline void TokenStream::reserve(size_t n) { trees_.reserve(n); }
inline Group::Group(Delimiter delimiter, TokenStream stream)
    : delimiter_(delimiter), span_(Span::call_site()), stream_(static_cast<TokenStream&&>(stream)) {}
// The leaves' constructors, the move and the span accessors are inline:
// the lexer and the builders call them for every token.
inline TokenTree::TokenTree(Ident ident) : kind_(Kind::Ident) { new (&ident_) Ident(static_cast<Ident&&>(ident)); }
inline TokenTree::TokenTree(Punct punct) : kind_(Kind::Punct) { new (&punct_) Punct(punct); }
inline TokenTree::TokenTree(Literal literal) : kind_(Kind::Literal) {
  new (&literal_) Literal(static_cast<Literal&&>(literal));
}
inline TokenTree& TokenTree::operator=(TokenTree&& other) noexcept {
  if (this != &other) {
    destroy();
    move_from(static_cast<TokenTree&&>(other));
  }
  return *this;
}
inline Span TokenTree::span() const {
  switch (kind_) {
    case Kind::Group: return group_.span();
    case Kind::Ident: return ident_.span();
    case Kind::Punct: return punct_.span();
    case Kind::Literal: return literal_.span();
  }
  return Span::call_site();
}
inline void TokenTree::set_span(Span span) {
  switch (kind_) {
    case Kind::Group: group_.set_span(span); break;
    case Kind::Ident: ident_.set_span(span); break;
    case Kind::Punct: punct_.set_span(span); break;
    case Kind::Literal: literal_.set_span(span); break;
  }
}
inline void TokenStream::push(TokenTree&& tree) {
  // A stream built tree by tree starts with room for a few: growing from one
  // tree by doubling would move the first ones over and over.
  if (trees_.capacity() == 0) trees_.reserve(8);
  trees_.push_back(static_cast<TokenTree&&>(tree));
}
// `tree` may be one of this stream's own: a growing vector builds the new
// element before it moves the others.
inline void TokenStream::push(const TokenTree& tree) {
  if (trees_.capacity() == 0) trees_.reserve(8);
  trees_.push_back(tree);
}

}  // namespace wexel

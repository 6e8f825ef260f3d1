#include "tokens/token.h"

#include <new>
#include <utility>
#include "base/vec.h"

#include "base/abort.h"
#include "tokens/escape.h"
#include "tokens/keywords.h"
#include "tokens/unicode.h"

namespace wexel {

namespace {

// Room for `more` trees after those of `trees`, growing geometrically:
// reserving the exact new size would reallocate on every call and make a
// stream built by repeated appends quadratic in its length.
void reserve_more(Vec<TokenTree>& trees, size_t more) {
  const size_t wanted = trees.size() + more;
  if (trees.capacity() < wanted) trees.reserve(wanted > 2 * trees.capacity() ? wanted : 2 * trees.capacity());
}

}  // namespace

void TokenStream::extend(const TokenStream& other) {
  // By index, as `other` may be this stream itself, and copied in place:
  // the room is reserved first, so the trees do not move in between.
  const size_t n = other.size();
  reserve_more(trees_, n);
  for (size_t i = 0; i < n; ++i) trees_.emplace_back(other.trees_[i]);
}

void TokenStream::extend(TokenStream&& other) {
  if (trees_.empty()) {
    trees_ = std::move(other.trees_);
    return;
  }
  reserve_more(trees_, other.size());
  trees_.take_tail(other.trees_, 0);
}

namespace {

WEXEL_ALWAYS_INLINE bool is_ascii_id_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_plain_ident(Str s) {
  if (s.empty()) return false;
  const char* p = s.data();
  const char* end = p + s.size();
  // ASCII bytes one by one; from the first other byte on, as Unicode.
  if (static_cast<unsigned char>(*p) < 0x80) {
    if (!is_ascii_id_start(static_cast<unsigned char>(*p))) return false;
    ++p;
    while (p < end && static_cast<unsigned char>(*p) < 0x80) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (!is_ascii_id_start(c) && !(c >= '0' && c <= '9')) return false;
      ++p;
    }
    if (p == end) return true;
  }
  bool first = p == s.data();
  while (p < end) {
    char32_t c;
    unsigned n = decode_utf8(p, end, &c);
    if (n == 0) return false;
    bool ok = first ? (c == U'_' || is_xid_start(c)) : is_xid_continue(c);
    if (!ok) return false;
    first = false;
    p += n;
  }
  return true;
}

}  // namespace

bool Ident::is_valid(Str text) {
  if (text.size() > 2 && text[0] == 'r' && text[1] == '#') {
    Str rest = text.substr(2);
    return is_plain_ident(rest) && can_be_raw(rest);
  }
  return is_plain_ident(text);
}

Ident::Ident(Str text, Span span) : text_(text), span_(span) {
  if (!is_valid(text)) internal_abort("`" + String(text) + "` is not a valid identifier");
}

Ident Ident::unchecked(String text, Span span) {
  Ident id;
  id.text_ = std::move(text);
  id.span_ = span;
  return id;
}

bool Punct::is_valid(char ch) { return is_punct_char(ch); }

Punct::Punct(char ch, Spacing spacing) : ch_(ch), spacing_(spacing), span_(Span::call_site()) {
  if (!is_valid(ch)) {
    String shown = (static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7f)
                       ? String(1, ch)
                       : "\\x" + to_decimal(static_cast<unsigned char>(ch));
    internal_abort("unsupported character `" + shown + "` for a punct");
  }
}

Literal Literal::u32_suffixed(uint32_t n) { return Literal(to_decimal(n) + "u32", Span::call_site()); }
Literal Literal::i64_unsuffixed(int64_t n) { return Literal(to_decimal(n), Span::call_site()); }
Literal Literal::usize_unsuffixed(size_t n) { return Literal(to_decimal(n), Span::call_site()); }

void append_escaped(String& out, Str text) {
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          append_unicode_escape(out, c);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
}

Literal Literal::string(Str value) {
  String out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  append_escaped(out, value);
  out.push_back('"');
  return Literal(std::move(out), Span::call_site());
}

Literal Literal::unchecked(String text, Span span) { return Literal(std::move(text), span); }

TokenTree::TokenTree(Group group) : kind_(Kind::Group) { new (&group_) Group(std::move(group)); }

TokenTree::TokenTree(Kind kind, Str text, Span span) : kind_(kind) {
  switch (kind) {
    case Kind::Ident: new (&ident_) Ident(text.data(), text.size(), span); break;
    case Kind::Literal: new (&literal_) Literal(text.data(), text.size(), span); break;
    case Kind::Group:
    case Kind::Punct: internal_abort("a group or punct tree made from text");
  }
}

TokenTree& TokenTree::operator=(const TokenTree& other) {
  if (this != &other) {
    TokenTree copy(other);
    destroy();
    move_from(std::move(copy));
  }
  return *this;
}

namespace {

// Trees nest as deep as their input, and a destructor or copy that recursed
// into each level would need stack in proportion. Both walk nested groups
// with explicit stacks instead, so that the deepest tree costs no more
// stack than a flat one.

// Whether a group in `stream` holds a group itself. Without one, the plain
// destructor and copy go two levels deep at most.
bool nests_two_levels(const TokenStream& stream) {
  for (const TokenTree& tree : stream) {
    if (!tree.is_group()) continue;
    for (const TokenTree& inner : tree.as_group().stream())
      if (inner.is_group()) return true;
  }
  return false;
}

// Destroys the trees of a `stream` that nests groups two levels or more,
// without recursion and without allocating (destruction runs in noexcept
// code, out-of-memory paths included). The streams still to finish form a
// chain: each one's last tree is the emptied group being descended into,
// whose stream holds the rest of the chain. Only leaves and empty groups
// are ever destroyed as trees.
void flatten_for_destruction(TokenStream& stream) {
  if (!nests_two_levels(stream)) return;
  TokenStream work = std::move(stream);
  TokenStream chain;
  for (;;) {
    Vec<TokenTree>& trees = work.trees();
    if (trees.empty()) {
      if (chain.is_empty()) return;
      TokenStream older = std::move(chain.trees().back().as_group().stream());
      work = std::move(chain);  // its last tree is the emptied group, next to go
      chain = std::move(older);
      continue;
    }
    TokenTree& last = trees.back();
    if (!last.is_group() || last.as_group().stream().is_empty()) {
      trees.pop_back();
      continue;
    }
    TokenStream inner = std::move(last.as_group().stream());
    last.as_group().stream() = std::move(chain);
    chain = std::move(work);
    work = std::move(inner);
  }
}

// Copies the trees of `from` into the empty `to`, groups at every depth.
// Only the innermost stream being filled grows, so the pointers into the
// enclosing streams stay valid.
void copy_nested(const TokenStream& from, TokenStream& to) {
  struct Frame {
    const TokenStream* from;
    size_t next;
    TokenStream* to;
  };
  Vec<Frame> stack{{&from, 0, &to}};
  to.reserve(from.size());
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.from->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*frame.from)[frame.next++];
    if (!tree.is_group()) {
      frame.to->push(tree);
      continue;
    }
    const Group& source = tree.as_group();
    Group copy(source.delimiter(), TokenStream());
    copy.set_span(source.span());
    frame.to->push(std::move(copy));
    TokenStream& inner = (*frame.to)[frame.to->size() - 1].as_group().stream();
    inner.reserve(source.stream().size());
    stack.push_back(Frame{&source.stream(), 0, &inner});  // `frame` is dangling now
  }
}

}  // namespace

void TokenTree::destroy_group() {
  flatten_for_destruction(group_.stream());
  group_.~Group();
}

void TokenTree::copy_from(const TokenTree& other) {
  kind_ = other.kind_;
  switch (kind_) {
    case Kind::Group:
      if (!nests_two_levels(other.group_.stream())) {
        new (&group_) Group(other.group_);
        break;
      }
      new (&group_) Group(other.group_.delimiter(), TokenStream());
      group_.set_span(other.group_.span());
      copy_nested(other.group_.stream(), group_.stream());
      break;
    case Kind::Ident: new (&ident_) Ident(other.ident_); break;
    case Kind::Punct: new (&punct_) Punct(other.punct_); break;
    case Kind::Literal: new (&literal_) Literal(other.literal_); break;
  }
}

}  // namespace wexel

#include "toolkit/src/parse/attributes.h"

#include <utility>
#include "base/string.h"

#include "tokens/render.h"

namespace wexel {

namespace {

// `#[$m]`: the bracket group holds one invisible group with the meta inside.
// Gives the bracket group with that content directly, span kept.
Group unwrap_meta_fragment(Group group) {
  const TokenStream& content = group.stream();
  if (content.size() != 1) return group;
  const TokenStream* inner = none_group_stream(content[0]);
  if (inner == nullptr) return group;
  Group flat(Delimiter::Bracket, *inner);
  flat.set_span(group.span());
  return flat;
}

}  // namespace

Result<Vec<Attribute>> Attribute::try_take(AttributeLocation location, TokenCursor& cursor) {
  Vec<Attribute> out;
  for (;;) {
    const TokenTree* next = cursor.peek();
    if (next == nullptr || !next->is_punct('#')) return out;
    Punct hash = cursor.take().as_punct();
    const TokenTree* after = cursor.peek();
    if (after == nullptr) return unexpected(Error::wrong_token(nullptr, "[] group or next # attribute"));
    if (after->is_punct('#')) continue;  // `# #[a]`: the first `#` is dropped
    if (!after->is_group()) return unexpected(Error::wrong_token(after, "[] group or next # attribute"));
    if (after->as_group().delimiter() != Delimiter::Bracket)
      return unexpected(Error::invalid_rust_syntax(
          after->span(), String("[] bracket, got ") + debug_name(after->as_group().delimiter())));
    Group group = unwrap_meta_fragment(std::move(cursor.take().as_group()));
    out.push_back(Attribute{location, hash, std::move(group)});
  }
}

namespace {

// The group after `pub` that restricts it: `(crate)`, `(self)`, `(super)`
// or `(in path)`. Anything else is left alone: in a tuple field
// `pub (crate::Foo)` the group is the field's type.
bool is_restriction(const TokenTree& tree) {
  if (!tree.is_group() || tree.as_group().delimiter() != Delimiter::Parenthesis) return false;
  const TokenStream& inner = tree.as_group().stream();
  if (inner.is_empty() || !inner[0].is_ident()) return false;
  const Ident& first = inner[0].as_ident();
  if (ident_eq(first, "in")) return true;
  return inner.size() == 1 && (ident_eq(first, "crate") || ident_eq(first, "self") || ident_eq(first, "super"));
}

}  // namespace

Result<Visibility> visibility_try_take(TokenCursor& cursor) {
  const TokenTree* next = cursor.peek();
  if (next == nullptr) return Visibility::Inherited;
  if (next->is_ident() && ident_eq(next->as_ident(), "pub")) {
    cursor.skip();
    if (const TokenTree* after = cursor.peek(); after != nullptr && is_restriction(*after)) cursor.skip();
    return Visibility::Public;
  }
  if (!next->is_group()) return Visibility::Inherited;
  const TokenStream& inner = next->as_group().stream();
  if (inner.size() == 1 && inner[0].is_ident() && ident_eq(inner[0].as_ident(), "pub")) {
    // `pub` wrapped alone; a restriction may follow as its own group.
    cursor.skip();
    if (const TokenTree* after = cursor.peek(); after != nullptr && is_restriction(*after)) cursor.skip();
    return Visibility::Public;
  }
  // A `vis` fragment: an invisible group holding the whole visibility, or
  // nothing at all for an empty one.
  if (const TokenStream* fragment = none_group_stream(*next)) {
    if (fragment->is_empty()) {
      cursor.skip();
      return Visibility::Inherited;
    }
    if ((*fragment)[0].is_ident() && ident_eq((*fragment)[0].as_ident(), "pub") &&
        (fragment->size() == 1 || (fragment->size() == 2 && is_restriction((*fragment)[1])))) {
      cursor.skip();
      return Visibility::Public;
    }
  }
  return Visibility::Inherited;
}

Result<DataTypeAndName> data_type_take(TokenCursor& cursor) {
  Optional<Ident> keyword = consume_ident(cursor);
  if (!keyword) return unexpected(Error::wrong_token(cursor.peek(), "ident"));
  DataType kind;
  if (ident_eq(*keyword, "struct")) {
    kind = DataType::Struct;
  } else if (ident_eq(*keyword, "enum")) {
    kind = DataType::Enum;
  } else {
    return unexpected(Error::unknown_data_type(keyword->span()));
  }
  Optional<Ident> name = consume_ident(cursor);
  if (!name) return unexpected(Error::wrong_token(cursor.peek(), "ident"));
  return DataTypeAndName{kind, std::move(*name)};
}

}  // namespace wexel

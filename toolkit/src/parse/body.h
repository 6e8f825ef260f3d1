// Struct and enum bodies: the field and variant model that every derivation
// walks, and a uniform way to name a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/attributes.h"
#include "toolkit/src/parse/utils.h"

namespace wexel {

// One field without its name; used by both kinds of field list.
struct UnnamedField {
  Visibility visibility;
  // The field's type in source form, possibly empty.
  Vec<TokenTree> type_tokens;
  // A named field's default value after `=` (`a: u8 = 3`), as written;
  // empty when there is none.
  Vec<TokenTree> default_value;
  // Location Field.
  Vec<Attribute> attributes;

  // Named fields of a brace group's contents: attributes, visibility, name,
  // `:`, type and an optional default, up to `,`. Attributes with no field
  // after them are dropped.
  static Result<Vec<std::pair<Ident, UnnamedField>>> parse_with_name(TokenCursor& cursor);
  // Positional fields of a parenthesis group's contents.
  static Result<Vec<UnnamedField>> parse(TokenCursor& cursor);
};

// How a derivation refers to one field: by name, or by position. Refers to
// the field's attributes, which must outlive it (a doc comment can be
// megabytes long; the entries of Fields::names() never copy them).
class IdentOrIndex {
 public:
  enum class Kind : uint8_t { Ident, Index };

  static IdentOrIndex ident(Ident ident, const Vec<Attribute>* attributes);
  // `span` is that of the first token of the field's type (call site when
  // the type is empty).
  static IdentOrIndex index(size_t index, Span span, const Vec<Attribute>* attributes);

  Kind kind() const { return kind_; }
  bool is_ident() const { return kind_ == Kind::Ident; }
  // The position of an Index entry.
  size_t index() const { return index_; }
  // The span of an Index entry, or the identifier's span.
  Span span() const { return ident_ ? ident_->span() : span_; }
  const Vec<Attribute>& attributes() const { return *attributes_; }

  // The identifier of an Ident entry; aborts on an Index entry.
  const Ident& unwrap_ident() const;
  // Index: `prefix` and the decimal index. Ident: the identifier's text.
  String to_string_with_prefix(Str prefix) const;
  // Index: a new identifier `prefix` + index carrying the entry's span.
  // Ident: a copy of the identifier.
  TokenTree to_token_tree_with_prefix(Str prefix) const;
  // The identifier's text, or the index in decimal.
  String to_string() const;
  // Ident(name) or Index(n), for messages.
  String debug_string() const;

 private:
  IdentOrIndex(Kind kind, Optional<Ident> ident, size_t index, Span span, const Vec<Attribute>* attributes)
      : kind_(kind), ident_(std::move(ident)), index_(index), span_(span), attributes_(attributes) {}

  Kind kind_;
  Optional<Ident> ident_;
  size_t index_;
  Span span_;
  const Vec<Attribute>* attributes_;
};

// The fields of a struct or of an enum variant: a braced list of named
// fields, or a parenthesised list of positional ones.
class Fields {
 public:
  enum class Kind : uint8_t { Named, Unnamed };

  static Fields named(Vec<std::pair<Ident, UnnamedField>> fields);
  static Fields unnamed(Vec<UnnamedField> fields);

  Kind kind() const { return kind_; }
  bool is_named() const { return kind_ == Kind::Named; }
  bool is_unnamed() const { return kind_ == Kind::Unnamed; }
  // The fields of a Named list, in order (empty for Unnamed).
  const Vec<std::pair<Ident, UnnamedField>>& named_fields() const { return named_; }
  // The fields of an Unnamed list, in order (empty for Named).
  const Vec<UnnamedField>& unnamed_fields() const { return unnamed_; }
  size_t len() const { return kind_ == Kind::Named ? named_.size() : unnamed_.size(); }
  bool is_empty() const { return len() == 0; }
  // The field at `i` without its name.
  const UnnamedField& field(size_t i) const { return kind_ == Kind::Named ? named_[i].second : unnamed_[i]; }

  // One entry per field, in order: the names of a Named list, positions
  // 0, 1, ... of an Unnamed one. The entries refer to these fields'
  // attributes.
  Vec<IdentOrIndex> names() const;

 private:
  explicit Fields(Kind kind) : kind_(kind) {}
  Kind kind_;
  Vec<std::pair<Ident, UnnamedField>> named_;
  Vec<UnnamedField> unnamed_;
};

// What follows the header of a struct.
struct StructBody {
  // Absent for a unit struct (`;`, which is left in the cursor).
  Optional<Fields> fields;

  static Result<StructBody> take(TokenCursor& cursor);
};

// The explicit value of an enum variant, after `=`.
struct Discriminant {
  // The expression as written (never empty).
  Vec<TokenTree> tokens;
  // Its value when the expression is one literal (kept as written) or `-`
  // and a decimal integer literal (a new unsuffixed literal of the negated
  // value); absent for other expressions, whose value is left to the
  // compiler.
  Optional<Literal> literal;
};

struct EnumVariant {
  Ident name;
  // Absent for a unit variant.
  Optional<Fields> fields;
  // Absent when no `= value` is written. Only its presence matters to the
  // derivations.
  Optional<Discriminant> discriminant;
  // Location Variant.
  Vec<Attribute> attributes;
};

// What follows the header of an enum.
struct EnumBody {
  Vec<EnumVariant> variants;

  static Result<EnumBody> take(TokenCursor& cursor);
};

}  // namespace wexel

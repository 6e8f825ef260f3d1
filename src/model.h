// The model of one derive input: the container, its variants and fields
// with every setting read (merged over all `wexel` attributes of each item)
// and checked. Built once, before any code is generated, collecting every
// mistake of the input; generation reads only the model.
//
// A struct is one variant without a tag, so that the code of each trait's
// fields is written once for structs and enums alike.
#pragma once

#include <cstdint>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "src/attribute.h"
#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/attributes.h"
#include "toolkit/src/parse/body.h"
#include "toolkit/src/parse/generics.h"
#include "toolkit/src/parse/parse.h"

namespace wexel {

// The derive asked for.
enum class DeriveKind : uint8_t { Encode, Decode, BorrowDecode };

// One field of a struct or a variant.
struct FieldModel {
  // Its name or position; refers to the field's attributes in the input.
  IdentOrIndex name;
  // Its type as written; refers into the input.
  const Vec<TokenTree>* type;
  // Its settings.
  FieldAttributes settings;

  // Where errors about the field's generated code point.
  Span span() const { return name.span(); }
};

// How a variant (or a struct) holds its fields.
enum class FieldsStyle : uint8_t { Unit, Named, Unnamed };

// One variant of an enum, or the one variant of a struct.
struct VariantModel {
  // The variant's name; absent for a struct.
  Optional<Ident> name;
  FieldsStyle style = FieldsStyle::Unit;
  Vec<FieldModel> fields;
  // The tag on the wire: the `index` setting, else the position. Unused for
  // a struct.
  uint32_t index = 0;
  // `index` as a u32-suffixed literal: 0u32, 1u32, ...
  Literal index_token = Literal::u32_suffixed(0);
  // The `index` setting's literal, when given.
  Optional<Literal> tag;
  // Whether the variant is written with `= value`.
  bool discriminant = false;
};

// The names the generated code introduces, each lengthened with `_` until
// none of the item's own generic parameters is called the same.
struct GeneratedNames {
  // The context type parameter of the decoding impls.
  String context = "__Context";
  // The encoder and decoder type parameters of the methods.
  String encoder = "__E";
  String decoder = "__D";
  // The input lifetime of BorrowDecode, without its apostrophe.
  String lifetime = "__de";
  // The decoded fields' locals: this and the field's position. No
  // parameter's name starts with it.
  String field_prefix = "__field_";
};

struct Model {
  // The type's settings.
  ContainerAttributes settings;
  bool is_enum = false;
  // Whether the struct is `repr(packed)`: its fields may be unaligned, so
  // they are encoded from copies rather than through references.
  bool packed = false;
  // An enum's variants in declaration order, or a struct's one variant.
  Vec<VariantModel> variants;
  // Whether any variant has an explicit discriminant or `index`: the
  // unexpected-variant error then lists the indexes instead of a range.
  bool listed_indexes = false;
  GeneratedNames names;

  // The decoding context type: the `decode_context` text, else the impl's
  // own parameter.
  const String& context_type() const { return settings.decode_context ? settings.decode_context->text : names.context; }
};

// Builds the model of a parsed input for `derive`: the container settings
// from `attributes`, the variants and fields of `body` with theirs, the
// variant indexes and the generated names, each checked. Every error is
// reported, combined into one, the first first. The model refers into
// `body`, which must outlive it.
Result<Model> build_model(DeriveKind derive, const Vec<Attribute>& attributes, const Body& body,
                          const Optional<Generics>& generics);

// Whether the attributes hold a `repr` with `packed` or `packed(N)` among
// its items.
bool has_packed_repr(const Vec<Attribute>& attributes);

}  // namespace wexel

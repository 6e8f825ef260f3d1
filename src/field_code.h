// The code of fields whose settings replace the trait's own encoding
// (skipped fields, per-field functions), of types converted to and from
// another type, and the bounds these settings change. Shared by the struct
// and the enum derivations.
#pragma once

#include "host/optional.h"
#include "host/vec.h"

#include "src/attribute.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/stream_builder.h"
#include "toolkit/src/parse/body.h"
#include "toolkit/src/parse/generics.h"

namespace wexel {

// The trait of one impl.
enum class ImplTrait : uint8_t { Encode, Decode, BorrowDecode };

// The field lists of a struct (one, or none for a unit struct) or of every
// variant of an enum that has fields.
using FieldLists = Vec<const Fields*>;

// The tokens of a setting's text (a path or a type), each at the span of the
// setting's literal so that the compiler's errors about them point there. A
// text that does not lex fails with its error re-pointed at the literal.
Result<TokenStream> setting_tokens(const TextSetting& setting);

// `label` of a field in a `Self { label: value }` initializer: the field's
// identifier, or its position as an unsuffixed integer.
void push_field_label(const IdentOrIndex& field, StreamBuilder& out);

// Writes `function(value, encoder)?;` into `body` when the field's settings
// name an encode function. `value` is a reference to the field.
Result<Unit> write_encode_call(const TextSetting& function, TokenStream value, StreamBuilder& body);

// Writes `label: value,` for a field the settings decode without the trait:
// a skipped field as `::core::default::Default::default()` or `path()`, a
// field with a decode function (of the BorrowDecode impl when `borrow`) as
// `path(decoder)?`. Returns false, writing nothing, when the ordinary forms
// apply.
Result<bool> write_decode_override(const IdentOrIndex& field, const FieldAttributes& settings, bool borrow,
                                   StreamBuilder& initializers);

// The body of an Encode impl with `into` (the encoding of the converted
// clone), or of a Decode/BorrowDecode impl with `from` or `try_from` (the
// decoded value converted); false when the type has no such setting for
// the trait.
Result<bool> write_conversion_body(const ContainerAttributes& settings, ImplTrait trait, StreamBuilder& body);

// Reads the settings of every field, for a body that does not otherwise
// look at them, so that their errors are reported all the same.
Result<Unit> check_field_settings(const FieldLists& lists);

// What the fields ask of the default predicates of the impl of `trait`,
// whose per-parameter bound is `type_bound`:
// - a type parameter that appears only in fields the impl does not run
//   through the trait (skipped, or with a function for it) gets none;
// - in the decoding impls, a skipped field without `default` whose type
//   names a type parameter adds `Type: ::core::default::Default`;
// - with a conversion for the trait, no parameter gets a bound and the
//   conversion type and Self get the predicates the conversion needs.
Result<FieldBounds> field_bounds(const Generics& generics, const FieldLists& lists, ImplTrait trait,
                                 const ContainerAttributes& settings, Str type_bound);

}  // namespace wexel

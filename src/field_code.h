// The code of fields whose settings replace the trait's own encoding
// (skipped fields, per-field functions), of types converted to and from
// another type. Shared by the struct and the enum derivations.
#pragma once

#include "base/optional.h"
#include "base/vec.h"

#include "src/attribute.h"
#include "src/bounds.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/parse/body.h"

namespace wexel {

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

}  // namespace wexel

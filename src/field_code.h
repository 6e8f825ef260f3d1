// What the Encode and the Decode derivations share: field labels, the calls
// of the functions that settings name, and the bodies of converted types.
#pragma once

#include "base/optional.h"
#include "base/vec.h"

#include "src/attribute.h"
#include "src/model.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/body.h"
#include "toolkit/src/stream/stream_builder.h"

namespace wexel {

// `label` of a field in a `Path { label: value }` initializer: the field's
// identifier, or its position as an unsuffixed integer located at the
// field.
void push_field_label(const IdentOrIndex& field, StreamBuilder& out);

// Appends one identifier or punctuation made here, located at `at`
// (resolved at the call site): cheaper than lexing a text of one token,
// which the field code would do for every field.
void push_ident_at(StreamBuilder& out, Str name, Span at);
void push_punct_at(StreamBuilder& out, char ch, Spacing spacing, Span at);

// Appends `function(args)`, with every token made here located at the
// setting's literal, so that a function of the wrong signature is reported
// at its string. `args` writes the arguments.
Result<Unit> push_setting_call(const TextSetting& function, StreamBuilder& out,
                               FunctionRef<Result<Unit>(StreamBuilder&)> args);

// The body of an Encode impl with `into` (the encoding of the converted
// clone), or of a Decode/BorrowDecode impl with `from` or `try_from` (the
// decoded value converted), located at the setting's literal; false when
// the type has no such setting for the trait.
Result<bool> write_conversion_body(const Model& model, ImplTrait trait, StreamBuilder& body);

}  // namespace wexel

#include "src/derive_struct.h"

#include <string>

#include "src/trait_impl.h"
#include "toolkit/src/generate/template_text.h"

namespace wexel {

namespace {

// A field's initializer in the decoded `Self { .. }`, plain and through the
// serde wrappers (field accessor, library path, context type; "{1}" repeats
// the library path).
struct Initializers {
  const char* plain;
  const char* serde;
  ImplTrait trait;
};

constexpr Initializers kDecodeInitializers{
    "{}: {}::Decode::decode(decoder)?,",
    "{}: (<{}::serde::Compat<_> as {1}::Decode::<{}>>::decode(decoder)?).0,",
    ImplTrait::Decode,
};

constexpr Initializers kBorrowDecodeInitializers{
    "{}: {}::BorrowDecode::<'_, {}>::borrow_decode(decoder)?,",
    "{}: (<{}::serde::BorrowCompat<_> as {1}::BorrowDecode::<'_, {}>>::borrow_decode(decoder)?).0,",
    ImplTrait::BorrowDecode,
};

FieldLists field_lists(const DeriveStruct& input) {
  if (!input.fields) return {};
  return {&*input.fields};
}

// `&self.field`.
TokenStream self_field(const IdentOrIndex& field) {
  StreamBuilder out;
  out.punct('&').ident_str("self").punct('.');
  push_field_label(field, out);
  return out.take_stream();
}

// ::core::result::Result::Ok(Self { field: .., .. }), every field decoded in
// declaration order; positional fields are named 0, 1, ...
Result<Unit> write_decode_body(const DeriveStruct& input, const Initializers& forms, StreamBuilder& body) {
  const std::string& crate_path = input.attributes.crate_;
  const std::string context = input.attributes.context_type();
  WEXEL_TRY_ASSIGN(bool converted, write_conversion_body(input.attributes, forms.trait, body));
  if (converted) return check_field_settings(field_lists(input));
  WEXEL_TRY(body.push_parsed("::core::result::Result::Ok"));
  return body.group(Delimiter::Parenthesis, [&](StreamBuilder& value) -> Result<Unit> {
    value.ident_str("Self");
    return value.group(Delimiter::Brace, [&](StreamBuilder& initializers) -> Result<Unit> {
      if (!input.fields) return Unit{};
      for (const IdentOrIndex& field : input.fields->names()) {
        WEXEL_TRY_ASSIGN(FieldAttributes settings, field_settings(field.attributes()));
        WEXEL_TRY_ASSIGN(bool replaced, write_decode_override(field, settings, forms.trait == ImplTrait::BorrowDecode,
                                                              initializers));
        if (replaced) continue;
        const char* form = settings.with_serde ? forms.serde : forms.plain;
        WEXEL_TRY(initializers.push_parsed(fill_template(form, {field.to_string(), crate_path, context})));
      }
      return Unit{};
    });
  });
}

}  // namespace

Result<Unit> DeriveStruct::generate_encode(Generator& generator) const {
  const std::string& crate_path = attributes.crate_;
  return generate_encode_impl(generator, attributes, field_lists(*this), [&](StreamBuilder& body) -> Result<Unit> {
    WEXEL_TRY_ASSIGN(bool converted, write_conversion_body(attributes, ImplTrait::Encode, body));
    if (converted) return check_field_settings(field_lists(*this));
    if (fields) {
      for (const IdentOrIndex& field : fields->names()) {
        WEXEL_TRY_ASSIGN(FieldAttributes settings, field_settings(field.attributes()));
        // A skipped field is not on the wire.
        if (settings.skip) continue;
        if (std::optional<TextSetting> function = settings.encode_function()) {
          WEXEL_TRY(write_encode_call(*function, self_field(field), body));
          continue;
        }
        std::string accessor = field.to_string();
        std::string statement =
            settings.with_serde
                ? fill_template("{}::Encode::encode(&{0}::serde::Compat(&self.{}), encoder)?;", {crate_path, accessor})
                : fill_template("{}::Encode::encode(&self.{}, encoder)?;", {crate_path, accessor});
        WEXEL_TRY(body.push_parsed(statement));
      }
    }
    return body.push_parsed("::core::result::Result::Ok(())");
  });
}

Result<Unit> DeriveStruct::generate_decode(Generator& generator) const {
  // The Decode impl is written into the generator before the BorrowDecode
  // impl starts.
  WEXEL_TRY(generate_decode_impl(generator, attributes, field_lists(*this), DecodeTrait::Decode,
                                 [&](StreamBuilder& body) {
                                   return write_decode_body(*this, kDecodeInitializers, body);
                                 }));
  return generate_borrow_decode(generator);
}

Result<Unit> DeriveStruct::generate_borrow_decode(Generator& generator) const {
  return generate_decode_impl(generator, attributes, field_lists(*this), DecodeTrait::BorrowDecode,
                              [&](StreamBuilder& body) {
                                return write_decode_body(*this, kBorrowDecodeInitializers, body);
                              });
}

}  // namespace wexel

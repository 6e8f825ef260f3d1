#include "src/derive_struct.h"

#include "base/optional.h"
#include "base/string.h"

#include "src/trait_impl.h"
#include "toolkit/src/parse/utils.h"
#include "toolkit/src/stream/template_text.h"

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

// A field's accessor as a template value: a named field through its own
// identifier token, a positional one by its index.
struct Accessor {
  explicit Accessor(const IdentOrIndex& field)
      : text(field.to_string()), token(field.is_ident() ? Optional<TokenTree>(field.unwrap_ident()) : nullopt) {}
  TemplateValue value() const { return token ? TemplateValue(text, *token) : TemplateValue(text); }

  String text;
  Optional<TokenTree> token;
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
// declaration order; positional fields are named 0, 1, ... Each
// initializer is located at its field.
Result<Unit> write_decode_body(const DeriveStruct& input, const Initializers& forms, StreamBuilder& body) {
  const String context = input.attributes.context_type();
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
        const Accessor accessor(field);
        WEXEL_TRY(push_template(initializers, form,
                                {accessor.value(), crate_value(input.attributes), context_value(input.attributes, context)},
                                field.span()));
      }
      return Unit{};
    });
  });
}

// The statement that encodes one field (library path, field accessor)
// through a reference to it; in a packed struct, where a reference to a
// field may be unaligned, the one that encodes `__field` (library path), a
// copy made by `let __field = self.field;` in a block of its own. The
// copy's type is checked to be Copy: a field that is not then fails with
// that trait error at the field (the compiler checks types before moves,
// and reports no move out of a body whose types failed).
constexpr Initializers kEncodeStatements{
    "{}::Encode::encode(&self.{}, encoder)?;",
    "{}::Encode::encode(&{0}::serde::Compat(&self.{}), encoder)?;",
    ImplTrait::Encode,
};
constexpr Initializers kPackedEncodeStatements{
    "{}::Encode::encode(&__field, encoder)?;",
    "{}::Encode::encode(&{0}::serde::Compat(&__field), encoder)?;",
    ImplTrait::Encode,
};

}  // namespace

bool has_packed_repr(const Vec<Attribute>& attributes) {
  for (const Attribute& attribute : attributes) {
    const TokenStream* content = &attribute.tokens.stream();
    if (content->size() == 1) {
      if (const TokenStream* inner = none_group_stream((*content)[0])) content = inner;
    }
    if (content->size() < 2 || !(*content)[0].is_ident("repr") || !(*content)[1].is_group()) continue;
    for (const TokenTree& item : (*content)[1].as_group().stream()) {
      if (item.is_ident("packed")) return true;
    }
  }
  return false;
}

Result<Unit> DeriveStruct::generate_encode(Generator& generator) const {
  return generate_encode_impl(generator, attributes, field_lists(*this), [&](StreamBuilder& body) -> Result<Unit> {
    WEXEL_TRY_ASSIGN(bool converted, write_conversion_body(attributes, ImplTrait::Encode, body));
    if (converted) return check_field_settings(field_lists(*this));
    if (fields) {
      const Initializers& forms = packed ? kPackedEncodeStatements : kEncodeStatements;
      // Written before the first field that is encoded from a copy.
      bool assert_copy_written = false;
      // Each statement is located at its field.
      for (const IdentOrIndex& field : fields->names()) {
        WEXEL_TRY_ASSIGN(FieldAttributes settings, field_settings(field.attributes()));
        // A skipped field is not on the wire.
        if (settings.skip) continue;
        const Optional<TextSetting> function = settings.encode_function();
        const Accessor accessor(field);
        const char* form = settings.with_serde ? forms.serde : forms.plain;
        if (!packed) {
          if (function) WEXEL_TRY(write_encode_call(*function, self_field(field), body));
          else WEXEL_TRY(push_template(body, form, {crate_value(attributes), accessor.value()}, field.span()));
          continue;
        }
        if (!assert_copy_written) {
          WEXEL_TRY(body.push_parsed("fn __assert_copy<__T: ::core::marker::Copy>(_: &__T) {}"));
          assert_copy_written = true;
        }
        StreamBuilder block;
        WEXEL_TRY(push_template(block, "let __field = self.{}; __assert_copy(&__field);", {accessor.value()},
                                field.span()));
        if (function) {
          StreamBuilder copy;
          WEXEL_TRY(push_template(copy, "&__field", {}, field.span()));
          WEXEL_TRY(write_encode_call(*function, copy.take_stream(), block));
        } else {
          WEXEL_TRY(push_template(block, form, {crate_value(attributes)}, field.span()));
        }
        Group braces(Delimiter::Brace, block.take_stream());
        braces.set_span(Span::located_at_call_site(field.span()));
        body.push(std::move(braces));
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

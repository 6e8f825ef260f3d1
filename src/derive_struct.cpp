#include "src/derive_struct.h"

#include <optional>
#include <string>

#include "src/trait_impl.h"
#include "toolkit/src/parse/utils.h"
#include "toolkit/src/generate/template_text.h"

namespace wexel {

namespace {

// A field's initializer in the decoded `Self { .. }`, plain and through the
// serde wrappers (field accessor, library path, context type; "{1}" repeats
// the library path).
struct Initializers {
  const char* plain;
  const char* serde;
};

constexpr Initializers kDecodeInitializers{
    "{}: {}::Decode::decode(decoder)?,",
    "{}: (<{}::serde::Compat<_> as {1}::Decode::<{}>>::decode(decoder)?).0,",
};

constexpr Initializers kBorrowDecodeInitializers{
    "{}: {}::BorrowDecode::<'_, {}>::borrow_decode(decoder)?,",
    "{}: (<{}::serde::BorrowCompat<_> as {1}::BorrowDecode::<'_, {}>>::borrow_decode(decoder)?).0,",
};

// A field's accessor as a template value: a named field through its own
// identifier token, a positional one by its index.
struct Accessor {
  explicit Accessor(const IdentOrIndex& field)
      : text(field.to_string()), token(field.is_ident() ? std::optional<TokenTree>(field.unwrap_ident()) : std::nullopt) {}
  TemplateValue value() const { return token ? TemplateValue(text, *token) : TemplateValue(text); }

  std::string text;
  std::optional<TokenTree> token;
};

// ::core::result::Result::Ok(Self { field: .., .. }), every field decoded in
// declaration order; positional fields are named 0, 1, ... Each
// initializer is located at its field.
Result<Unit> write_decode_body(const DeriveStruct& input, const Initializers& forms, StreamBuilder& body) {
  const std::string context = input.attributes.context_type();
  WEXEL_TRY(body.push_parsed("::core::result::Result::Ok"));
  return body.group(Delimiter::Parenthesis, [&](StreamBuilder& value) -> Result<Unit> {
    value.ident_str("Self");
    return value.group(Delimiter::Brace, [&](StreamBuilder& initializers) -> Result<Unit> {
      if (!input.fields) return Unit{};
      for (const IdentOrIndex& field : input.fields->names()) {
        WEXEL_TRY_ASSIGN(FieldAttributes settings, field_settings(field.attributes()));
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

// The statements that encode one field (library path, field accessor):
// through a reference to it, or, in a packed struct, where a reference to a
// field may be unaligned, through a copy in a block of its own. The copy's
// type is checked to be Copy: a field that is not then fails with that
// trait error at the field (the compiler checks types before moves, and
// reports no move out of a body whose types failed).
constexpr Initializers kEncodeStatements{
    "{}::Encode::encode(&self.{}, encoder)?;",
    "{}::Encode::encode(&{0}::serde::Compat(&self.{}), encoder)?;",
};
constexpr Initializers kPackedEncodeStatements{
    "let __field = self.{1}; __assert_copy(&__field); {0}::Encode::encode(&__field, encoder)?;",
    "let __field = self.{1}; __assert_copy(&__field); {0}::Encode::encode(&{0}::serde::Compat(&__field), encoder)?;",
};

}  // namespace

bool has_packed_repr(const std::vector<Attribute>& attributes) {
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
  return generate_encode_impl(generator, attributes, [&](StreamBuilder& body) -> Result<Unit> {
    if (fields) {
      const Initializers& forms = packed ? kPackedEncodeStatements : kEncodeStatements;
      if (packed && !fields->is_empty()) {
        WEXEL_TRY(body.push_parsed("fn __assert_copy<__T: ::core::marker::Copy>(_: &__T) {}"));
      }
      // Each statement is located at its field.
      for (const IdentOrIndex& field : fields->names()) {
        WEXEL_TRY_ASSIGN(FieldAttributes settings, field_settings(field.attributes()));
        const Accessor accessor(field);
        const char* form = settings.with_serde ? forms.serde : forms.plain;
        if (!packed) {
          WEXEL_TRY(push_template(body, form, {crate_value(attributes), accessor.value()}, field.span()));
          continue;
        }
        StreamBuilder block;
        WEXEL_TRY(push_template(block, form, {crate_value(attributes), accessor.value()}, field.span()));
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
  WEXEL_TRY(generate_decode_impl(generator, attributes, DecodeTrait::Decode, [&](StreamBuilder& body) {
    return write_decode_body(*this, kDecodeInitializers, body);
  }));
  return generate_borrow_decode(generator);
}

Result<Unit> DeriveStruct::generate_borrow_decode(Generator& generator) const {
  return generate_decode_impl(generator, attributes, DecodeTrait::BorrowDecode, [&](StreamBuilder& body) {
    return write_decode_body(*this, kBorrowDecodeInitializers, body);
  });
}

}  // namespace wexel

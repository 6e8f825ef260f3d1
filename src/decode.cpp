// The Decode and BorrowDecode impls of a model: one field writer for the
// fields of a struct and of every enum variant.
//
// Each field is decoded into a local of its own type, in declaration
// order, and the value is built from the locals:
//   let __field_0: A = ..?; let __field_1: B = ..?;
//   ::core::result::Result::Ok(Self { a: __field_0, b: __field_1, })
// rather than with every decode call inside one struct expression, whose
// checking grows with the square of the number of fields.
#include "src/derive.h"

#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "base/abort.h"
#include "src/field_code.h"
#include "src/trait_impl.h"
#include "toolkit/src/stream/located_template.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

// A field's value, plain and through the serde wrappers (library path,
// lifetime, context type; "{0}" repeats the library path).
struct DecodeForms {
  const char* plain;
  const char* serde;
  bool borrow;
};

constexpr DecodeForms kDecodeForms{
    "{}::Decode::decode(decoder)?",
    "(<{}::serde::Compat<_> as {0}::Decode::<{2}>>::decode(decoder)?).0",
    false,
};

constexpr DecodeForms kBorrowDecodeForms{
    "{}::BorrowDecode::<'_, {2}>::borrow_decode(decoder)?",
    "(<{}::serde::BorrowCompat<_> as {0}::BorrowDecode::<'_, {2}>>::borrow_decode(decoder)?).0",
    true,
};

// The value forms of one body's fields, each lexed at the first field that
// uses it and copied for the others.
struct FieldValues {
  Optional<RepeatedTemplate> plain;
  Optional<RepeatedTemplate> serde;
  // `::core::result::Result::Ok`, before each variant's value.
  Optional<RepeatedTemplate> ok;
  // The locals' names by field position (local_name).
  Vec<TokenTree> locals;
};

// The local that holds field `i`, made once per body.
const TokenTree& local_name(const Model& model, FieldValues& values, size_t i) {
  while (values.locals.size() <= i) {
    values.locals.push_back(Ident(model.names.field_prefix + to_decimal(values.locals.size()), Span::call_site()));
  }
  return values.locals[i];
}

// `let __field_i: Type = value;` for one field: a skipped field from
// `Default::default()` (located at the field) or its `default` function, a
// field with a decode function from that function (located at its
// setting's literal), any other through the wrapper or its type's trait
// (located at the field).
Result<Unit> write_decode_field(const Model& model, const DecodeForms& forms, FieldValues& values,
                                const FieldModel& field, size_t i, StreamBuilder& body) {
  const FieldAttributes& settings = field.settings;
  const Span at = Span::located_at_call_site(field.span());
  push_ident_at(body, "let", field.span());
  body.push(local_name(model, values, i));
  push_punct_at(body, ':', Spacing::Alone, field.span());
  const Vec<TokenTree>& type = *field.type;
  for (size_t t = 0; t < type.size(); ++t) {
    const TokenTree& tree = type[t];
    // A type ending in a joint punctuation (`Vec<u8>` written before a
    // `,` or `>`) would join the `=` after it into `>=`.
    if (t + 1 == type.size() && tree.is_punct() && tree.as_punct().spacing() == Spacing::Joint) {
      body.push(Punct::unchecked(tree.as_punct().as_char(), Spacing::Alone, tree.span()));
    } else {
      body.push(tree);
    }
  }
  push_punct_at(body, '=', Spacing::Alone, field.span());
  Optional<TextSetting> function = settings.skip ? settings.default_fn : settings.decode_function(forms.borrow);
  if (function) {
    WEXEL_TRY(push_setting_call(*function, body, [&](StreamBuilder& args) -> Result<Unit> {
      if (!settings.skip) push_ident_at(args, "decoder", function->literal.span());
      return Unit{};
    }));
    if (!settings.skip) push_punct_at(body, '?', Spacing::Alone, function->literal.span());
  } else if (settings.skip) {
    WEXEL_TRY(push_located(body, LocatedText("::core::default::Default::default()", {}, at)));
  } else {
    Optional<RepeatedTemplate>& value = settings.with_serde ? values.serde : values.plain;
    if (!value) {
      value.emplace(RepeatedTemplate(settings.with_serde ? forms.serde : forms.plain,
                                     {crate_value(model), TemplateValue(""), context_value(model)}));
    }
    WEXEL_TRY(value->push(body, field.span()));
  }
  body.punct(';');
  return Unit{};
}

// The locals of every field of `variant`, then
// `::core::result::Result::Ok(path { label: local, .. })`; `path` writes
// `Self` or `Self::V`.
Result<Unit> write_decode_variant(const Model& model, const DecodeForms& forms, FieldValues& values,
                                  const VariantModel& variant, StreamBuilder& body) {
  for (size_t i = 0; i < variant.fields.size(); ++i) {
    WEXEL_TRY(write_decode_field(model, forms, values, variant.fields[i], i, body));
  }
  if (!values.ok) values.ok.emplace(RepeatedTemplate(LocatedText("::core::result::Result::Ok")));
  WEXEL_TRY(values.ok->push(body, Span::call_site()));
  return body.group(Delimiter::Parenthesis, [&](StreamBuilder& value) -> Result<Unit> {
    value.ident_str("Self");
    if (variant.name) value.puncts("::").ident(*variant.name);
    return value.group(Delimiter::Brace, [&](StreamBuilder& initializers) -> Result<Unit> {
      for (size_t i = 0; i < variant.fields.size(); ++i) {
        const FieldModel& field = variant.fields[i];
        push_field_label(field.name, initializers);
        Punct colon(':', Spacing::Alone);
        colon.set_span(Span::located_at_call_site(field.span()));
        initializers.push(colon);
        initializers.push(local_name(model, values, i));
        initializers.punct(',');
      }
      return Unit{};
    });
  });
}

// The catch-all arm of the decode match, which reports the read index as
// an unexpected variant of `enum_name`. The allowed indexes are given as a
// range when no variant has an explicit discriminant or index, else as the
// list of all indexes. The enum has at least one variant.
Result<Unit> write_invalid_variant_arm(const Model& model, const String& enum_name, StreamBuilder& arms) {
  if (model.variants.empty()) internal_abort("the unexpected-variant arm of an enum without variants");
  arms.ident_str("variant").puncts("=>");
  WEXEL_TRY(arms.push_parsed("::core::result::Result::Err"));
  return arms.group(Delimiter::Parenthesis, [&](StreamBuilder& error) -> Result<Unit> {
    WEXEL_TRY(
        push_template(error, "{}::error::DecodeError::UnexpectedVariant", {crate_value(model)}, Span::call_site()));
    return error.group(Delimiter::Brace, [&](StreamBuilder& fields) -> Result<Unit> {
      fields.ident_str("found").punct(':').ident_str("variant").punct(',');
      fields.ident_str("type_name").punct(':').push(Literal::string(enum_name)).punct(',');
      fields.ident_str("allowed").punct(':');
      if (!model.listed_indexes) {
        // The braces of the struct variant come in as a value.
        const String range = "{ min: 0, max: " + to_decimal(model.variants.size() - 1) + " }";
        return push_template(fields, "&{}::error::AllowedEnumVariants::Range {}",
                             {crate_value(model), TemplateValue(range)}, Span::call_site());
      }
      WEXEL_TRY(
          push_template(fields, "&{}::error::AllowedEnumVariants::Allowed", {crate_value(model)}, Span::call_site()));
      return fields.group(Delimiter::Parenthesis, [&](StreamBuilder& list) -> Result<Unit> {
        list.punct('&');
        return list.group(Delimiter::Bracket, [&](StreamBuilder& indexes) -> Result<Unit> {
          bool first = true;
          for (const VariantModel& variant : model.variants) {
            if (!first) indexes.punct(',');
            first = false;
            indexes.push(variant.index_token);
          }
          return Unit{};
        });
      });
    });
  });
}

// The body of decode or borrow_decode.
Result<Unit> write_decode_body(const Model& model, const String& type_name, const DecodeForms& forms,
                               StreamBuilder& body) {
  WEXEL_TRY_ASSIGN(bool converted,
                   write_conversion_body(model, forms.borrow ? ImplTrait::BorrowDecode : ImplTrait::Decode, body));
  if (converted) return Unit{};
  FieldValues values;
  if (!model.is_enum) return write_decode_variant(model, forms, values, model.variants[0], body);
  if (model.variants.empty()) {
    // The template's braces are placeholders; those of the error variant
    // come in as a value.
    return push_template(body, "::core::result::Result::Err({}::error::DecodeError::EmptyEnum {})",
                         {crate_value(model), TemplateValue("{ type_name: ::core::any::type_name::<Self>() }")},
                         Span::call_site());
  }
  WEXEL_TRY(push_template(
      body, "let variant_index = <::core::primitive::u32 as {}::Decode::<{}::Context>>::decode(decoder)?;",
      {crate_value(model), TemplateValue(model.names.decoder)}, Span::call_site()));
  WEXEL_TRY(body.push_parsed("match variant_index"));
  return body.group(Delimiter::Brace, [&](StreamBuilder& arms) -> Result<Unit> {
    for (const VariantModel& variant : model.variants) {
      arms.push(variant.index_token);
      arms.puncts("=>");
      if (variant.fields.empty()) {
        WEXEL_TRY(write_decode_variant(model, forms, values, variant, arms));
      } else {
        WEXEL_TRY(arms.group(Delimiter::Brace, [&](StreamBuilder& arm) {
          return write_decode_variant(model, forms, values, variant, arm);
        }));
        continue;
      }
      arms.punct(',');
    }
    return write_invalid_variant_arm(model, type_name, arms);
  });
}

}  // namespace

Result<Unit> generate_decode(const Model& model, Generator& generator) {
  const String type_name = generator.target_name().to_string();
  // The Decode impl is written into the generator before the BorrowDecode
  // impl starts.
  WEXEL_TRY(generate_decode_impl(generator, model, false, [&](StreamBuilder& body) {
    return write_decode_body(model, type_name, kDecodeForms, body);
  }));
  return generate_borrow_decode(model, generator);
}

Result<Unit> generate_borrow_decode(const Model& model, Generator& generator) {
  const String type_name = generator.target_name().to_string();
  return generate_decode_impl(generator, model, true, [&](StreamBuilder& body) {
    return write_decode_body(model, type_name, kBorrowDecodeForms, body);
  });
}

}  // namespace wexel

// The Encode impl of a model: one field writer for the fields of a struct
// and of every enum variant.
#include "src/derive.h"

#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "src/field_code.h"
#include "src/trait_impl.h"
#include "toolkit/src/stream/located_template.h"

namespace wexel {

namespace {

// Appends `text` lexed, every token located at `at`.
Result<Unit> push_at(StreamBuilder& out, Str text, Span at) {
  return push_located(out, LocatedText(String(text), {}, at));
}

// The texts that the fields and variants of one body repeat, each lexed at
// its first use and copied for the others.
struct EncodeTexts {
  Optional<RepeatedTemplate> encode;
  Optional<RepeatedTemplate> compat;
  Optional<RepeatedTemplate> index_encode;
  Optional<RepeatedTemplate> ok_unit;
};

// `::core::result::Result::Ok(())` at the call site.
Result<Unit> push_ok_unit(EncodeTexts& texts, StreamBuilder& body) {
  if (!texts.ok_unit) texts.ok_unit.emplace(RepeatedTemplate(LocatedText("::core::result::Result::Ok(())")));
  return texts.ok_unit->push(body, Span::call_site());
}

// The statement that encodes one field through `value`, a reference to
// it: by the settings' function, through the serde wrapper, or through the
// field type's own Encode. The statement is located at the field, a
// function's call at its setting's literal.
Result<Unit> write_encode_field(const Model& model, EncodeTexts& texts, const FieldModel& field, TokenStream value,
                                StreamBuilder& body) {
  const FieldAttributes& settings = field.settings;
  const Span at = Span::located_at_call_site(field.span());
  if (Optional<TextSetting> function = settings.encode_function()) {
    WEXEL_TRY(push_setting_call(*function, body, [&](StreamBuilder& args) -> Result<Unit> {
      args.extend(std::move(value));
      push_punct_at(args, ',', Spacing::Alone, function->literal.span());
      push_ident_at(args, "encoder", function->literal.span());
      return Unit{};
    }));
    push_punct_at(body, '?', Spacing::Joint, function->literal.span());
    push_punct_at(body, ';', Spacing::Alone, function->literal.span());
    return Unit{};
  }
  if (!texts.encode) texts.encode.emplace(RepeatedTemplate("{}::Encode::encode", {crate_value(model)}));
  WEXEL_TRY(texts.encode->push(body, field.span()));
  StreamBuilder args;
  if (settings.with_serde) {
    if (!texts.compat) texts.compat.emplace(RepeatedTemplate("&{}::serde::Compat", {crate_value(model)}));
    WEXEL_TRY(texts.compat->push(args, field.span()));
    Group wrapped(Delimiter::Parenthesis, std::move(value));
    wrapped.set_span(at);
    args.push(std::move(wrapped));
  } else {
    args.extend(std::move(value));
  }
  push_punct_at(args, ',', Spacing::Alone, field.span());
  push_ident_at(args, "encoder", field.span());
  Group call(Delimiter::Parenthesis, args.take_stream());
  call.set_span(at);
  body.push(std::move(call));
  push_punct_at(body, '?', Spacing::Joint, field.span());
  push_punct_at(body, ';', Spacing::Alone, field.span());
  return Unit{};
}

// `&self.field`, located at the field (the field's own identifier token).
TokenStream self_field(const FieldModel& field) {
  StreamBuilder out;
  push_punct_at(out, '&', Spacing::Alone, field.span());
  push_ident_at(out, "self", field.span());
  push_punct_at(out, '.', Spacing::Alone, field.span());
  push_field_label(field.name, out);
  return out.take_stream();
}

// The fields of a struct, from `&self.field`; in a packed struct, where a
// reference to a field may be unaligned, from a copy made by
// `let __field = self.field;` in a block of its own. The copy's type is
// checked to be Copy: a field that is not then fails with that trait error
// at the field (the compiler checks types before moves, and reports no move
// out of a body whose types failed).
Result<Unit> write_struct_fields(const Model& model, EncodeTexts& texts, StreamBuilder& body) {
  bool assert_copy_written = false;
  for (const FieldModel& field : model.variants[0].fields) {
    // A skipped field is not on the wire.
    if (field.settings.skip) continue;
    if (!model.packed) {
      WEXEL_TRY(write_encode_field(model, texts, field, self_field(field), body));
      continue;
    }
    if (!assert_copy_written) {
      WEXEL_TRY(body.push_parsed("fn __assert_copy<__T: ::core::marker::Copy>(_: &__T) {}"));
      assert_copy_written = true;
    }
    StreamBuilder block;
    WEXEL_TRY(push_at(block, "let __field = self.", field.span()));
    push_field_label(field.name, block);
    WEXEL_TRY(push_at(block, "; __assert_copy(&__field);", field.span()));
    StreamBuilder copy;
    WEXEL_TRY(push_at(copy, "&__field", field.span()));
    WEXEL_TRY(write_encode_field(model, texts, field, copy.stream(), block));
    Group braces(Delimiter::Brace, block.take_stream());
    braces.set_span(Span::located_at_call_site(field.span()));
    body.push(std::move(braces));
  }
  return Unit{};
}

// Identifiers that the body of an encode arm uses as values. A pattern
// binding of the same name would shadow them there.
constexpr Str kArmBodyValues[] = {"encoder"};

// A field's name as a binding: a raw identifier binds the same name as the
// plain one.
Str binding_name(const Ident& ident) {
  Str text = ident.to_string();
  return ident.is_raw() ? text.substr(2) : text;
}

// The position in kArmBodyValues of the name that a binding of `ident`
// would shadow, or SIZE_MAX.
size_t shadowed_arm_body_value(const Ident& ident) {
  for (size_t i = 0; i < sizeof kArmBodyValues / sizeof kArmBodyValues[0]; ++i) {
    if (binding_name(ident) == kArmBodyValues[i]) return i;
  }
  return SIZE_MAX;
}

// A name for the binding of a field named `name`, one of kArmBodyValues:
// "__binding_" and the name, lengthened with underscores until no field of
// the variant binds it.
String renamed_binding(Str name, const Vec<FieldModel>& fields) {
  String renamed = "__binding_" + String(name);
  for (size_t i = 0; i < fields.size();) {
    if (binding_name(fields[i].name.unwrap_ident()) == renamed) {
      renamed.push_back('_');
      i = 0;  // the longer name is checked against every field again
    } else {
      ++i;
    }
  }
  return renamed;
}

// How an encode arm binds one field: the pattern tokens, and the token of
// the bound name, which the field's statement uses (one token for both, so
// that they resolve alike wherever the field's name came from).
struct FieldBinding {
  StreamBuilder pattern;
  TokenTree name = Ident("_", Span::call_site());
};

// Positional fields bind field_0, field_1, ...; named fields bind their own
// name with the shorthand pattern, except a name the arm body uses as a
// value, which is bound as `name: __binding_name` instead. A skipped field
// is not encoded, so it is not bound either (`_`).
Vec<FieldBinding> encode_bindings(const Vec<FieldModel>& fields) {
  Vec<FieldBinding> bindings;
  bindings.reserve(fields.size());
  // The renaming of each of kArmBodyValues (empty until a field needs it),
  // worked out once per variant however many fields need it.
  String renamed[sizeof kArmBodyValues / sizeof kArmBodyValues[0]];
  for (const FieldModel& model_field : fields) {
    const IdentOrIndex& field = model_field.name;
    FieldBinding binding;
    if (model_field.settings.skip) {
      if (field.is_ident()) binding.pattern.ident(field.unwrap_ident()).punct(':');
      binding.pattern.ident_str("_");
      bindings.push_back(std::move(binding));
      continue;
    }
    const size_t shadowed = field.is_ident() ? shadowed_arm_body_value(field.unwrap_ident()) : SIZE_MAX;
    if (shadowed != SIZE_MAX) {
      if (renamed[shadowed].empty()) renamed[shadowed] = renamed_binding(kArmBodyValues[shadowed], fields);
      binding.name = Ident(renamed[shadowed], Span::call_site());
      binding.pattern.ident(field.unwrap_ident()).punct(':').push(binding.name);
    } else {
      binding.name = field.to_token_tree_with_prefix("field_");
      binding.pattern.push(binding.name);
    }
    bindings.push_back(std::move(binding));
  }
  return bindings;
}

// One `Self::V(..) => { .. },` arm of the encode match: the index, then
// the fields.
Result<Unit> write_encode_arm(const Model& model, EncodeTexts& texts, const VariantModel& variant,
                              StreamBuilder& arms) {
  Vec<FieldBinding> bindings = encode_bindings(variant.fields);
  arms.ident_str("Self").puncts("::").ident(*variant.name);
  if (variant.style != FieldsStyle::Unit) {
    WEXEL_TRY(arms.group(variant.style == FieldsStyle::Named ? Delimiter::Brace : Delimiter::Parenthesis,
                         [&](StreamBuilder& pattern) -> Result<Unit> {
                           for (size_t i = 0; i < bindings.size(); ++i) {
                             if (i > 0) pattern.punct(',');
                             pattern.append(std::move(bindings[i].pattern));
                           }
                           return Unit{};
                         }));
  }
  arms.puncts("=>");
  WEXEL_TRY(arms.group(Delimiter::Brace, [&](StreamBuilder& body) -> Result<Unit> {
    if (!texts.index_encode) {
      texts.index_encode.emplace(
          RepeatedTemplate("<::core::primitive::u32 as {}::Encode>::encode", {crate_value(model)}));
    }
    WEXEL_TRY(texts.index_encode->push(body, Span::call_site()));
    WEXEL_TRY(body.group(Delimiter::Parenthesis, [&](StreamBuilder& args) -> Result<Unit> {
      args.punct('&');
      WEXEL_TRY(args.group(Delimiter::Parenthesis, [&](StreamBuilder& index) -> Result<Unit> {
        index.push(variant.index_token);
        return Unit{};
      }));
      args.punct(',').ident_str("encoder");
      return Unit{};
    }));
    body.punct('?').punct(';');
    for (size_t i = 0; i < variant.fields.size(); ++i) {
      if (variant.fields[i].settings.skip) continue;
      TokenStream value;
      value.push(bindings[i].name);
      WEXEL_TRY(write_encode_field(model, texts, variant.fields[i], std::move(value), body));
    }
    return push_ok_unit(texts, body);
  }));
  arms.punct(',');
  return Unit{};
}

}  // namespace

Result<Unit> generate_encode(const Model& model, Generator& generator) {
  return generate_encode_impl(generator, model, [&](StreamBuilder& body) -> Result<Unit> {
    WEXEL_TRY_ASSIGN(bool converted, write_conversion_body(model, ImplTrait::Encode, body));
    if (converted) return Unit{};
    EncodeTexts texts;
    if (!model.is_enum) {
      WEXEL_TRY(write_struct_fields(model, texts, body));
      return push_ok_unit(texts, body);
    }
    body.ident_str("match").ident_str("self");
    return body.group(Delimiter::Brace, [&](StreamBuilder& arms) -> Result<Unit> {
      // No value of an enum without variants exists, so the match is never
      // reached; the arm only makes it well-formed.
      if (model.variants.empty()) return arms.push_parsed("_ => ::core::unreachable!()");
      for (const VariantModel& variant : model.variants) WEXEL_TRY(write_encode_arm(model, texts, variant, arms));
      return Unit{};
    });
  });
}

}  // namespace wexel

#include "src/derive_enum.h"

#include <cstdint>
#include "base/string.h"
#include "base/vec.h"

#include "base/abort.h"
#include "src/field_code.h"
#include "src/order.h"
#include "src/trait_impl.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

// The value texts of a decoded field, plain and through the serde wrappers
// (library path, which "{0}" repeats).
struct FieldDecodeForms {
  const char* plain;
  const char* serde;
  ImplTrait trait;
};

constexpr FieldDecodeForms kDecodeForms{
    "{}::Decode::<__D::Context>::decode(decoder)?,",
    "<{}::serde::Compat<_> as {0}::Decode::<__D::Context>>::decode(decoder)?.0,",
    ImplTrait::Decode,
};

constexpr FieldDecodeForms kBorrowDecodeForms{
    "{}::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,",
    "<{}::serde::BorrowCompat<_> as {0}::BorrowDecode::<__D::Context>>::borrow_decode(decoder)?.0,",
    ImplTrait::BorrowDecode,
};

FieldLists field_lists(const Vec<EnumVariant>& variants) {
  FieldLists lists;
  for (const EnumVariant& variant : variants) {
    if (variant.fields) lists.push_back(&*variant.fields);
  }
  return lists;
}

// The field settings and variant indexes read for a body that converts
// instead of matching, so that their errors are reported all the same.
Result<Unit> check_settings(const DeriveEnum& input) {
  WEXEL_TRY(input.indexed_variants());
  return check_field_settings(field_lists(input.variants));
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
// the variant (`fields`) binds it.
String renamed_binding(Str name, const Vec<IdentOrIndex>& fields) {
  String renamed = "__binding_" + String(name);
  for (size_t i = 0; i < fields.size();) {
    if (binding_name(fields[i].unwrap_ident()) == renamed) {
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
// value, which is bound as `name: __binding_name` instead.
Vec<FieldBinding> encode_bindings(const Vec<IdentOrIndex>& fields) {
  Vec<FieldBinding> bindings;
  bindings.reserve(fields.size());
  // The renaming of each of kArmBodyValues (empty until a field needs it),
  // worked out once per variant however many fields need it.
  String renamed[sizeof kArmBodyValues / sizeof kArmBodyValues[0]];
  for (const IdentOrIndex& field : fields) {
    FieldBinding binding;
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

// One `Self::V(..) => { .. },` arm of the encode match. Each field's
// statement is located at its field.
Result<Unit> encode_arm(const DeriveEnum::IndexedVariant& entry, const ContainerAttributes& attributes,
                        StreamBuilder& arms) {
  const EnumVariant& variant = *entry.variant;
  Vec<IdentOrIndex> fields = variant.fields ? variant.fields->names() : Vec<IdentOrIndex>{};
  Vec<FieldBinding> bindings = encode_bindings(fields);
  Vec<FieldAttributes> settings;
  settings.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    WEXEL_TRY_ASSIGN(FieldAttributes field, field_settings(fields[i].attributes()));
    // A skipped field is not encoded, so it is not bound either.
    if (field.skip) {
      bindings[i].pattern = StreamBuilder();
      if (fields[i].is_ident()) bindings[i].pattern.ident(fields[i].unwrap_ident()).punct(':');
      bindings[i].pattern.ident_str("_");
    }
    settings.push_back(std::move(field));
  }

  arms.ident_str("Self").puncts("::").ident(variant.name);
  if (variant.fields) {
    WEXEL_TRY(arms.group(variant.fields->is_named() ? Delimiter::Brace : Delimiter::Parenthesis,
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
    WEXEL_TRY(push_template(body, "<::core::primitive::u32 as {}::Encode>::encode", {crate_value(attributes)},
                            Span::call_site()));
    WEXEL_TRY(body.group(Delimiter::Parenthesis, [&](StreamBuilder& args) -> Result<Unit> {
      args.punct('&');
      WEXEL_TRY(args.group(Delimiter::Parenthesis, [&](StreamBuilder& index) -> Result<Unit> {
        index.push(entry.index);
        return Unit{};
      }));
      args.punct(',');
      return args.push_parsed("encoder");
    }));
    body.punct('?').punct(';');
    for (size_t i = 0; i < fields.size(); ++i) {
      const TokenTree& binding = bindings[i].name;
      if (settings[i].skip) continue;
      if (Optional<TextSetting> function = settings[i].encode_function()) {
        StreamBuilder value;
        value.push(binding);
        WEXEL_TRY(write_encode_call(*function, value.take_stream(), body));
        continue;
      }
      WEXEL_TRY(push_template(body,
                              settings[i].with_serde ? "{}::Encode::encode(&{0}::serde::Compat({}), encoder)?;"
                                                     : "{}::Encode::encode({}, encoder)?;",
                              {crate_value(attributes), TemplateValue(binding.as_ident().to_string(), binding)},
                              fields[i].span()));
    }
    return body.push_parsed("::core::result::Result::Ok(())");
  }));
  arms.punct(',');
  return Unit{};
}

// One `Nu32 => ::core::result::Result::Ok(Self::V { .. }),` arm of the decode
// match. Every variant is built with braces; positional fields are labelled
// 0, 1, ... Each field's initializer is located at its field.
Result<Unit> decode_arm(const DeriveEnum::IndexedVariant& entry, const ContainerAttributes& attributes,
                        const FieldDecodeForms& forms, StreamBuilder& arms) {
  const EnumVariant& variant = *entry.variant;
  arms.push(entry.index);
  arms.puncts("=>");
  WEXEL_TRY(arms.push_parsed("::core::result::Result::Ok"));
  WEXEL_TRY(arms.group(Delimiter::Parenthesis, [&](StreamBuilder& value) -> Result<Unit> {
    value.ident_str("Self").puncts("::").ident(variant.name);
    return value.group(Delimiter::Brace, [&](StreamBuilder& initializers) -> Result<Unit> {
      if (!variant.fields) return Unit{};
      for (const IdentOrIndex& field : variant.fields->names()) {
        WEXEL_TRY_ASSIGN(FieldAttributes settings, field_settings(field.attributes()));
        WEXEL_TRY_ASSIGN(bool replaced, write_decode_override(field, settings, forms.trait == ImplTrait::BorrowDecode,
                                                              initializers));
        if (replaced) continue;
        const Span at = Span::located_at_call_site(field.span());
        if (field.is_ident()) {
          initializers.ident(field.unwrap_ident());
        } else {
          Literal label = Literal::usize_unsuffixed(field.index());
          label.set_span(at);
          initializers.push(std::move(label));
        }
        Punct colon(':', Spacing::Alone);
        colon.set_span(at);
        initializers.push(colon);
        WEXEL_TRY(push_template(initializers, settings.with_serde ? forms.serde : forms.plain, {crate_value(attributes)},
                                field.span()));
      }
      return Unit{};
    });
  }));
  arms.punct(',');
  return Unit{};
}

// The body of decode or borrow_decode: read the index, then match it.
Result<Unit> decode_body(const DeriveEnum& input, const String& enum_name, const FieldDecodeForms& forms,
                         StreamBuilder& body) {
  const ContainerAttributes& attributes = input.attributes;
  WEXEL_TRY_ASSIGN(bool converted, write_conversion_body(attributes, forms.trait, body));
  if (converted) return check_settings(input);
  if (input.variants.empty()) {
    // The template's braces are placeholders; those of the error variant
    // come in as a value.
    return push_template(body, "::core::result::Result::Err({}::error::DecodeError::EmptyEnum {})",
                         {crate_value(attributes), TemplateValue("{ type_name: ::core::any::type_name::<Self>() }")},
                         Span::call_site());
  }
  WEXEL_TRY(push_template(body,
                          "let variant_index = <::core::primitive::u32 as {}::Decode::<__D::Context>>::decode(decoder)?;",
                          {crate_value(attributes)}, Span::call_site()));
  WEXEL_TRY(body.push_parsed("match variant_index"));
  return body.group(Delimiter::Brace, [&](StreamBuilder& arms) -> Result<Unit> {
    WEXEL_TRY_ASSIGN(Vec<DeriveEnum::IndexedVariant> indexed, input.indexed_variants());
    for (const DeriveEnum::IndexedVariant& entry : indexed) WEXEL_TRY(decode_arm(entry, attributes, forms, arms));
    return input.invalid_variant_case(enum_name, arms);
  });
}

}  // namespace

Result<Vec<DeriveEnum::IndexedVariant>> DeriveEnum::indexed_variants() const {
  Vec<IndexedVariant> out;
  out.reserve(variants.size());
  bool any_tag = false;
  for (size_t i = 0; i < variants.size(); ++i) {
    if (i > UINT32_MAX) internal_abort("an enum has more variants than a u32 index can number");
    WEXEL_TRY_ASSIGN(VariantAttributes settings, variant_settings(variants[i].attributes));
    const uint32_t value = settings.index ? settings.index->value : static_cast<uint32_t>(i);
    any_tag = any_tag || settings.index.has_value();
    Optional<Literal> tag;
    if (settings.index) tag = settings.index->literal;
    out.push_back({Literal::u32_suffixed(value), &variants[i], value, std::move(tag)});
  }
  // Positions never repeat; an explicit index may meet another variant's.
  if (any_tag) {
    // Sorted by index, the entries of one index lie together, in source
    // order. The first repeat in source order is the earliest second entry
    // of an index; its first entry took it.
    const Vec<size_t> by_index =
        sorted_positions(out.size(), [&](size_t a, size_t b) { return out[a].value < out[b].value; });
    auto index_at = [&](size_t k) { return out[by_index[k]].value; };
    size_t repeat = SIZE_MAX;
    size_t first = 0;
    for (size_t k = 1; k < by_index.size(); ++k) {
      const uint32_t index = index_at(k);
      const bool second = index == index_at(k - 1) && (k == 1 || index != index_at(k - 2));
      if (second && by_index[k] < repeat) {
        repeat = by_index[k];
        first = by_index[k - 1];
      }
    }
    if (repeat != SIZE_MAX) {
      const IndexedVariant& entry = out[repeat];
      return unexpected(Error::custom_at("Variant index " + to_decimal(entry.value) + " is already taken by `" +
                                             out[first].variant->name.to_string() + "`",
                                         entry.tag ? entry.tag->span() : entry.variant->name.span()));
    }
  }
  return out;
}

Result<Unit> DeriveEnum::generate_encode(Generator& generator) const {
  return generate_encode_impl(generator, attributes, field_lists(variants), [&](StreamBuilder& body) -> Result<Unit> {
    WEXEL_TRY_ASSIGN(bool converted, write_conversion_body(attributes, ImplTrait::Encode, body));
    if (converted) return check_settings(*this);
    body.ident_str("match").ident_str("self");
    return body.group(Delimiter::Brace, [&](StreamBuilder& arms) -> Result<Unit> {
      // No value of an enum without variants exists, so the match is never
      // reached; the arm only makes it well-formed.
      if (variants.empty()) return arms.push_parsed("_ => ::core::unreachable!()");
      WEXEL_TRY_ASSIGN(Vec<IndexedVariant> indexed, indexed_variants());
      for (const IndexedVariant& entry : indexed) WEXEL_TRY(encode_arm(entry, attributes, arms));
      return Unit{};
    });
  });
}

Result<Unit> DeriveEnum::generate_decode(Generator& generator) const {
  const String enum_name = generator.target_name().to_string();
  // The Decode impl is released (written) before the BorrowDecode impl starts.
  WEXEL_TRY(generate_decode_impl(generator, attributes, field_lists(variants), DecodeTrait::Decode,
                                 [&](StreamBuilder& body) {
                                   return decode_body(*this, enum_name, kDecodeForms, body);
                                 }));
  return generate_borrow_decode(generator);
}

Result<Unit> DeriveEnum::generate_borrow_decode(Generator& generator) const {
  const String enum_name = generator.target_name().to_string();
  return generate_decode_impl(generator, attributes, field_lists(variants), DecodeTrait::BorrowDecode,
                              [&](StreamBuilder& body) {
                                return decode_body(*this, enum_name, kBorrowDecodeForms, body);
                              });
}

Result<Unit> DeriveEnum::invalid_variant_case(const String& enum_name, StreamBuilder& match_body) const {
  if (variants.empty()) internal_abort("invalid_variant_case called for an enum without variants");
  WEXEL_TRY_ASSIGN(Vec<IndexedVariant> indexed, indexed_variants());
  // Explicit indexes, like discriminants, are listed one by one.
  bool listed = false;
  for (const IndexedVariant& entry : indexed) listed = listed || entry.variant->discriminant || entry.tag;

  match_body.ident_str("variant").puncts("=>");
  WEXEL_TRY(match_body.push_parsed("::core::result::Result::Err"));
  return match_body.group(Delimiter::Parenthesis, [&](StreamBuilder& error) -> Result<Unit> {
    WEXEL_TRY(push_template(error, "{}::error::DecodeError::UnexpectedVariant", {crate_value(attributes)},
                            Span::call_site()));
    return error.group(Delimiter::Brace, [&](StreamBuilder& fields) -> Result<Unit> {
      fields.ident_str("found").punct(':').ident_str("variant").punct(',');
      fields.ident_str("type_name").punct(':').push(Literal::string(enum_name)).punct(',');
      fields.ident_str("allowed").punct(':');
      if (!listed) {
        // The braces of the struct variant come in as a value.
        const String range = "{ min: 0, max: " + to_decimal(variants.size() - 1) + " }";
        return push_template(fields, "&{}::error::AllowedEnumVariants::Range {}",
                             {crate_value(attributes), TemplateValue(range)}, Span::call_site());
      }
      WEXEL_TRY(push_template(fields, "&{}::error::AllowedEnumVariants::Allowed", {crate_value(attributes)},
                              Span::call_site()));
      return fields.group(Delimiter::Parenthesis, [&](StreamBuilder& list) -> Result<Unit> {
        list.punct('&');
        return list.group(Delimiter::Bracket, [&](StreamBuilder& indexes) -> Result<Unit> {
          bool first = true;
          for (const IndexedVariant& entry : indexed) {
            if (!first) indexes.punct(',');
            first = false;
            indexes.push(entry.index);
          }
          return Unit{};
        });
      });
    });
  });
}

}  // namespace wexel

/*
 * Turns a parsed struct or enum, with its attributes, into the Model handed back to the caller.
 * build_model reads the container settings first, since the bound and conversion checks need them,
 * then picks the generated names and walks the variants or the struct's fields. The helpers append
 * mistakes to one shared Errors and carry on, so mistakes from different stages come out together.
 * Index clashes are looked for last, once each variant has its index.
 */
#include "src/model.h"

#include <utility>

#include "base/abort.h"
#include "src/bounds.h"
#include "src/order.h"
#include "toolkit/src/parse/utils.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

// Names that cannot be written as raw identifiers, so no field can bind
// them: the compiler refuses `r#self` and its like.
constexpr Str kNotRawable[] = {"self", "super", "crate", "Self", "_"};

// A field named by an identifier the compiler refuses as raw is reported
// at the field.
void check_field_name(const IdentOrIndex& name, Errors& errors) {
  if (!name.is_ident() || !name.unwrap_ident().is_raw()) return;
  const Str text = name.unwrap_ident().to_string();
  for (Str word : kNotRawable) {
    if (text.substr(2) == word) {
      errors.add(Error::custom_at(
          fill_template("`{}` cannot be a field name: `{}` cannot be a raw identifier", {text, word}), name.span()));
    }
  }
}

Vec<FieldModel> field_models(const Optional<Fields>& fields, Errors& errors) {
  Vec<FieldModel> out;
  if (!fields) return out;
  Vec<IdentOrIndex> names = fields->names();
  out.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    check_field_name(names[i], errors);
    // Read before the name is moved out on the next line, because the attributes are reached
    // through that name.
    FieldAttributes settings = read_field_settings(names[i].attributes(), errors);
    out.push_back(FieldModel{std::move(names[i]), &fields->field(i).type_tokens, std::move(settings)});
  }
  return out;
}

FieldsStyle style_of(const Optional<Fields>& fields) {
  if (!fields) return FieldsStyle::Unit;
  return fields->is_named() ? FieldsStyle::Named : FieldsStyle::Unnamed;
}

// Reports every variant whose index an earlier variant took, in source
// order, each naming the first variant of that index.
void check_indexes(const Vec<VariantModel>& variants, Errors& errors) {
  // Sorted by index, the entries of one index lie together, in source
  // order: each entry after the first of its run repeats that first.
  const Vec<size_t> by_index =
      sorted_positions(variants.size(), [&](size_t a, size_t b) { return variants[a].index < variants[b].index; });
  // SIZE_MAX marks a variant that repeats nothing. Indexes 3, 1, 3, 3 sort to positions 1, 0, 2,
  // 3; the run of 3 starts at position 0, so variants 2 and 3 both get 0 here, the first holder
  // rather than the nearest one.
  Vec<size_t> taken_by(variants.size(), SIZE_MAX);
  size_t run_start = 0;
  for (size_t k = 1; k < by_index.size(); ++k) {
    if (variants[by_index[k]].index != variants[by_index[k - 1]].index) {
      run_start = k;
      continue;
    }
    taken_by[by_index[k]] = by_index[run_start];
  }
  // A second pass by position gives source order; reporting inside the sorted loop would order the
  // errors by index.
  for (size_t i = 0; i < variants.size(); ++i) {
    if (taken_by[i] == SIZE_MAX) continue;
    const VariantModel& repeat = variants[i];
    // A variant without its own setting can be the repeat: with `index` 1 on the first variant,
    // the second has position 1 and clashes, and the error points at its name for want of a
    // literal.
    errors.add(Error::custom_at("Variant index " + to_decimal(repeat.index) + " is already taken by `" +
                                    variants[taken_by[i]].name->to_string() + "`",
                                repeat.tag ? repeat.tag->span() : repeat.name->span()));
  }
}

// `base`, lengthened with `_` until no name of `taken` equals it.
String fresh_name(Str base, const Vec<String>& taken) {
  String name(base);
  // A lengthened name may equal an entry already passed, so the scan restarts. With `__E_` and
  // `__E` taken, `__E` meets the second entry, becomes `__E_`, then meets the first and ends as
  // `__E__`.
  for (size_t i = 0; i < taken.size();) {
    if (taken[i] == name) {
      name.push_back('_');
      i = 0;
    } else {
      ++i;
    }
  }
  return name;
}

GeneratedNames generated_names(const Optional<Generics>& generics) {
  GeneratedNames names;
  if (!generics) return names;
  Vec<String> taken;
  for (const Generic& param : generics->params()) taken.push_back(param.ident().to_string());
  // The four defaults differ before any trailing underscores, so lengthening cannot make two of
  // them equal.
  names.context = fresh_name(names.context, taken);
  names.encoder = fresh_name(names.encoder, taken);
  names.decoder = fresh_name(names.decoder, taken);
  names.lifetime = fresh_name(names.lifetime, taken);
  for (size_t i = 0; i < taken.size();) {
    // Prefixes are compared, not whole names, since a position is appended later: a parameter
    // `__field_0` turns the prefix into `__field__`, which it does not start with.
    if (Str(taken[i]).substr(0, names.field_prefix.size()) == names.field_prefix) {
      names.field_prefix.push_back('_');
      i = 0;
    } else {
      ++i;
    }
  }
  return names;
}

// A type that decodes through a conversion but encodes its own fields would
// write bytes its decoding does not read.
void check_conversions(DeriveKind derive, const ContainerAttributes& settings, Errors& errors) {
  if (derive != DeriveKind::Encode || settings.into) return;
  const Optional<TextSetting>& decoded = settings.from ? settings.from : settings.try_from;
  if (!decoded) return;
  const Str key = settings.from ? "from" : "try_from";
  errors.add(Error::custom_at(
      fill_template("`{0}` without `into`: Encode would write the fields of the type, but Decode reads a `{1}`, so "
                    "the bytes would not read back; add `into = \"{1}\"`",
                    {key, decoded->text}),
      decoded->literal.span()));
}

// The bound settings that the impls of `derive` use: each must lex.
void check_bound_texts(DeriveKind derive, const ContainerAttributes& settings, Errors& errors) {
  const ImplTrait encode[] = {ImplTrait::Encode};
  const ImplTrait decode[] = {ImplTrait::Decode, ImplTrait::BorrowDecode};
  const ImplTrait* traits = derive == DeriveKind::Encode ? encode : derive == DeriveKind::Decode ? decode : decode + 1;
  const size_t count = derive == DeriveKind::Decode ? 2 : 1;
  const TextSetting* checked = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const Optional<TextSetting>& setting = bounds_setting(settings, traits[i]);
    // Decode and BorrowDecode can both resolve to the shared `bounds`; comparing addresses keeps
    // one bad text from being reported twice.
    if (!setting || &*setting == checked) continue;
    checked = &*setting;
    // The key is found by the member's address, so bounds_setting has to return a reference into
    // `settings`; a copy would match none and be called `borrow_decode_bounds`.
    const Str key = &setting == &settings.bounds          ? "bounds"
                    : &setting == &settings.encode_bounds ? "encode_bounds"
                    : &setting == &settings.decode_bounds ? "decode_bounds"
                                                          : "borrow_decode_bounds";
    Result<Unit> lexes = check_setting_text(key, *setting);
    if (!lexes) errors.add(std::move(lexes).error());
  }
}

}  // namespace

bool has_packed_repr(const Vec<Attribute>& attributes) {
  for (const Attribute& attribute : attributes) {
    const TokenStream* content = &attribute.tokens.stream();
    // Content that is one None-delimited group, as macro expansion can produce, is searched inside
    // that group, one level deep.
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

Result<Model> build_model(DeriveKind derive, const Vec<Attribute>& attributes, const Body& body,
                          const Optional<Generics>& generics) {
  Errors errors;
  Model model;
  model.settings = read_container_settings(attributes, errors);
  check_bound_texts(derive, model.settings, errors);
  check_conversions(derive, model.settings, errors);
  model.names = generated_names(generics);
  if (body.is_enum()) {
    model.is_enum = true;
    const Vec<EnumVariant>& variants = body.as_enum().variants;
    model.variants.reserve(variants.size());
    bool any_tag = false;
    for (size_t i = 0; i < variants.size(); ++i) {
      // Checked before the cast below, which would wrap a larger position onto a small index.
      if (i > UINT32_MAX) internal_abort("an enum has more variants than a u32 index can number");
      const EnumVariant& variant = variants[i];
      VariantModel entry;
      entry.name = variant.name;
      VariantAttributes settings = read_variant_settings(variant.attributes, errors);
      entry.style = style_of(variant.fields);
      entry.fields = field_models(variant.fields, errors);
      // An explicit index does not shift later variants: after `index` 5 on the first, the second
      // still gets 1, not 6.
      entry.index = settings.index ? settings.index->value : static_cast<uint32_t>(i);
      entry.index_token = Literal::u32_suffixed(entry.index);
      if (settings.index) entry.tag = settings.index->literal;
      entry.discriminant = variant.discriminant.has_value();
      any_tag = any_tag || entry.tag.has_value();
      // A discriminant only sets this flag; the index stays the setting or the position.
      model.listed_indexes = model.listed_indexes || entry.tag || entry.discriminant;
      model.variants.push_back(std::move(entry));
    }
    // Positions never repeat; an explicit index may meet another variant's.
    if (any_tag) check_indexes(model.variants, errors);
  } else {
    model.packed = has_packed_repr(attributes);
    const Optional<Fields>& fields = body.as_struct().fields;
    VariantModel only;
    only.style = style_of(fields);
    only.fields = field_models(fields, errors);
    model.variants.push_back(std::move(only));
  }
  // Collected errors stop the build only here, after the whole input has been read; the model is
  // then dropped.
  WEXEL_TRY(errors.take());
  return model;
}

}  // namespace wexel

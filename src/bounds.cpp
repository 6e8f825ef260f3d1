/*
 * Works out the where-clause predicates of one generated impl and writes them into the item's own
 * constraints. impl_bounds looks for a bound setting first, and if one exists replace_bounds
 * discards everything else. Otherwise field_bounds reads the field types, or the conversion, into
 * a FieldBounds, and apply_bounds turns that into predicates in a fixed order: parameters,
 * associated types, lifetimes, then whole predicates. The constraints are edited in place, so a
 * call that fails may leave them partly changed.
 */
#include "src/bounds.h"

#include <utility>

#include "src/type_uses.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

// Whether the impl of `trait` leaves the field to its settings instead of
// running it through the trait.
bool exempt_from_trait(const FieldAttributes& settings, ImplTrait trait) {
  if (settings.skip) return true;
  if (trait == ImplTrait::Encode) return settings.encode_function().has_value();
  return settings.decode_function(trait == ImplTrait::BorrowDecode).has_value();
}

// `first` followed by the lexed `rest`.
Result<TokenStream> predicate(TokenStream first, Str rest) {
  StreamBuilder out;
  out.extend(std::move(first));
  WEXEL_TRY(out.push_parsed(rest));
  return out.take_stream();
}

// Stands for the conversion type in the predicate texts below, which are
// lexed first and then given the type's own tokens (at its literal's span).
constexpr Str kBoundWire = "__WexelConversionType";

// `stream` with every identifier kBoundWire, at any depth, replaced by
// `wire`.
TokenStream with_bound_wire(const TokenStream& stream, const TokenStream& wire) {
  // Groups are separate trees, so a name inside parentheses or brackets is only reached by
  // recursing. Each group is rebuilt and needs its old span put back.
  TokenStream out;
  for (const TokenTree& tree : stream) {
    if (tree.is_ident(kBoundWire)) {
      out.extend(wire);
    } else if (tree.is_group()) {
      Group group(tree.as_group().delimiter(), with_bound_wire(tree.as_group().stream(), wire));
      group.set_span(tree.span());
      out.push(std::move(group));
    } else {
      out.push(tree);
    }
  }
  return out;
}

// The predicates a conversion through `wire` needs; `type_bound` is the
// impl's bound for the converted type.
Result<Vec<TokenStream>> conversion_predicates(const TokenStream& wire, ImplTrait trait, bool fallible,
                                               Str type_bound) {
  // For a Decode impl with conversion type `W` and bound `X`, the text becomes `W: X, Self:
  // ::core::convert::From<W>` once kBoundWire is replaced.
  String text = fill_template("{}: {}, ", {kBoundWire, type_bound});
  if (trait == ImplTrait::Encode) {
    text += fill_template("Self: ::core::clone::Clone + ::core::convert::Into<{}>", {kBoundWire});
  } else if (!fallible) {
    text += fill_template("Self: ::core::convert::From<{}>", {kBoundWire});
  } else {
    text += fill_template(
        "Self: ::core::convert::TryFrom<{0}>, <Self as ::core::convert::TryFrom<{0}>>::Error: ::core::fmt::Display",
        {kBoundWire});
  }
  StreamBuilder lexed;
  WEXEL_TRY(lexed.push_parsed(text));
  // One stream holds all of these predicates with their commas, so append_predicates only has to
  // separate it from what comes before.
  return Vec<TokenStream>{with_bound_wire(lexed.stream(), wire)};
}

}  // namespace

bool FieldBounds::is_exempt(Str name) const {
  for (const String& exempt_name : exempt) {
    if (exempt_name == name) return true;
  }
  return false;
}

Result<FieldBounds> field_bounds(const Generics& generics, const Model& model, ImplTrait trait, Str type_bound) {
  const ContainerAttributes& settings = model.settings;
  FieldBounds out;
  const Vec<const Generic*> params = generics.iter_generics();
  if (Optional<Conversion> found = conversion_for(settings, trait)) {
    // Exempting all parameters here and returning before the loop leaves `associated` empty and
    // `outlives_static` false, so the field types have no say.
    for (const Generic* param : params) out.exempt.push_back(param->ident().to_string());
    WEXEL_TRY_ASSIGN(TokenStream wire, setting_tokens(*found->type));
    WEXEL_TRY_ASSIGN(out.predicates, conversion_predicates(wire, trait, found->fallible, type_bound));
    return out;
  }
  const ItemParams item(generics);
  TypeUses uses(item);
  for (const VariantModel& variant : model.variants) {
    for (const FieldModel& model_field : variant.fields) {
      const FieldAttributes& field = model_field.settings;
      const Vec<TokenTree>& type = *model_field.type;
      if (!exempt_from_trait(field, trait)) {
        add_type_uses(type, item, uses);
      } else if (trait != ImplTrait::Encode && field.skip && !field.default_fn && names_type_param(type, item)) {
        // Decoding fills such a field from `Default::default()`, so its whole type needs the
        // trait: a skipped `Vec<T>` gives `Vec<T>: ::core::default::Default`, not `T: Default`.
        // Encode builds no value, and a `default` function makes the trait unnecessary.
        TokenStream field_type;
        for (const TokenTree& tree : type) field_type.push(tree);
        WEXEL_TRY_ASSIGN(TokenStream needs_default, predicate(std::move(field_type), ": ::core::default::Default"));
        out.predicates.push_back(std::move(needs_default));
      }
    }
  }
  // `p` indexes both `params` and the uses recorded through `item`, so the two must number the
  // parameters alike.
  for (size_t p = 0; p < params.size(); ++p) {
    if (!uses.uses_type(p)) out.exempt.push_back(params[p]->ident().to_string());
  }
  out.associated = uses.distinct_associated();
  out.outlives_static = trait == ImplTrait::BorrowDecode && uses.borrows_static;
  return out;
}

namespace {

// Replaces every predicate with the setting's text, located at its literal.
Result<Unit> replace_bounds(GenericConstraints& constraints, const TextSetting& setting) {
  // Clearing first also drops the item's own predicates, and they stay dropped when the text fails
  // to lex. An empty text leaves no predicates.
  constraints.clear();
  Result<Unit> pushed = constraints.push_parsed_constraint(setting.text);
  if (!pushed) {
    Error error = std::move(pushed).error();
    error.set_span(setting.literal.span());
    return unexpected(std::move(error));
  }
  // The predicates are reported at the setting's literal.
  Vec<TokenTree> predicates = constraints.constraints();
  locate_all(predicates, setting.literal.span());
  constraints = GenericConstraints(std::move(predicates));
  return Unit{};
}

// Appends whole predicates, each after a `,` unless the list is empty or
// ends in one.
void append_predicates(GenericConstraints& constraints, const Vec<TokenStream>& predicates) {
  if (predicates.empty()) return;
  Vec<TokenTree> list = constraints.constraints();
  for (const TokenStream& predicate : predicates) {
    // `T: Copy` followed by `U: X` gets a comma between them, while `T: Copy,` already has one and
    // a second would not parse.
    if (!list.empty() && !list.back().is_punct(',')) list.push_back(Punct(',', Spacing::Alone));
    for (const TokenTree& tree : predicate) list.push_back(TokenTree(tree));
  }
  constraints = GenericConstraints(std::move(list));
}

// Whether a field that a BorrowDecode impl decodes through the trait
// borrows for 'static.
bool borrows_static(const Model& model) {
  // With no parameters to match, the walk serves only to find a `'static` borrow, and it stops at
  // the first field that has one.
  const ItemParams none;
  for (const VariantModel& variant : model.variants) {
    for (const FieldModel& field : variant.fields) {
      if (exempt_from_trait(field.settings, ImplTrait::BorrowDecode)) continue;
      TypeUses uses(none);
      add_type_uses(*field.type, none, uses);
      if (uses.borrows_static) return true;
    }
  }
  return false;
}

}  // namespace

Result<Unit> apply_bounds(const Generics& generics, GenericConstraints& constraints,
                          const Optional<TextSetting>& override_bounds, const LocatedText& type_bound, Str outliving,
                          const FieldBounds& fields) {
  if (override_bounds) return replace_bounds(constraints, *override_bounds);
  for (const Generic* param : generics.iter_generics()) {
    const String& name = param->ident().to_string();
    if (fields.is_exempt(name)) continue;
    WEXEL_TRY(constraints.push_constraint(*param, type_bound));
  }
  if (!fields.associated.empty()) {
    Vec<TokenStream> bounded;
    for (const TokenStream& path : fields.associated) {
      StreamBuilder predicate;
      predicate.extend(path);
      predicate.punct(':');
      WEXEL_TRY(push_located(predicate, type_bound));
      bounded.push_back(predicate.take_stream());
    }
    append_predicates(constraints, bounded);
  }
  // `outliving` is empty for Encode and Decode, which add no lifetime predicates. With `__de` and
  // a parameter `'a` this pushes `'__de: 'a`, so that data borrowed for `'__de` can be held for
  // `'a`.
  if (!outliving.empty()) {
    for (const Generic* lifetime : generics.iter_lifetimes()) {
      WEXEL_TRY(constraints.push_parsed_constraint("'" + String(outliving) + ": '" + lifetime->ident().to_string()));
    }
    if (fields.outlives_static) WEXEL_TRY(constraints.push_parsed_constraint("'" + String(outliving) + ": 'static"));
  }
  append_predicates(constraints, fields.predicates);
  return Unit{};
}

// BorrowDecode falls back straight to `bounds` and never consults `decode_bounds`. The result
// refers into `settings`, which must outlive its use.
const Optional<TextSetting>& bounds_setting(const ContainerAttributes& settings, ImplTrait trait) {
  switch (trait) {
    case ImplTrait::Encode: return pick_bounds(settings.encode_bounds, settings.bounds);
    case ImplTrait::Decode: return pick_bounds(settings.decode_bounds, settings.bounds);
    case ImplTrait::BorrowDecode: return pick_bounds(settings.borrow_decode_bounds, settings.bounds);
  }
  return settings.bounds;
}

Result<Unit> impl_bounds(const Generics* generics, GenericConstraints& constraints, const Model& model, ImplTrait trait,
                         const LocatedText& type_bound) {
  const Optional<TextSetting>& override_bounds = bounds_setting(model.settings, trait);
  // Returning here keeps field_bounds from running, so a setting also avoids any error from
  // reading the fields.
  if (override_bounds) return replace_bounds(constraints, *override_bounds);
  const Str outliving = trait == ImplTrait::BorrowDecode ? Str(model.names.lifetime) : Str();
  if (!generics) {
    // Without a parameter list there is no parameter to bound, and a conversion bypasses the
    // fields, so only an unconverted BorrowDecode impl can need a predicate.
    if (trait != ImplTrait::BorrowDecode || conversion_for(model.settings, trait)) return Unit{};
    if (borrows_static(model)) {
      WEXEL_TRY(constraints.push_parsed_constraint("'" + String(outliving) + ": 'static"));
    }
    return Unit{};
  }
  WEXEL_TRY_ASSIGN(FieldBounds adjusted, field_bounds(*generics, model, trait, type_bound.text()));
  return apply_bounds(*generics, constraints, nullopt, type_bound, outliving, adjusted);
}

}  // namespace wexel

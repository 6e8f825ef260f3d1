#include "src/bounds.h"

#include <utility>

#include "src/order.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

// The names of the type parameters, in order, and their positions sorted by
// name (the first position of a name first).
struct ParamIndex {
  Vec<Str> names;
  Vec<size_t> by_name;

  // The first position of a parameter called `name`, or SIZE_MAX: a binary
  // search for the first entry of `by_name` not before `name`.
  size_t find(Str name) const {
    size_t lo = 0, hi = by_name.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (names[by_name[mid]] < name) lo = mid + 1;
      else hi = mid;
    }
    return lo < by_name.size() && names[by_name[lo]] == name ? by_name[lo] : SIZE_MAX;
  }
};

// Sets `named[p]` for each parameter whose identifier occurs in `trees`, at
// any depth; true when there is one. A field type may nest as deep as the
// input does, so the walk keeps its own stack.
bool mark_mentions(const Vec<TokenTree>& trees, const ParamIndex& params, Vec<bool>& named) {
  bool any = false;
  Vec<const Vec<TokenTree>*> pending{&trees};
  while (!pending.empty()) {
    const Vec<TokenTree>* list = pending.back();
    pending.pop_back();
    for (const TokenTree& tree : *list) {
      if (tree.is_ident()) {
        const size_t found = params.find(tree.as_ident().to_string());
        if (found != SIZE_MAX) {
          named[found] = true;
          any = true;
        }
      } else if (tree.is_group()) {
        pending.push_back(&tree.as_group().stream().trees());
      }
    }
  }
  return any;
}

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
  return Vec<TokenStream>{with_bound_wire(lexed.stream(), wire)};
}

}  // namespace

bool FieldBounds::is_exempt(Str name) const {
  for (const String& exempt_name : exempt) {
    if (exempt_name == name) return true;
  }
  return false;
}

Result<FieldBounds> field_bounds(const Generics& generics, const FieldLists& lists, ImplTrait trait,
                                 const ContainerAttributes& settings, Str type_bound) {
  FieldBounds out;
  const Vec<const Generic*> params = generics.iter_generics();
  if (Optional<Conversion> found = conversion_for(settings, trait)) {
    for (const Generic* param : params) out.exempt.push_back(param->ident().to_string());
    WEXEL_TRY_ASSIGN(TokenStream wire, setting_tokens(*found->type));
    WEXEL_TRY_ASSIGN(out.predicates, conversion_predicates(wire, trait, found->fallible, type_bound));
    return out;
  }
  // Per type parameter: whether a field runs it through the trait, and
  // whether a field leaves it to its settings.
  Vec<bool> through_trait(params.size(), false);
  Vec<bool> by_settings(params.size(), false);
  ParamIndex index;
  for (const Generic* param : params) index.names.push_back(param->ident().to_string());
  index.by_name = sorted_positions(index.names.size(), [&](size_t a, size_t b) { return index.names[a] < index.names[b]; });
  for (const Fields* fields : lists) {
    Vec<IdentOrIndex> names = fields->names();
    for (size_t i = 0; i < names.size(); ++i) {
      WEXEL_TRY_ASSIGN(FieldAttributes field, field_settings(names[i].attributes()));
      const Vec<TokenTree>& type = fields->field(i).type_tokens;
      const bool named = mark_mentions(type, index, exempt_from_trait(field, trait) ? by_settings : through_trait);
      if (trait != ImplTrait::Encode && field.skip && !field.default_fn && named) {
        TokenStream field_type;
        for (const TokenTree& tree : type) field_type.push(tree);
        WEXEL_TRY_ASSIGN(TokenStream needs_default, predicate(std::move(field_type), ": ::core::default::Default"));
        out.predicates.push_back(std::move(needs_default));
      }
    }
  }
  // A parameter that no field names keeps its bound, as before.
  for (size_t p = 0; p < params.size(); ++p) {
    if (by_settings[p] && !through_trait[p]) out.exempt.push_back(params[p]->ident().to_string());
  }
  return out;
}

Result<Unit> apply_bounds(const Generics& generics, GenericConstraints& constraints,
                          const Optional<TextSetting>& override_bounds, const LocatedText& type_bound,
                          bool de_outlives_lifetimes, const FieldBounds& fields) {
  if (override_bounds) {
    constraints.clear();
    Result<Unit> pushed = constraints.push_parsed_constraint(override_bounds->text);
    if (!pushed) {
      Error error = std::move(pushed).error();
      error.set_span(override_bounds->literal.span());
      return unexpected(std::move(error));
    }
    // The predicates are reported at the setting's literal.
    Vec<TokenTree> predicates = constraints.constraints();
    locate_all(predicates, override_bounds->literal.span());
    constraints = GenericConstraints(std::move(predicates));
    return Unit{};
  }
  for (const Generic* param : generics.iter_generics()) {
    const String& name = param->ident().to_string();
    if (fields.is_exempt(name)) continue;
    WEXEL_TRY(constraints.push_constraint(*param, type_bound));
  }
  if (de_outlives_lifetimes) {
    for (const Generic* lifetime : generics.iter_lifetimes()) {
      WEXEL_TRY(constraints.push_parsed_constraint("'__de: '" + lifetime->ident().to_string()));
    }
  }
  if (!fields.predicates.empty()) {
    Vec<TokenTree> list = constraints.constraints();
    for (const TokenStream& predicate : fields.predicates) {
      if (!list.empty() && !list.back().is_punct(',')) list.push_back(Punct(',', Spacing::Alone));
      for (const TokenTree& tree : predicate) list.push_back(TokenTree(tree));
    }
    constraints = GenericConstraints(std::move(list));
  }
  return Unit{};
}

const Optional<TextSetting>& bounds_setting(const ContainerAttributes& settings, ImplTrait trait) {
  switch (trait) {
    case ImplTrait::Encode: return pick_bounds(settings.encode_bounds, settings.bounds);
    case ImplTrait::Decode: return pick_bounds(settings.decode_bounds, settings.bounds);
    case ImplTrait::BorrowDecode: return pick_bounds(settings.borrow_decode_bounds, settings.bounds);
  }
  return settings.bounds;
}

Result<Unit> impl_bounds(const Generics& generics, GenericConstraints& constraints,
                         const ContainerAttributes& settings, const FieldLists& fields, ImplTrait trait,
                         const LocatedText& type_bound) {
  const Optional<TextSetting>& override_bounds = bounds_setting(settings, trait);
  FieldBounds adjusted;
  if (!override_bounds) {
    WEXEL_TRY_ASSIGN(adjusted, field_bounds(generics, fields, trait, settings, type_bound.text()));
  }
  return apply_bounds(generics, constraints, override_bounds, type_bound, trait == ImplTrait::BorrowDecode, adjusted);
}

}  // namespace wexel

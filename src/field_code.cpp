#include "src/field_code.h"

#include "host/string.h"
#include <utility>

#include "src/order.h"
#include "toolkit/src/generate/template_text.h"

namespace wexel {

namespace {

// Lexed setting texts nest at most as deep as the lexer allows.
void respan(TokenStream& stream, Span span) {
  for (TokenTree& tree : stream) {
    tree.set_span(span);
    if (tree.is_group()) respan(tree.as_group().stream(), span);
  }
}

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

// The conversion of the impl of `trait`: the setting and whether it is
// `try_from`; nothing when the impl has none.
Optional<std::pair<const TextSetting*, bool>> conversion(const ContainerAttributes& settings, ImplTrait trait) {
  if (trait == ImplTrait::Encode) {
    if (settings.into) return std::make_pair(&*settings.into, false);
    return nullopt;
  }
  if (settings.from) return std::make_pair(&*settings.from, false);
  if (settings.try_from) return std::make_pair(&*settings.try_from, true);
  return nullopt;
}

// Stands for the conversion type in the templates below, which are lexed
// first and then given the type's own tokens (at its literal's span).
constexpr Str kWire = "__WexelConversionType";

// `stream` with every identifier kWire, at any depth, replaced by `wire`.
TokenStream with_wire(const TokenStream& stream, const TokenStream& wire) {
  TokenStream out;
  for (const TokenTree& tree : stream) {
    if (tree.is_ident(kWire)) {
      out.extend(wire);
    } else if (tree.is_group()) {
      Group group(tree.as_group().delimiter(), with_wire(tree.as_group().stream(), wire));
      group.set_span(tree.span());
      out.push(std::move(group));
    } else {
      out.push(tree);
    }
  }
  return out;
}

// The lexed `text` with the conversion type put in.
Result<TokenStream> lex_with_wire(Str text, const TokenStream& wire) {
  StreamBuilder lexed;
  WEXEL_TRY(lexed.push_parsed(text));
  return with_wire(lexed.stream(), wire);
}

// The predicates a conversion through `wire` needs; `type_bound` is the
// impl's bound for the converted type.
Result<Vec<TokenStream>> conversion_predicates(const TokenStream& wire, ImplTrait trait, bool fallible,
                                               Str type_bound) {
  String text = fill_template("{}: {}, ", {kWire, type_bound});
  if (trait == ImplTrait::Encode) {
    text += fill_template("Self: ::core::clone::Clone + ::core::convert::Into<{}>", {kWire});
  } else if (!fallible) {
    text += fill_template("Self: ::core::convert::From<{}>", {kWire});
  } else {
    text += fill_template(
        "Self: ::core::convert::TryFrom<{0}>, <Self as ::core::convert::TryFrom<{0}>>::Error: ::core::fmt::Display",
        {kWire});
  }
  WEXEL_TRY_ASSIGN(TokenStream predicates, lex_with_wire(text, wire));
  return Vec<TokenStream>{std::move(predicates)};
}

}  // namespace

Result<TokenStream> setting_tokens(const TextSetting& setting) {
  StreamBuilder out;
  Result<Unit> lexed = out.push_parsed(setting.text);
  if (!lexed) {
    Error error = std::move(lexed).error();
    error.set_span(setting.literal.span());
    return unexpected(std::move(error));
  }
  TokenStream tokens = out.take_stream();
  respan(tokens, setting.literal.span());
  return tokens;
}

void push_field_label(const IdentOrIndex& field, StreamBuilder& out) {
  if (field.is_ident()) out.ident(field.unwrap_ident());
  else out.lit_usize(field.index());
}

Result<Unit> write_encode_call(const TextSetting& function, TokenStream value, StreamBuilder& body) {
  WEXEL_TRY_ASSIGN(TokenStream path, setting_tokens(function));
  body.extend(std::move(path));
  WEXEL_TRY(body.group(Delimiter::Parenthesis, [&](StreamBuilder& args) -> Result<Unit> {
    args.extend(std::move(value));
    args.punct(',');
    args.ident_str("encoder");
    return Unit{};
  }));
  body.punct('?').punct(';');
  return Unit{};
}

Result<bool> write_decode_override(const IdentOrIndex& field, const FieldAttributes& settings, bool borrow,
                                   StreamBuilder& initializers) {
  Optional<TextSetting> function;
  if (settings.skip) function = settings.default_fn;
  else if (!(function = settings.decode_function(borrow))) return false;

  push_field_label(field, initializers);
  initializers.punct(':');
  if (!function) {
    WEXEL_TRY(initializers.push_parsed("::core::default::Default::default()"));
  } else {
    WEXEL_TRY_ASSIGN(TokenStream path, setting_tokens(*function));
    initializers.extend(std::move(path));
    WEXEL_TRY(initializers.group(Delimiter::Parenthesis, [&](StreamBuilder& args) -> Result<Unit> {
      if (!settings.skip) args.ident_str("decoder");
      return Unit{};
    }));
    if (!settings.skip) initializers.punct('?');
  }
  initializers.punct(',');
  return true;
}

Result<bool> write_conversion_body(const ContainerAttributes& settings, ImplTrait trait, StreamBuilder& body) {
  Optional<std::pair<const TextSetting*, bool>> found = conversion(settings, trait);
  if (!found) return false;
  const bool fallible = found->second;
  const String& crate_path = settings.crate_;
  WEXEL_TRY_ASSIGN(TokenStream wire, setting_tokens(*found->first));
  String text;
  if (trait == ImplTrait::Encode) {
    text = fill_template(
        "{}::Encode::encode(&::core::convert::Into::<{}>::into(::core::clone::Clone::clone(self)), encoder)",
        {crate_path, kWire});
  } else {
    const String decoded =
        trait == ImplTrait::Decode
            ? fill_template("<{} as {}::Decode<__D::Context>>::decode(decoder)?", {kWire, crate_path})
            : fill_template("<{} as {}::BorrowDecode<'__de, __D::Context>>::borrow_decode(decoder)?",
                            {kWire, crate_path});
    text = fallible ? fill_template("::core::result::Result::map_err(<Self as ::core::convert::TryFrom<{}>>::try_from("
                                    "{}), {}::error::DecodeError::conversion::<Self, _>)",
                                    {kWire, decoded, crate_path})
                    : fill_template("::core::result::Result::Ok(<Self as ::core::convert::From<{}>>::from({}))",
                                    {kWire, decoded});
  }
  WEXEL_TRY_ASSIGN(TokenStream tokens, lex_with_wire(text, wire));
  body.extend(std::move(tokens));
  return true;
}

Result<Unit> check_field_settings(const FieldLists& lists) {
  for (const Fields* fields : lists) {
    for (const IdentOrIndex& field : fields->names()) WEXEL_TRY(field_settings(field.attributes()));
  }
  return Unit{};
}

Result<FieldBounds> field_bounds(const Generics& generics, const FieldLists& lists, ImplTrait trait,
                                 const ContainerAttributes& settings, Str type_bound) {
  FieldBounds out;
  const Vec<const Generic*> params = generics.iter_generics();
  if (Optional<std::pair<const TextSetting*, bool>> found = conversion(settings, trait)) {
    for (const Generic* param : params) out.exempt.push_back(param->ident().to_string());
    WEXEL_TRY_ASSIGN(TokenStream wire, setting_tokens(*found->first));
    WEXEL_TRY_ASSIGN(out.predicates, conversion_predicates(wire, trait, found->second, type_bound));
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

}  // namespace wexel

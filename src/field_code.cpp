#include "src/field_code.h"

#include "base/string.h"
#include <utility>

#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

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

}  // namespace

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
  Optional<Conversion> found = conversion_for(settings, trait);
  if (!found) return false;
  const bool fallible = found->fallible;
  const String& crate_path = settings.crate_;
  WEXEL_TRY_ASSIGN(TokenStream wire, setting_tokens(*found->type));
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

}  // namespace wexel

/*
 * Builds token pieces for the generated impls: single tokens, field labels, calls to functions
 * named by settings, and whole bodies for converted types. The helpers append to a caller's
 * StreamBuilder and give the tokens they make a span in the input, so that compiler errors point
 * there. Conversion bodies are filled in as text with a placeholder, lexed, and only then given
 * the real type's tokens. Failures come back as Result values.
 */
#include "src/field_code.h"

#include <utility>
#include "base/string.h"

#include "toolkit/src/stream/located_template.h"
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
      // A rebuilt group does not inherit the span of the one it replaces, so it is copied over.
      group.set_span(tree.span());
      out.push(std::move(group));
    } else {
      out.push(tree);
    }
  }
  return out;
}

}  // namespace

void push_ident_at(StreamBuilder& out, Str name, Span at) {
  Ident ident(name, Span::call_site());
  ident.set_span(Span::located_at_call_site(at));
  out.push(std::move(ident));
}

// The caller chooses `spacing`: the first colon of `::` has to be joint for the pair to read as
// one operator.
void push_punct_at(StreamBuilder& out, char ch, Spacing spacing, Span at) {
  Punct punct(ch, spacing);
  punct.set_span(Span::located_at_call_site(at));
  out.push(punct);
}

void push_field_label(const IdentOrIndex& field, StreamBuilder& out) {
  if (field.is_ident()) {
    out.ident(field.unwrap_ident());
    return;
  }
  // Unsuffixed because Rust rejects a suffix here: `Self { 0: x }` is valid, `Self { 0usize: x }`
  // is not.
  Literal label = Literal::usize_unsuffixed(field.index());
  label.set_span(Span::located_at_call_site(field.span()));
  out.push(std::move(label));
}

Result<Unit> push_setting_call(const TextSetting& function, StreamBuilder& out,
                               FunctionRef<Result<Unit>(StreamBuilder&)> args) {
  WEXEL_TRY_ASSIGN(TokenStream path, setting_tokens(function));
  out.extend(std::move(path));
  StreamBuilder inner;
  // The path is already in `out` by now, so if `args` fails, `out` holds a path without its call
  // and should be discarded.
  WEXEL_TRY(args(inner));
  Group call(Delimiter::Parenthesis, inner.take_stream());
  call.set_span(function.literal.span());
  out.push(std::move(call));
  return Unit{};
}

Result<bool> write_conversion_body(const Model& model, ImplTrait trait, StreamBuilder& body) {
  Optional<Conversion> found = conversion_for(model.settings, trait);
  // On false, and on the error returns below, `body` is left untouched.
  if (!found) return false;
  const String& crate_path = model.settings.crate_;
  WEXEL_TRY_ASSIGN(TokenStream wire, setting_tokens(*found->type));
  String text;
  if (trait == ImplTrait::Encode) {
    // `into` consumes its value while the generated method only has `&self`, hence the clone.
    text = fill_template(
        "{}::Encode::encode(&::core::convert::Into::<{}>::into(::core::clone::Clone::clone(self)), encoder)",
        {crate_path, kWire});
  } else {
    const String decoded = trait == ImplTrait::Decode
                               ? fill_template("<{} as {}::Decode<{}::Context>>::decode(decoder)?",
                                               {kWire, crate_path, model.names.decoder})
                               : fill_template("<{} as {}::BorrowDecode<'{}, {}::Context>>::borrow_decode(decoder)?",
                                               {kWire, crate_path, model.names.lifetime, model.names.decoder});
    // With `try_from = "u8"`, `decoded` becomes `<u8 as ...>::decode(decoder)?`. Its `?` returns a
    // decoding error unchanged, so `map_err` sees only failures of the conversion itself.
    text = found->fallible ? fill_template(
                                 "::core::result::Result::map_err(<Self as ::core::convert::TryFrom<{}>>::try_from("
                                 "{}), {}::error::DecodeError::conversion::<Self, _>)",
                                 {kWire, decoded, crate_path})
                           : fill_template("::core::result::Result::Ok(<Self as ::core::convert::From<{}>>::from({}))",
                                           {kWire, decoded});
  }
  // Every token at the setting's literal, so that what the conversion asks
  // of the types (Clone, From, a Display error) is reported there.
  StreamBuilder lexed;
  WEXEL_TRY(push_located(lexed, LocatedText(std::move(text), {}, found->type->literal.span())));
  body.extend(with_wire(lexed.stream(), wire));
  return true;
}

}  // namespace wexel

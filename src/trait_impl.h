// The impl header and method signature that the struct and the enum
// derivation of one trait share. A derivation supplies only the method body.
#pragma once

#include <cstdint>
#include "base/string.h"
#include <utility>

#include "src/attribute.h"
#include "src/bounds.h"
#include "src/field_code.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/fn_builder.h"
#include "base/function_ref.h"
#include "toolkit/src/generate/generator.h"
#include "toolkit/src/generate/impl_for.h"
#include "toolkit/src/stream/located_template.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

// The two decoding traits, whose impls differ only in the texts below and in
// the lifetime '__de of BorrowDecode.
enum class DecodeTrait : uint8_t { Decode, BorrowDecode };

// The library path as a template value, located at its `crate` literal.
inline TemplateValue crate_value(const ContainerAttributes& settings) {
  return TemplateValue(settings.crate_, settings.crate_span);
}

// The context type (`context`, the text of settings.context_type()) as a
// template value, located at its `decode_context` literal when it is one.
inline TemplateValue context_value(const ContainerAttributes& settings, Str context) {
  return settings.decode_context ? TemplateValue(context, settings.decode_context->literal.span())
                                 : TemplateValue(context);
}

// Opens the impl of `trait_text` with the attributes every generated impl
// carries, as the built-in derives write them: the impl counts as derived,
// and using a deprecated field or variant (or any field of a deprecated
// type or variant) inside it does not warn.
inline ImplFor open_derived_impl(Generator& generator, LocatedText trait_text) {
  ImplFor impl = generator.open_impl(std::move(trait_text));
  impl.with_attributes({"automatically_derived", "allow(deprecated)"});
  return impl;
}

// Appends the Encode impl of the generator's type:
//   #[automatically_derived] #[allow(deprecated)]
//   impl<..> {crate}::Encode for Type<..> where .. {
//     fn encode<__E: {crate}::enc::Encoder>(&self, encoder: &mut __E)
//         -> ::core::result::Result<(), {crate}::error::EncodeError> { body }
//   }
// The predicates are `encode_bounds`, else `bounds`, else those the fields
// ask for (`impl_bounds`): `P: {crate}::Encode` for each type parameter
// they encode, and for each associated type of one. The
// tokens of the library path are located at its `crate` literal. `fill`
// writes the body; its error, or a bound or signature error, is returned.
inline Result<Unit> generate_encode_impl(Generator& generator, const ContainerAttributes& settings,
                                         const FieldLists& fields, FunctionRef<Result<Unit>(StreamBuilder&)> fill) {
  const TemplateValue crate_path = crate_value(settings);
  ImplFor impl = open_derived_impl(generator, fill_located("{}::Encode", {crate_path}));
  WEXEL_TRY(impl.modify_constraints([&](const Generics* generics, GenericConstraints& constraints) {
    return impl_bounds(generics, constraints, settings, fields, ImplTrait::Encode,
                       fill_located("{}::Encode", {crate_path}));
  }));
  return impl.open_fn("encode")
      .with_generic_deps("__E", {fill_located("{}::enc::Encoder", {crate_path})})
      .set_self_arg(FnSelfArg::RefSelf)
      .with_arg("encoder", "&mut __E")
      .set_return_type(fill_located("::core::result::Result<(), {}::error::EncodeError>", {crate_path}))
      .body(fill);
}

// Appends the Decode or BorrowDecode impl of the generator's type, with the
// context type C (`decode_context`, else the impl's own parameter __Context):
//   #[automatically_derived] #[allow(deprecated)]
//   impl<.., __Context> {crate}::Decode<C> for Type<..> where .. {
//     fn decode<__D: {crate}::de::Decoder<Context = C>>(decoder: &mut __D)
//         -> ::core::result::Result<Self, {crate}::error::DecodeError> { body }
//   }
// and for BorrowDecode the lifetime '__de first in both parameter lists, the
// trait {crate}::BorrowDecode, the method borrow_decode and the bound
// {crate}::de::BorrowDecoder<'__de, Context = C>. The predicates are the
// trait's own setting, else `bounds`, else those the fields ask for
// (`impl_bounds`): one per type parameter and associated type they decode
// (`{crate}::Decode<C>`, or `{crate}::de::BorrowDecode<'__de, C>` followed by
// `'__de: 'a` for each lifetime parameter 'a and `'__de: 'static` for a
// `'static` borrow). The
// tokens of the library path and of a `decode_context` type are located at
// their literals. `fill` writes the body.
inline Result<Unit> generate_decode_impl(Generator& generator, const ContainerAttributes& settings,
                                         const FieldLists& fields, DecodeTrait trait,
                                         FunctionRef<Result<Unit>(StreamBuilder&)> fill) {
  const bool borrow = trait == DecodeTrait::BorrowDecode;
  const String context_text = settings.context_type();
  const TemplateValue crate_path = crate_value(settings);
  const TemplateValue context = context_value(settings, context_text);

  ImplFor impl = open_derived_impl(generator, fill_located(borrow ? "{}::BorrowDecode" : "{}::Decode", {crate_path}));
  if (borrow) impl.with_lifetimes({"__de"});
  if (!settings.decode_context) impl.with_impl_generics({"__Context"});
  impl.with_trait_generics({fill_located("{}", {context})});
  WEXEL_TRY(impl.modify_constraints([&](const Generics* generics, GenericConstraints& constraints) {
    return impl_bounds(generics, constraints, settings, fields, borrow ? ImplTrait::BorrowDecode : ImplTrait::Decode,
                       fill_located(borrow ? "{}::de::BorrowDecode<'__de, {}>" : "{}::Decode<{}>", {crate_path, context}));
  }));
  return impl.open_fn(borrow ? "borrow_decode" : "decode")
      .with_generic_deps("__D", {fill_located(borrow ? "{}::de::BorrowDecoder<'__de, Context = {}>"
                                                     : "{}::de::Decoder<Context = {}>",
                                              {crate_path, context})})
      .with_arg("decoder", "&mut __D")
      .set_return_type(fill_located("::core::result::Result<Self, {}::error::DecodeError>", {crate_path}))
      .body(fill);
}

}  // namespace wexel

// The impl header and method signature that every derivation of one trait
// shares, from the model. A derivation supplies only the method body.
#pragma once

#include <cstdint>
#include <utility>
#include "base/string.h"

#include "base/function_ref.h"
#include "src/attribute.h"
#include "src/bounds.h"
#include "src/model.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/fn_builder.h"
#include "toolkit/src/generate/generator.h"
#include "toolkit/src/generate/impl_for.h"
#include "toolkit/src/stream/located_template.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

// The library path as a template value, located at its `crate` literal.
inline TemplateValue crate_value(const Model& model) {
  return TemplateValue(model.settings.crate_, model.settings.crate_span);
}

// The context type as a template value, located at its `decode_context`
// literal when it is one.
inline TemplateValue context_value(const Model& model) {
  const ContainerAttributes& settings = model.settings;
  return settings.decode_context ? TemplateValue(model.context_type(), settings.decode_context->literal.span())
                                 : TemplateValue(model.context_type());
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
// with the model's name for __E. The predicates are `encode_bounds`, else
// `bounds`, else those the fields ask for (`impl_bounds`): `P: {crate}::Encode`
// for each type parameter they encode, and for each associated type of
// one. The tokens of the library path are located at its
// `crate` literal. `fill` writes the body.
inline Result<Unit> generate_encode_impl(Generator& generator, const Model& model,
                                         FunctionRef<Result<Unit>(StreamBuilder&)> fill) {
  const TemplateValue crate_path = crate_value(model);
  ImplFor impl = open_derived_impl(generator, fill_located("{}::Encode", {crate_path}));
  WEXEL_TRY(impl.modify_constraints([&](const Generics* generics, GenericConstraints& constraints) {
    return impl_bounds(generics, constraints, model, ImplTrait::Encode, fill_located("{}::Encode", {crate_path}));
  }));
  return impl.open_fn("encode")
      .with_generic_deps(model.names.encoder, {fill_located("{}::enc::Encoder", {crate_path})})
      .set_self_arg(FnSelfArg::RefSelf)
      .with_arg("encoder", "&mut " + model.names.encoder)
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
// {crate}::de::BorrowDecoder<'__de, Context = C>; __Context, __D and '__de
// are the model's names. The predicates are the trait's own setting, else
// `bounds`, else those the fields ask for (`impl_bounds`): one per type
// parameter and associated type they decode (`{crate}::Decode<C>`, or
// `{crate}::de::BorrowDecode<'__de, C>` followed by `'__de: 'a` for each
// lifetime parameter 'a and `'__de: 'static` for a `'static` borrow). The tokens of the library path and
// of a `decode_context` type are located at their literals. `fill` writes
// the body.
inline Result<Unit> generate_decode_impl(Generator& generator, const Model& model, bool borrow,
                                         FunctionRef<Result<Unit>(StreamBuilder&)> fill) {
  const GeneratedNames& names = model.names;
  const TemplateValue crate_path = crate_value(model);
  const TemplateValue context = context_value(model);
  const TemplateValue lifetime(names.lifetime);

  ImplFor impl = open_derived_impl(generator, fill_located(borrow ? "{}::BorrowDecode" : "{}::Decode", {crate_path}));
  if (borrow) impl.with_lifetimes({names.lifetime});
  if (!model.settings.decode_context) impl.with_impl_generics({names.context});
  impl.with_trait_generics({fill_located("{}", {context})});
  WEXEL_TRY(impl.modify_constraints([&](const Generics* generics, GenericConstraints& constraints) {
    return impl_bounds(
        generics, constraints, model, borrow ? ImplTrait::BorrowDecode : ImplTrait::Decode,
        fill_located(borrow ? "{}::de::BorrowDecode<'{}, {}>" : "{}::Decode<{2}>", {crate_path, lifetime, context}));
  }));
  return impl.open_fn(borrow ? "borrow_decode" : "decode")
      .with_generic_deps(names.decoder, {fill_located(borrow ? "{}::de::BorrowDecoder<'{}, Context = {}>"
                                                             : "{}::de::Decoder<Context = {2}>",
                                                      {crate_path, lifetime, context})})
      .with_arg("decoder", "&mut " + names.decoder)
      .set_return_type(fill_located("::core::result::Result<Self, {}::error::DecodeError>", {crate_path}))
      .body(fill);
}

}  // namespace wexel

#include "src/derive_struct.h"

#include <string>
#include <string_view>

#include "toolkit/src/generate/fn_builder.h"
#include "toolkit/src/generate/impl_for.h"
#include "toolkit/src/generate/template_text.h"

namespace wexel {

namespace {

// What differs between the Decode and the BorrowDecode impl of a struct.
struct DecodeFlavor {
  const char* trait_template;           // library path
  bool borrow;                          // adds the lifetime '__de
  const char* type_bound_template;      // library path, context type
  const char* function;
  const char* decoder_bound_template;   // library path, context type
  const char* initializer_template;     // accessor, library path, context type
  const char* serde_initializer_template;  // accessor, library path, context type
};

constexpr DecodeFlavor kDecode{
    "{}::Decode",
    false,
    "{}::Decode<{}>",
    "decode",
    "{}::de::Decoder<Context = {}>",
    "{}: {}::Decode::decode(decoder)?,",
    "{}: (<{}::serde::Compat<_> as {1}::Decode::<{}>>::decode(decoder)?).0,",
};

constexpr DecodeFlavor kBorrowDecode{
    "{}::BorrowDecode",
    true,
    "{}::de::BorrowDecode<'__de, {}>",
    "borrow_decode",
    "{}::de::BorrowDecoder<'__de, Context = {}>",
    "{}: {}::BorrowDecode::<'_, {}>::borrow_decode(decoder)?,",
    "{}: (<{}::serde::BorrowCompat<_> as {1}::BorrowDecode::<'_, {}>>::borrow_decode(decoder)?).0,",
};

Result<Unit> generate_decode_impl(const DeriveStruct& input, Generator& generator, const DecodeFlavor& flavor) {
  const ContainerAttributes& settings = input.attributes;
  const std::string& crate_path = settings.crate_;
  const std::string context = settings.context_type();
  const std::optional<TextSetting>& override_bounds =
      pick_bounds(flavor.borrow ? settings.borrow_decode_bounds : settings.decode_bounds, settings.bounds);

  ImplFor impl = generator.open_impl(fill_template(flavor.trait_template, {crate_path}));
  if (flavor.borrow) impl.with_lifetimes({"__de"});
  if (!settings.decode_context) impl.with_impl_generics({"__Context"});
  impl.with_trait_generics({context});
  WEXEL_TRY(impl.modify_generic_constraints([&](const Generics& generics, GenericConstraints& constraints) {
    return apply_bounds(generics, constraints, override_bounds,
                        fill_template(flavor.type_bound_template, {crate_path, context}), flavor.borrow);
  }));
  return impl.open_fn(flavor.function)
      .with_generic_deps("__D", {fill_template(flavor.decoder_bound_template, {crate_path, context})})
      .with_arg("decoder", "&mut __D")
      .set_return_type(fill_template("core::result::Result<Self, {}::error::DecodeError>", {crate_path}))
      .body([&](StreamBuilder& body) -> Result<Unit> {
        WEXEL_TRY(body.push_parsed("core::result::Result::Ok"));
        return body.group(Delimiter::Parenthesis, [&](StreamBuilder& value) -> Result<Unit> {
          value.ident_str("Self");
          return value.group(Delimiter::Brace, [&](StreamBuilder& initializers) -> Result<Unit> {
            if (!input.fields) return Unit{};
            for (const IdentOrIndex& field : input.fields->names()) {
              WEXEL_TRY_ASSIGN(FieldAttributes field_attributes, field_settings(field.attributes()));
              const char* initializer =
                  field_attributes.with_serde ? flavor.serde_initializer_template : flavor.initializer_template;
              WEXEL_TRY(initializers.push_parsed(fill_template(initializer, {field.to_string(), crate_path, context})));
            }
            return Unit{};
          });
        });
      });
}

}  // namespace

Result<Unit> DeriveStruct::generate_encode(Generator& generator) const {
  const std::string& crate_path = attributes.crate_;
  const std::optional<TextSetting>& override_bounds = pick_bounds(attributes.encode_bounds, attributes.bounds);

  ImplFor impl = generator.open_impl(fill_template("{}::Encode", {crate_path}));
  WEXEL_TRY(impl.modify_generic_constraints([&](const Generics& generics, GenericConstraints& constraints) {
    return apply_bounds(generics, constraints, override_bounds, fill_template("{}::Encode", {crate_path}), false);
  }));
  return impl.open_fn("encode")
      .with_generic_deps("__E", {fill_template("{}::enc::Encoder", {crate_path})})
      .set_self_arg(FnSelfArg::RefSelf)
      .with_arg("encoder", "&mut __E")
      .set_return_type(fill_template("core::result::Result<(), {}::error::EncodeError>", {crate_path}))
      .body([&](StreamBuilder& body) -> Result<Unit> {
        if (fields) {
          for (const IdentOrIndex& field : fields->names()) {
            WEXEL_TRY_ASSIGN(FieldAttributes field_attributes, field_settings(field.attributes()));
            std::string accessor = field.to_string();
            std::string statement =
                field_attributes.with_serde
                    ? fill_template("{}::Encode::encode(&{0}::serde::Compat(&self.{}), encoder)?;",
                                    {crate_path, accessor})
                    : fill_template("{}::Encode::encode(&self.{}, encoder)?;", {crate_path, accessor});
            WEXEL_TRY(body.push_parsed(statement));
          }
        }
        return body.push_parsed("core::result::Result::Ok(())");
      });
}

Result<Unit> DeriveStruct::generate_decode(Generator& generator) const {
  // The Decode impl is released (written) before the BorrowDecode impl starts.
  WEXEL_TRY(generate_decode_impl(*this, generator, kDecode));
  return generate_borrow_decode(generator);
}

Result<Unit> DeriveStruct::generate_borrow_decode(Generator& generator) const {
  return generate_decode_impl(*this, generator, kBorrowDecode);
}

}  // namespace wexel

// The derive pipeline: parse the definition, read the container settings,
// run the struct or enum derivation, export, finish. Any error replaces the
// whole output with its compile_error! tokens.
#include "src/lib.h"

#include <utility>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "src/attribute.h"
#include "src/derive.h"
#include "src/model.h"
#include "tokens/lexer.h"
#include "toolkit/src/generate/parsed_parts.h"
#include "toolkit/src/parse/parse.h"

namespace wexel {

namespace {

// Generated code repeats the library path and the context type for every
// field, variant and type parameter: a long path on a long body would make
// an output of their product's size. Beyond this many repeated tokens a
// derive fails instead.
constexpr size_t kMaxRepeatedTokens = 2000000;

// The trees of `stream` at every depth. Lexed texts nest at most as deep
// as the lexer allows, so the recursion is bounded.
size_t tree_count(const TokenStream& stream) {
  size_t count = stream.size();
  for (const TokenTree& tree : stream) {
    if (tree.is_group()) count += tree_count(tree.as_group().stream());
  }
  return count;
}

// The tokens of `text` at every depth; 0 when it does not lex, which the
// derivation reports at its first use.
size_t token_count(Str text) {
  auto lexed = lex(text);
  return lexed ? tree_count(*lexed) : 0;
}

Result<Unit> check_repetition(DeriveKind derive, const ParsedParts& parts, const ContainerAttributes& settings) {
  size_t uses = 1;
  if (const Optional<Generics>& generics = parts.generator.generics()) uses += generics->params().size();
  if (parts.body.is_enum()) {
    for (const EnumVariant& variant : parts.body.as_enum().variants)
      uses += 1 + (variant.fields ? variant.fields->len() : 0);
  } else if (const Optional<Fields>& fields = parts.body.as_struct().fields) {
    uses += fields->len();
  }
  size_t per_use = token_count(settings.crate_);
  if (settings.decode_context && derive != DeriveKind::Encode) per_use += token_count(settings.decode_context->text);
  if (per_use > 0 && uses > kMaxRepeatedTokens / per_use) {
    return unexpected(Error::custom(
        "Generated code too large: the library path and the context type, repeated for each field, variant and "
        "type parameter, would exceed " +
            to_decimal(kMaxRepeatedTokens) + " tokens",
        nullopt));
  }
  return Unit{};
}

Result<Unit> run_derivation(const Model& model, DeriveKind derive, Generator& generator) {
  switch (derive) {
    case DeriveKind::Encode: return generate_encode(model, generator);
    case DeriveKind::Decode: return generate_decode(model, generator);
    case DeriveKind::BorrowDecode: return generate_borrow_decode(model, generator);
  }
  return Unit{};
}

}  // namespace

const char* derive_trait_name(DeriveKind kind) {
  switch (kind) {
    case DeriveKind::Encode: return "Encode";
    case DeriveKind::Decode: return "Decode";
    case DeriveKind::BorrowDecode: return "BorrowDecode";
  }
  return "Encode";
}

Result<TokenStream> run_derive(DeriveKind derive, TokenStream input) {
  WEXEL_TRY_ASSIGN(Parse parse, Parse::new_(std::move(input)));
  ParsedParts parts = into_generator(std::move(parse));
  // Every setting is read and checked before any code is generated.
  WEXEL_TRY_ASSIGN(Model model, build_model(derive, parts.attributes, parts.body, parts.generator.generics()));
  WEXEL_TRY(check_repetition(derive, parts, model.settings));
  Result<Unit> generated = run_derivation(model, derive, parts.generator);
  if (!generated) {
    // Only the error is returned: what was generated before it is dropped,
    // without the warning of a generator left unfinished.
    (void)parts.generator.finish();
    return unexpected(std::move(generated).error());
  }
  // A debugging aid only: whether a file was written does not matter.
  (void)parts.generator.export_to_file("wexel", derive_trait_name(derive));
  return parts.generator.finish();
}

namespace {

TokenStream derive(TokenStream input, DeriveKind which) {
  Result<TokenStream> out = run_derive(which, std::move(input));
  if (!out) return out.error().into_token_stream();
  return std::move(out).value();
}

}  // namespace

TokenStream derive_encode(TokenStream input) { return derive(std::move(input), DeriveKind::Encode); }
TokenStream derive_decode(TokenStream input) { return derive(std::move(input), DeriveKind::Decode); }
TokenStream derive_borrow_decode(TokenStream input) { return derive(std::move(input), DeriveKind::BorrowDecode); }

}  // namespace wexel

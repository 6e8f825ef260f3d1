// The derive pipeline: parse the definition, read the container settings,
// run the struct or enum derivation, export, finish. Any error replaces the
// whole output with its compile_error! tokens.
#include "src/lib.h"

#include "base/optional.h"
#include "base/string.h"
#include <utility>
#include "base/vec.h"

#include "tokens/lexer.h"
#include "src/attribute.h"
#include "src/derive_enum.h"
#include "src/derive_struct.h"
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
    for (const EnumVariant& variant : parts.body.as_enum().variants) uses += 1 + (variant.fields ? variant.fields->len() : 0);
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

template <class Derivation>
Result<Unit> run_derivation(const Derivation& derivation, DeriveKind derive, Generator& generator) {
  switch (derive) {
    case DeriveKind::Encode: return derivation.generate_encode(generator);
    case DeriveKind::Decode: return derivation.generate_decode(generator);
    case DeriveKind::BorrowDecode: return derivation.generate_borrow_decode(generator);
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
  // The first `wexel` attribute decides; without one, the defaults apply.
  WEXEL_TRY_ASSIGN(ContainerAttributes settings, container_settings(parts.attributes));
  WEXEL_TRY(check_repetition(derive, parts, settings));
  if (parts.body.is_enum()) {
    DeriveEnum derivation(std::move(parts.body.as_enum().variants), std::move(settings));
    WEXEL_TRY(run_derivation(derivation, derive, parts.generator));
  } else {
    DeriveStruct derivation{std::move(parts.body.as_struct().fields), std::move(settings),
                            has_packed_repr(parts.attributes)};
    WEXEL_TRY(run_derivation(derivation, derive, parts.generator));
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

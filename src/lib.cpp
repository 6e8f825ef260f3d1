// The derive pipeline: parse the definition, read the container settings,
// run the struct or enum derivation, export, finish. Any error replaces the
// whole output with its compile_error! tokens.
#include "src/lib.h"

#include <utility>

#include "src/attribute.h"
#include "src/derive_enum.h"
#include "src/derive_struct.h"
#include "toolkit/src/parse/parse.h"

namespace wexel {

namespace {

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
  ParsedParts parts = std::move(parse).into_generator();
  // The first `wexel` attribute decides; without one, the defaults apply.
  WEXEL_TRY_ASSIGN(ContainerAttributes settings, container_settings(parts.attributes));
  if (parts.body.is_enum()) {
    DeriveEnum derivation(std::move(parts.body.as_enum().variants), std::move(settings));
    WEXEL_TRY(run_derivation(derivation, derive, parts.generator));
  } else {
    DeriveStruct derivation{std::move(parts.body.as_struct().fields), std::move(settings)};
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

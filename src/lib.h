// The three derive entry points: the derive input in, the generated impl
// blocks (or a compile_error! invocation) out.
#pragma once

#include <cstdint>

#include "src/model.h"
#include "tokens/token.h"
#include "toolkit/src/error/error.h"

namespace wexel {

TokenStream derive_encode(TokenStream input);
TokenStream derive_decode(TokenStream input);
TokenStream derive_borrow_decode(TokenStream input);

// The trait name of a derive: "Encode", "Decode" or "BorrowDecode".
const char* derive_trait_name(DeriveKind kind);

// The pipeline behind the entry points, with the error itself instead of its
// compile_error! tokens (for tools that report errors their own way).
Result<TokenStream> run_derive(DeriveKind kind, TokenStream input);

}  // namespace wexel

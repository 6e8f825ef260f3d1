// Placeholder, replaced by the real lexer.
#include "host/lexer.h"

namespace wexel {

Expected<TokenStream, LexError> lex(std::string_view) { return unexpected(LexError{"lexer not built yet", 1, 1}); }
Expected<TokenStream, LexError> lex(std::string_view, SourceMap&, uint32_t) { return unexpected(LexError{"lexer not built yet", 1, 1}); }

}  // namespace wexel

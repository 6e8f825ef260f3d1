// Placeholder, replaced by the real renderer.
#include "host/render.h"

namespace wexel {

std::string to_source(const TokenStream&) { return {}; }
const char* debug_name(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "Parenthesis";
    case Delimiter::Brace: return "Brace";
    case Delimiter::Bracket: return "Bracket";
    case Delimiter::None: return "None";
  }
  return "None";
}
std::string debug_string(const TokenTree&) { return {}; }
std::string debug_string(const TokenStream&) { return {}; }
std::string debug_string(const LexError& e) { return e.message; }

}  // namespace wexel

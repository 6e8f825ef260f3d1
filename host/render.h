// Token trees back to text: source text that lexes to the same trees, and
// the debug renderings quoted inside error messages.
#pragma once

#include <string>
#include <string_view>

#include "host/lexer.h"
#include "host/token.h"

namespace wexel {

// Source text of the stream; lexing it gives back the same trees (kinds,
// texts, spacing, delimiters). Invisible groups have no text form and render
// as their contents.
std::string to_source(const TokenStream& stream);

// Whether source text that starts with these trees (null where there is
// none) is read as a shebang line, which the lexer (the compiler's too)
// drops: a `#` joint to a `!`, not followed by a `[` group. Writers of text
// put a space first then.
bool starts_as_shebang(const TokenTree* first, const TokenTree* second, const TokenTree* third);

// "Parenthesis", "Brace", "Bracket" or "None".
const char* debug_name(Delimiter delimiter);

// Readable rendering of a tree for error messages: its kind, text, spacing
// or delimiter, without span internals.
std::string debug_string(const TokenTree& tree);
std::string debug_string(const TokenStream& stream);

// Escapes `text` as the inside of a double-quoted string: double quotes,
// backslashes and control characters get backslash escapes.
std::string escape_debug(std::string_view text);

// Rendering of a lex error for error messages.
std::string debug_string(const LexError& error);

}  // namespace wexel

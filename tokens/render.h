// Token trees back to text: source text that lexes to the same trees, and
// the debug renderings quoted inside error messages.
#pragma once

#include "base/string.h"

#include "tokens/lexer.h"
#include "tokens/token.h"

namespace wexel {

// Source text of the stream; lexing it gives back the same trees (kinds,
// texts, spacing, delimiters). Invisible groups have no text form and render
// as their contents.
String to_source(const TokenStream& stream);

// Whether source text that starts with these trees (null where there is
// none) is read as a shebang line, which the lexer (the compiler's too)
// drops: a `#` joint to a `!`, not followed by a `[` group. Writers of text
// put a space first then.
bool starts_as_shebang(const TokenTree* first, const TokenTree* second, const TokenTree* third);

// "Parenthesis", "Brace", "Bracket" or "None".
const char* debug_name(Delimiter delimiter);

// Readable rendering of a tree for error messages: its kind, text, spacing
// or delimiter, without span internals.
String debug_string(const TokenTree& tree);
String debug_string(const TokenStream& stream);

// Escapes `text` as the inside of a double-quoted string: double quotes,
// backslashes and control characters get backslash escapes.
String escape_debug(Str text);

// Rendering of a lex error for error messages.
String debug_string(const LexError& error);

}  // namespace wexel

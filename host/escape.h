// Escaping of text into the inside of a double-quoted Rust string.
#pragma once

#include <string>
#include <string_view>

namespace wexel {

// Appends `text` with backslash escapes for double quotes, backslashes and
// control characters (\n, \r, \t, \0, else \u{..}); other bytes unchanged.
void append_escaped(std::string& out, std::string_view text);

}  // namespace wexel

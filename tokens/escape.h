// Escaping of text into the inside of a double-quoted Rust string.
#pragma once

#include "base/string.h"

namespace wexel {

// Appends `c` as a Rust Unicode escape: `\u{` and its lowercase hex digits,
// without leading zeros, and `}`.
inline void append_unicode_escape(String& out, char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = kHex[c & 0xF];
    c >>= 4;
  } while (c != 0);
  out += "\\u{";
  while (n > 0) out.push_back(digits[--n]);
  out.push_back('}');
}

// Appends `text` with backslash escapes for double quotes, backslashes and
// control characters (\n, \r, \t, \0, else \u{..}); other bytes unchanged.
void append_escaped(String& out, Str text);

}  // namespace wexel

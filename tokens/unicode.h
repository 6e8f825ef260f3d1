// Unicode identifier classes (XID_Start, XID_Continue) for Rust identifiers.
#pragma once

#include "base/string.h"

namespace wexel {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

// Decodes one UTF-8 scalar at `p` (with `end` one past the last byte).
// Returns the number of bytes used, or 0 when the bytes are not valid UTF-8.
unsigned decode_utf8(const char* p, const char* end, char32_t* out);

// Appends the UTF-8 encoding of the scalar `c`.
void append_utf8(String& out, char32_t c);

// Grapheme_Extend, as Rust's char::is_grapheme_extended.
bool is_grapheme_extended(char32_t c);

// Whether Rust's char::escape_debug shows `c` as itself: false for control,
// format, surrogate, private-use, unassigned and separator characters other
// than the space.
bool is_printable(char32_t c);

// `text` in Unicode normalization form C, as the compiler stores identifiers.
// `text` must be valid UTF-8.
String nfc_normalize(Str text);

}  // namespace wexel

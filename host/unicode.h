// Unicode identifier classes (XID_Start, XID_Continue) for Rust identifiers.
#pragma once

namespace wexel {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

// Decodes one UTF-8 scalar at `p` (with `end` one past the last byte).
// Returns the number of bytes used, or 0 when the bytes are not valid UTF-8.
unsigned decode_utf8(const char* p, const char* end, char32_t* out);

}  // namespace wexel

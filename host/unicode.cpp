// NOTE FROM THE LEAD (temporary, remove when you commit): see /work/main/LEXER-OWNERSHIP-NOTE.txt before editing this file.
// Unicode identifier classes and UTF-8 decoding.
#include "host/unicode.h"

namespace wexel {

bool is_xid_start(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_xid_continue(char32_t c) { return is_xid_start(c) || (c >= '0' && c <= '9') || c == '_'; }
bool is_grapheme_extended(char32_t) { return false; }
bool is_printable(char32_t c) { return c >= 0xA0; }
std::string nfc_normalize(std::string_view text) { return std::string(text); }

unsigned decode_utf8(const char* p, const char* end, char32_t* out) {
  if (p >= end) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
  const size_t avail = static_cast<size_t>(end - p);
  const unsigned b0 = s[0];
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  }
  unsigned len;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;  // continuation byte, overlong two-byte lead, or beyond U+10FFFF
  }
  if (avail < len) return 0;
  for (unsigned i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *out = c;
  return len;
}

}  // namespace wexel

// Placeholder: ASCII classes only, replaced by the full XID tables.
#include "host/unicode.h"

namespace wexel {

bool is_xid_start(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_xid_continue(char32_t c) { return is_xid_start(c) || (c >= '0' && c <= '9') || c == '_'; }

unsigned decode_utf8(const char* p, const char* end, char32_t* out) {
  if (p >= end) return 0;
  unsigned char c = static_cast<unsigned char>(*p);
  if (c < 0x80) { *out = c; return 1; }
  return 0;
}

}  // namespace wexel

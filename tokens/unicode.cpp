// Unicode classes for Rust identifiers and for char::escape_debug, NFC
// normalization of identifiers, and UTF-8 decoding. The tables come from
// tokens/tools/gen_unicode_tables.mjs.
#include "tokens/unicode.h"

#include <cstddef>
#include <cstdint>
#include "base/vec.h"

namespace wexel {

namespace {

struct CodeRange {
  char32_t lo;
  char32_t hi;
};

struct CombiningClassRange {
  char32_t lo;
  char32_t hi;
  uint8_t cls;
};

struct Decomposition {
  char32_t composite;
  char32_t first;
  char32_t second;  // 0 for a singleton
};

struct Composition {
  char32_t first;
  char32_t second;
  char32_t composite;
};

#include "tokens/unicode_tables.inc"

// The number of leading entries of the sorted `table` that `before(entry)`
// holds for (a binary search; `before` is true for a prefix of the table).
template <class T, size_t N, class Before>
size_t count_before(const T (&table)[N], Before before) {
  size_t lo = 0, hi = N;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (before(table[mid])) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The range of `table` holding `c`, if any: the last one starting at or
// before it.
template <class Range, size_t N>
const Range* find_range(const Range (&table)[N], char32_t c) {
  const size_t n = count_before(table, [c](const Range& r) { return r.lo <= c; });
  return n > 0 && c <= table[n - 1].hi ? &table[n - 1] : nullptr;
}

template <size_t N>
bool in_ranges(const CodeRange (&table)[N], char32_t c) {
  return find_range(table, c) != nullptr;
}

uint8_t combining_class(char32_t c) {
  if (c < 0x300) return 0;
  const CombiningClassRange* range = find_range(kCombiningClass, c);
  return range != nullptr ? range->cls : 0;
}

const Decomposition* find_decomposition(char32_t c) {
  const size_t n = count_before(kDecompositions, [c](const Decomposition& d) { return d.composite < c; });
  return n < sizeof kDecompositions / sizeof kDecompositions[0] && kDecompositions[n].composite == c
             ? &kDecompositions[n]
             : nullptr;
}

// Hangul syllables decompose and compose by arithmetic.
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

char32_t compose_pair(char32_t a, char32_t b) {
  if (a >= kLBase && a < kLBase + kLCount && b >= kVBase && b < kVBase + kVCount) {
    return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
  }
  if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 && b > kTBase && b < kTBase + kTCount) {
    return a + (b - kTBase);
  }
  const size_t n = count_before(kCompositions,
                                [a, b](const Composition& x) { return x.first < a || (x.first == a && x.second < b); });
  if (n == sizeof kCompositions / sizeof kCompositions[0]) return 0;
  const Composition& found = kCompositions[n];
  return found.first == a && found.second == b ? found.composite : 0;
}

// Appends the full canonical decomposition of `c`.
void decompose(char32_t c, Vec<char32_t>& out) {
  if (c >= kSBase && c < kSBase + kSCount) {
    char32_t s = c - kSBase;
    out.push_back(kLBase + s / kNCount);
    out.push_back(kVBase + (s % kNCount) / kTCount);
    if (s % kTCount != 0) out.push_back(kTBase + s % kTCount);
    return;
  }
  // Mappings nest only a few levels deep; a small explicit stack suffices.
  char32_t stack[32];
  size_t n = 0;
  stack[n++] = c;
  while (n > 0) {
    char32_t x = stack[--n];
    const Decomposition* d = find_decomposition(x);
    if (d == nullptr || n + 2 > sizeof stack / sizeof stack[0]) {
      out.push_back(x);
      continue;
    }
    if (d->second != 0) stack[n++] = d->second;
    stack[n++] = d->first;
  }
}

// Sorts the `n` marks stably by combining class: a counting sort, linear
// in the run however long it is.
void sort_by_class(char32_t* marks, size_t n, Vec<char32_t>& scratch) {
  size_t first[256] = {};  // per class, where its marks go
  for (size_t k = 0; k < n; ++k) ++first[combining_class(marks[k])];
  size_t total = 0;
  for (size_t& slot : first) {
    const size_t count = slot;
    slot = total;
    total += count;
  }
  scratch.resize(n);
  for (size_t k = 0; k < n; ++k) scratch[first[combining_class(marks[k])]++] = marks[k];
  for (size_t k = 0; k < n; ++k) marks[k] = scratch[k];
}

}  // namespace

bool is_xid_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_ranges(kXidStart, c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return in_ranges(kXidContinue, c);
}

bool is_grapheme_extended(char32_t c) { return c >= 0x300 && in_ranges(kGraphemeExtend, c); }

bool is_printable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  return !in_ranges(kNotPrintable, c);
}

String nfc_normalize(Str text) {
  bool ascii = true;
  for (unsigned char b : text) {
    if (b >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return String(text);

  Vec<char32_t> chars;
  chars.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char32_t c;
    unsigned n = decode_utf8(p, end, &c);
    if (n == 0) return String(text);  // not UTF-8: left alone
    decompose(c, chars);
    p += n;
  }
  // Canonical order: each run of non-starters sorted by combining class.
  Vec<char32_t> scratch;
  for (size_t i = 0; i < chars.size();) {
    if (combining_class(chars[i]) == 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < chars.size() && combining_class(chars[j]) != 0) ++j;
    if (j - i > 1) sort_by_class(chars.data() + i, j - i, scratch);
    i = j;
  }
  // Canonical composition: each character joins the last starter unless a
  // character in between blocks it.
  Vec<char32_t> out;
  out.reserve(chars.size());
  size_t starter = SIZE_MAX;
  int last_class = -1;  // class of the last character after the starter, -1 for none
  for (char32_t c : chars) {
    int cls = combining_class(c);
    if (starter != SIZE_MAX && (last_class == -1 || (last_class != 0 && last_class < cls))) {
      char32_t composite = compose_pair(out[starter], c);
      if (composite != 0) {
        out[starter] = composite;
        continue;
      }
    }
    if (cls == 0) {
      starter = out.size();
      last_class = -1;
    } else {
      last_class = cls;
    }
    out.push_back(c);
  }
  String result;
  result.reserve(text.size());
  for (char32_t c : out) append_utf8(result, c);
  return result;
}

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
    return 0;  // a continuation byte, an overlong two-byte lead, or past U+10FFFF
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

void append_utf8(String& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace wexel

// What the core needs to know of reserved identifiers and punct characters,
// read from one list each (keywords.def, punct_chars.def).
#pragma once

#include <cstdint>
#include "base/optional.h"
#include "base/string.h"

namespace wexel {

enum class KeywordKind : uint8_t { Construct, Path, Wildcard };

struct KeywordEntry {
  // string_views, so that each comparison starts with the lengths.
  Str text;
  KeywordKind kind;
  bool operand_follows;
};

inline constexpr KeywordEntry kKeywordEntries[] = {
#define WEXEL_KEYWORD(text, kind, operand_follows) {text, KeywordKind::kind, operand_follows},
#include "tokens/keywords.def"
#undef WEXEL_KEYWORD
};

// The kind of a reserved identifier; nothing for any other text.
inline Optional<KeywordKind> keyword_kind(Str s) {
  for (const KeywordEntry& k : kKeywordEntries) {
    if (s == k.text) return k.kind;
  }
  return nullopt;
}

// Whether an expression operand starts after the keyword `s` (false for
// any other text, raw identifiers included).
inline bool operand_follows(Str s) {
  for (const KeywordEntry& k : kKeywordEntries) {
    if (s == k.text) return k.operand_follows;
  }
  return false;
}

// Whether `s` may follow `r#` (as an identifier or a lifetime).
inline bool can_be_raw(Str s) {
  const Optional<KeywordKind> kind = keyword_kind(s);
  return !kind || *kind == KeywordKind::Construct;
}

// Whether `c` can be a punct token.
constexpr bool is_punct_char(char c) {
  switch (c) {
#define WEXEL_PUNCT_CHAR(ch, starts_operator) case ch:
#include "tokens/punct_chars.def"
#undef WEXEL_PUNCT_CHAR
    return true;
    default: return false;
  }
}

// Whether `c` starts an operator token: a punct is joint exactly when the
// next token, with nothing in between, is one.
constexpr bool is_operator_char(char c) {
  switch (c) {
#define WEXEL_PUNCT_CHAR(ch, starts_operator) \
  case ch:                                    \
    return starts_operator;
#include "tokens/punct_chars.def"
#undef WEXEL_PUNCT_CHAR
    default: return false;
  }
}

}  // namespace wexel

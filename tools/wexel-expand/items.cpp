#include "tools/wexel-expand/items.h"

#include <string_view>

namespace wexel::cli {

namespace {

class Scanner {
 public:
  explicit Scanner(const TokenStream& file) : trees_(file.trees()) {}

  const TokenTree* at(size_t i) const { return i < trees_.size() ? &trees_[i] : nullptr; }
  size_t size() const { return trees_.size(); }

  bool is_punct(size_t i, char c) const { return i < trees_.size() && trees_[i].is_punct(c); }
  bool is_ident(size_t i) const { return i < trees_.size() && trees_[i].is_ident(); }
  bool is_ident(size_t i, std::string_view text) const { return i < trees_.size() && trees_[i].is_ident(text); }
  bool is_group(size_t i, Delimiter d) const {
    return i < trees_.size() && trees_[i].is_group() && trees_[i].as_group().delimiter() == d;
  }
  bool is_group(size_t i) const { return i < trees_.size() && trees_[i].is_group(); }

  // Past the outer attributes starting at `i`.
  size_t skip_outer_attributes(size_t i) const {
    while (is_punct(i, '#') && is_group(i + 1, Delimiter::Bracket)) i += 2;
    return i;
  }

  // Past a visibility at `i`. After `pub` at item level a parenthesis group
  // is always the restriction.
  size_t skip_visibility(size_t i) const {
    if (!is_ident(i, "pub")) return i;
    ++i;
    if (is_group(i, Delimiter::Parenthesis)) ++i;
    return i;
  }

  // End of a definition whose header starts at `i`: just past the first
  // brace group outside angle brackets (braced struct, enum, union) or the
  // first `;` there (tuple and unit struct). Brace groups inside `<...>`
  // are const arguments or defaults.
  size_t end_of_braced_or_semicolon(size_t i) const {
    size_t angles = 0;
    for (; i < trees_.size(); ++i) {
      const TokenTree& t = trees_[i];
      if (angles == 0 && t.is_group() && t.as_group().delimiter() == Delimiter::Brace) return i + 1;
      if (!t.is_punct()) continue;
      const char c = t.as_punct().as_char();
      if (c == ';' && angles == 0) return i + 1;
      if (c == '<') {
        ++angles;
      } else if (c == '>' && angles > 0 && !(i > 0 && trees_[i - 1].is_punct('-'))) {
        --angles;
      }
    }
    return trees_.size();
  }

  // End of an item that always closes with `;` (use, const, static, type
  // alias): its expression may hold brace groups and comparisons, but `;`
  // appears only inside groups.
  size_t end_of_semicolon(size_t i) const {
    for (; i < trees_.size(); ++i)
      if (trees_[i].is_punct(';')) return i + 1;
    return trees_.size();
  }

  // A macro invocation or definition at `i` (`path!(..);`, `path! {..}`,
  // `macro_rules! name {..}`): its end, or 0 when `i` starts none.
  size_t end_of_macro(size_t i) const {
    size_t j = i;
    while (is_ident(j) || is_punct(j, ':')) ++j;
    if (j == i || !is_punct(j, '!')) return 0;
    ++j;
    if (is_ident(j)) ++j;
    if (!is_group(j)) return j;
    const bool braced = is_group(j, Delimiter::Brace);
    ++j;
    if (!braced && is_punct(j, ';')) ++j;
    return j;
  }

  // End of the non-derivable item whose keyword is at `i`.
  size_t end_of_other_item(size_t i) const {
    if (size_t end = end_of_macro(i); end != 0) return end;
    if (is_ident(i, "use") || is_ident(i, "type")) return end_of_semicolon(i);
    // `const NAME:`, `const _:`, `static NAME:`, `static mut NAME:`; not
    // `const fn`, `const trait` and the like.
    if ((is_ident(i, "const") || is_ident(i, "static")) &&
        ((is_ident(i + 1) && is_punct(i + 2, ':')) || (is_ident(i + 1, "mut") && is_ident(i + 2) && is_punct(i + 3, ':'))))
      return end_of_semicolon(i);
    size_t end = end_of_braced_or_semicolon(i);
    return end > i ? end : i + 1;
  }

 private:
  const std::vector<TokenTree>& trees_;
};

}  // namespace

std::vector<Item> scan_items(const TokenStream& file, const SourceMap* map) {
  Scanner s(file);
  std::vector<Item> items;
  size_t i = 0;
  while (i < s.size()) {
    // Inner attributes (`#![..]`, `//!`) belong to the file.
    if (s.is_punct(i, '#') && s.is_punct(i + 1, '!') && s.is_group(i + 2, Delimiter::Bracket)) {
      i += 3;
      continue;
    }
    const size_t begin = i;
    const size_t keyword = s.skip_visibility(s.skip_outer_attributes(i));
    if (keyword >= s.size()) break;
    ItemKind kind;
    bool derivable = true;
    if (s.is_ident(keyword, "struct")) {
      kind = ItemKind::Struct;
    } else if (s.is_ident(keyword, "enum")) {
      kind = ItemKind::Enum;
    } else if (s.is_ident(keyword, "union") && s.is_ident(keyword + 1)) {
      // `union` is a keyword only before the type's name.
      kind = ItemKind::Union;
    } else {
      kind = ItemKind::Struct;
      derivable = false;
    }
    if (!derivable) {
      i = s.end_of_other_item(keyword);
      continue;
    }
    const size_t end = s.end_of_braced_or_semicolon(keyword + 1);
    Item item{kind, TokenStream(), SourceLocation{}, begin, end};
    item.tokens.reserve(end - begin);
    for (size_t k = begin; k < end; ++k) item.tokens.push(*s.at(k));
    if (map != nullptr) {
      if (const SourceLocation* loc = map->find(s.at(begin)->span())) item.location = *loc;
    }
    items.push_back(std::move(item));
    i = end;
  }
  return items;
}

}  // namespace wexel::cli

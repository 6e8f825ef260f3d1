#include "tools/wexel-expand/items.h"

#include <algorithm>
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
        ((is_ident(i + 1) && is_punct(i + 2, ':')) ||
         (is_ident(i + 1, "mut") && is_ident(i + 2) && is_punct(i + 3, ':'))))
      return end_of_semicolon(i);
    size_t end = end_of_braced_or_semicolon(i);
    return end > i ? end : i + 1;
  }

 private:
  const Vec<TokenTree>& trees_;
};

SourceLocation location_of(const TokenTree& tree, const SourceMap* map) {
  if (map != nullptr) {
    if (const SourceLocation* loc = map->find(tree.span())) return *loc;
  }
  return SourceLocation{};
}

// The text of the path trees [begin, end) (`a::b`).
std::string path_text(const Scanner& s, size_t begin, size_t end) {
  std::string text;
  for (size_t k = begin; k < end; ++k) {
    const TokenTree& t = *s.at(k);
    if (t.is_ident()) text += t.as_ident().to_string();
    else text += t.as_punct().as_char();
  }
  return text;
}

}  // namespace

std::vector<ModuleEntry> scan_module(const TokenStream& body, const SourceMap* map) {
  Scanner s(body);
  std::vector<ModuleEntry> entries;
  size_t i = 0;
  while (i < s.size()) {
    // Inner attributes (`#![..]`, `//!`) belong to the module.
    if (s.is_punct(i, '#') && s.is_punct(i + 1, '!') && s.is_group(i + 2, Delimiter::Bracket)) {
      i += 3;
      continue;
    }
    const size_t begin = i;
    const size_t attributes_end = s.skip_outer_attributes(i);
    const size_t keyword = s.skip_visibility(attributes_end);
    if (keyword >= s.size()) break;
    ItemKind kind;
    if (s.is_ident(keyword, "struct")) {
      kind = ItemKind::Struct;
    } else if (s.is_ident(keyword, "enum")) {
      kind = ItemKind::Enum;
    } else if (s.is_ident(keyword, "union") && s.is_ident(keyword + 1)) {
      // `union` is a keyword only before the type's name.
      kind = ItemKind::Union;
    } else if (s.is_ident(keyword, "mod") && s.is_ident(keyword + 1) &&
               (s.is_punct(keyword + 2, ';') || s.is_group(keyword + 2, Delimiter::Brace))) {
      ModuleEntry entry{ModuleEntry::Kind::Module,
                        Item{},
                        s.at(keyword + 1)->as_ident().to_string(),
                        {},
                        nullptr,
                        location_of(*s.at(attributes_end), map)};
      for (size_t k = begin; k < attributes_end; k += 2) entry.attributes.push_back(&s.at(k + 1)->as_group());
      if (s.is_group(keyword + 2)) entry.body = &s.at(keyword + 2)->as_group().stream();
      entries.push_back(std::move(entry));
      i = keyword + 3;
      continue;
    } else {
      const size_t macro_end = s.end_of_macro(keyword);
      if (macro_end != 0 && !s.is_ident(keyword, "macro_rules")) {
        size_t bang = keyword;
        while (!s.is_punct(bang, '!')) ++bang;
        entries.push_back(ModuleEntry{ModuleEntry::Kind::MacroCall,
                                      Item{},
                                      path_text(s, keyword, bang),
                                      {},
                                      nullptr,
                                      location_of(*s.at(keyword), map)});
      }
      i = macro_end != 0 ? macro_end : s.end_of_other_item(keyword);
      continue;
    }
    const size_t end = s.end_of_braced_or_semicolon(keyword + 1);
    Item item{kind, TokenStream(), location_of(*s.at(begin), map), begin, end};
    item.tokens.reserve(end - begin);
    for (size_t k = begin; k < end; ++k) item.tokens.push(*s.at(k));
    entries.push_back(ModuleEntry{ModuleEntry::Kind::Definition, std::move(item), {}, {}, nullptr, {}});
    i = end;
  }
  return entries;
}

std::vector<Item> scan_items(const TokenStream& file, const SourceMap* map) {
  std::vector<Item> items;
  for (ModuleEntry& entry : scan_module(file, map)) {
    if (entry.kind == ModuleEntry::Kind::Definition) items.push_back(std::move(entry.item));
  }
  return items;
}

std::vector<DeriveKind> named_derives(const TokenStream& item) {
  std::vector<DeriveKind> kinds;
  // The attribute contents still to read, the next one last; a range of a
  // stream holds one attribute (`derive(..)`, `cfg_attr(..)`, anything
  // else). The attributes inside a `cfg_attr` are pushed in its place, so
  // that order is kept without recursion however deeply they nest.
  struct Range {
    const TokenStream* stream;
    size_t begin, end;
  };
  std::vector<Range> pending;
  const Vec<TokenTree>& t = item.trees();
  for (size_t i = 0; i + 1 < t.size() && t[i].is_punct('#'); i += 2) {
    if (!t[i + 1].is_group() || t[i + 1].as_group().delimiter() != Delimiter::Bracket) break;
    pending.push_back(Range{&t[i + 1].as_group().stream(), 0, t[i + 1].as_group().stream().size()});
  }
  std::reverse(pending.begin(), pending.end());
  // The ranges between the commas at the top of `list`.
  auto split = [](const TokenStream& list) {
    std::vector<Range> parts;
    size_t begin = 0;
    for (size_t k = 0; k <= list.size(); ++k) {
      if (k == list.size() || list[k].is_punct(',')) {
        if (k > begin) parts.push_back(Range{&list, begin, k});
        begin = k + 1;
      }
    }
    return parts;
  };
  while (!pending.empty()) {
    Range r = pending.back();
    pending.pop_back();
    const TokenStream& s = *r.stream;
    if (r.end - r.begin != 2 || !s[r.begin + 1].is_group() ||
        s[r.begin + 1].as_group().delimiter() != Delimiter::Parenthesis)
      continue;
    const TokenStream& list = s[r.begin + 1].as_group().stream();
    if (s[r.begin].is_ident("cfg_attr")) {
      std::vector<Range> parts = split(list);
      // The first part is the predicate.
      for (size_t k = parts.size(); k-- > 1;) pending.push_back(parts[k]);
    } else if (s[r.begin].is_ident("derive")) {
      for (const Range& path : split(list)) {
        const TokenTree& last = list[path.end - 1];
        if (!last.is_ident()) continue;
        std::string name = last.as_ident().to_string();
        if (name.rfind("r#", 0) == 0) name.erase(0, 2);
        if (name == "Encode") kinds.push_back(DeriveKind::Encode);
        else if (name == "Decode") kinds.push_back(DeriveKind::Decode);
        else if (name == "BorrowDecode") kinds.push_back(DeriveKind::BorrowDecode);
      }
    }
  }
  return kinds;
}

}  // namespace wexel::cli

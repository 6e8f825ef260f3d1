#include "src/type_uses.h"

#include <utility>

#include "src/order.h"
#include "tokens/render.h"

namespace wexel {

void ItemParams::Names::index() {
  by_name = sorted_positions(names.size(), [&](size_t a, size_t b) { return Str(names[a]) < Str(names[b]); });
}

size_t ItemParams::Names::find(Str name) const {
  // The first entry of `by_name` not before `name`.
  size_t lo = 0, hi = by_name.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (Str(names[by_name[mid]]) < name) lo = mid + 1;
    else hi = mid;
  }
  return lo < by_name.size() && names[by_name[lo]] == name ? by_name[lo] : npos;
}

ItemParams::ItemParams(const Generics& generics) {
  for (const Generic& param : generics.params()) {
    if (param.is_type()) types_.names.push_back(param.ident().to_string());
    else if (param.is_lifetime()) lifetimes_.names.push_back(param.ident().to_string());
  }
  types_.index();
  lifetimes_.index();
}

TypeUses::TypeUses(const ItemParams& params)
    : types(params.types().size(), false), lifetimes(params.lifetimes().size(), false) {}

Vec<TokenStream> TypeUses::distinct_associated() {
  Vec<String> texts;
  texts.reserve(associated.size());
  for (const TokenStream& path : associated) texts.push_back(to_source(path));
  // Sorted by text, equal texts in order of appearance: the first of each
  // run of equals is kept.
  const Vec<size_t> order =
      sorted_positions(texts.size(), [&](size_t a, size_t b) { return Str(texts[a]) < Str(texts[b]); });
  Vec<bool> keep(texts.size(), false);
  for (size_t k = 0; k < order.size(); ++k) keep[order[k]] = k == 0 || texts[order[k]] != texts[order[k - 1]];
  Vec<TokenStream> out;
  for (size_t i = 0; i < associated.size(); ++i) {
    if (keep[i]) out.push_back(std::move(associated[i]));
  }
  associated.clear();
  return out;
}

namespace {

bool is_joint_punct(const TokenTree& tree, char ch) {
  return tree.is_punct(ch) && tree.as_punct().spacing() == Spacing::Joint;
}

// A token run being read: the trees of the type or of a group in it.
struct Run {
  const Vec<TokenTree>* trees;
  size_t at;

  size_t size() const { return trees->size(); }
  const TokenTree& operator[](size_t i) const { return (*trees)[i]; }

  // `::` at position i.
  bool path_sep_at(size_t i) const {
    return i + 1 < size() && is_joint_punct((*this)[i], ':') && (*this)[i + 1].is_punct(':');
  }
  // The tokens before position i end in `::`.
  bool after_path_sep(size_t i) const { return i >= 2 && path_sep_at(i - 2); }
  // The identifier at position i is the name of a lifetime.
  bool is_lifetime_name(size_t i) const { return i >= 1 && is_joint_punct((*this)[i - 1], '\''); }
  bool punct_at(size_t i, char ch) const { return i < size() && (*this)[i].is_punct(ch); }

  // The position after the `>` that closes the `<` at `open`, or the end of
  // the run when none does. A `>` after `-` is the arrow of `Fn() -> R`;
  // groups are single trees, so what they hold is not counted.
  size_t past_angles(size_t open) const {
    size_t depth = 0;
    for (size_t i = open; i < size(); ++i) {
      const TokenTree& tree = (*this)[i];
      if (tree.is_punct('<')) {
        ++depth;
      } else if (tree.is_punct('>') && !(i > 0 && is_joint_punct((*this)[i - 1], '-'))) {
        if (--depth == 0) return i + 1;
      }
    }
    return size();
  }

  // The position after the rest of a path whose segment (or qualified
  // `<..>` part) ends before `i`: generic arguments of that segment, then
  // any further `::name` segments with their arguments and `::<..>`.
  size_t past_path(size_t i, bool args_allowed) const {
    for (;;) {
      if (args_allowed && punct_at(i, '<')) {
        i = past_angles(i);
        args_allowed = false;
      } else if (path_sep_at(i) && i + 2 < size() && (*this)[i + 2].is_ident()) {
        i += 3;
        args_allowed = true;
      } else if (path_sep_at(i) && punct_at(i + 2, '<')) {
        i = past_angles(i + 2);
        args_allowed = false;
      } else {
        return i;
      }
    }
  }
};

// Keywords after which `<` opens a qualified path rather than generic
// arguments (`*const <T as Tr>::A`, `&mut <T>::A`, `<<T as A>::B as C>::D`).
bool opens_type_after(Str keyword) {
  return keyword == "as" || keyword == "mut" || keyword == "const" || keyword == "dyn" || keyword == "impl";
}

// Whether a type parameter's name occurs in trees [first, first + count),
// groups included.
bool names_param_in(const TokenTree* first, size_t count, const ItemParams& params) {
  struct Slice {
    const TokenTree* at;
    const TokenTree* end;
  };
  Vec<Slice> pending{{first, first + count}};
  while (!pending.empty()) {
    Slice slice = pending.back();
    pending.pop_back();
    for (; slice.at != slice.end; ++slice.at) {
      const TokenTree& tree = *slice.at;
      if (tree.is_ident() && params.find_type(tree.as_ident().to_string()) != ItemParams::npos) return true;
      if (tree.is_group()) {
        const Vec<TokenTree>& inner = tree.as_group().stream().trees();
        pending.push_back({inner.begin(), inner.end()});
      }
    }
  }
  return false;
}

// Appends the trees [first, first + count) as one stream.
void push_range(const TokenTree* first, size_t count, Vec<TokenStream>& out) {
  TokenStream& path = out.emplace_back();
  path.reserve(count);
  for (size_t i = 0; i < count; ++i) path.push(first[i]);
}

}  // namespace

bool names_type_param(const Vec<TokenTree>& trees, const ItemParams& params) {
  return names_param_in(trees.begin(), trees.size(), params);
}

void add_type_uses(const Vec<TokenTree>& type, const ItemParams& params, TypeUses& uses) {
  Vec<Run> runs{{&type, 0}};
  while (!runs.empty()) {
    // Taken by value: a group pushed below may move the stack.
    Run run = runs.back();
    runs.pop_back();
    while (run.at < run.size()) {
      const size_t i = run.at;
      const TokenTree& tree = run[i];
      if (tree.is_group()) {
        run.at = i + 1;
        runs.push_back(run);
        run = Run{&tree.as_group().stream().trees(), 0};
        continue;
      }
      if (tree.is_punct('\'') && i + 1 < run.size() && run[i + 1].is_ident()) {
        const String& name = run[i + 1].as_ident().to_string();
        if (name == "static") {
          uses.borrows_static = true;
        } else {
          const size_t found = params.find_lifetime(name);
          if (found != ItemParams::npos) uses.lifetimes[found] = true;
        }
        run.at = i + 2;
        continue;
      }
      if (tree.is_punct('<')) {
        const bool after_ident = i > 0 && run[i - 1].is_ident() && !run.is_lifetime_name(i - 1);
        const Str before = after_ident ? Str(run[i - 1].as_ident().to_string()) : Str();
        if (after_ident && before == "for") {
          // The lifetimes a `for<..>` binder declares are its own.
          run.at = run.past_angles(i);
        } else if (run.after_path_sep(i) || (after_ident && !opens_type_after(before))) {
          // Generic arguments: read on as types.
          run.at = i + 1;
        } else {
          // A qualified path, `<Q as Trait>::Name..` or `<Q>::Name..`.
          const size_t end = run.past_path(run.past_angles(i), false);
          if (names_param_in(&run[i], end - i, params)) push_range(&run[i], end - i, uses.associated);
          run.at = end;
        }
        continue;
      }
      if (!tree.is_ident()) {
        run.at = i + 1;
        continue;
      }
      if (run.punct_at(i + 1, '!') && i + 2 < run.size() && run[i + 2].is_group()) {
        uses.macro_call = true;
        run.at = i + 3;
        continue;
      }
      const String& name = tree.as_ident().to_string();
      if (name == "PhantomData") {
        if (run.punct_at(i + 1, '<')) run.at = run.past_angles(i + 1);
        else if (run.path_sep_at(i + 1) && run.punct_at(i + 3, '<')) run.at = run.past_angles(i + 3);
        else run.at = i + 1;
        continue;
      }
      run.at = i + 1;
      if (run.after_path_sep(i)) continue;
      const size_t found = params.find_type(name);
      if (found == ItemParams::npos) continue;
      if (run.path_sep_at(i + 1)) {
        const size_t end = run.past_path(i + 1, false);
        push_range(&run[i], end - i, uses.associated);
        run.at = end;
      } else if (run.punct_at(i + 1, '=') || run.punct_at(i + 1, ':')) {
        // The name of an associated item in `Trait<Name = ..>` or
        // `Trait<Name: ..>`, not a type.
      } else {
        uses.types[found] = true;
      }
    }
  }
}

}  // namespace wexel

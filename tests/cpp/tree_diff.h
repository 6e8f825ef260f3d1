// What the tests and the fuzz targets share to compare and inspect token
// trees: the first difference between two streams with a path to it, span
// ids in pre-order, and whether an output starts with an impl block. No
// test framework: the fuzz targets include it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include "base/vec.h"

#include "tokens/render.h"
#include "tokens/token.h"
#include "tokens/walk.h"

namespace wexel::testing_support {

using ::wexel::max_depth;

// How the spacing of puncts is compared.
enum class SpacingRule : uint8_t {
  // Always.
  Exact,
  // Only where a text rendering can show it: before another punct that is
  // not the apostrophe of a lifetime.
  Observable,
  // Only where it changes what the compiler reads: between two puncts that
  // fuse into an operator it never splits again (`::` against `: :`, `->`
  // against `- >`). Pairs such as `>>` or `&&`, which the parser splits
  // where a type needs it, and pairs that form no operator read the same
  // either way.
  Fused,
};

namespace detail {

inline bool spacing_observable(const wexel::Vec<TokenTree>& trees, size_t i) {
  if (i + 1 >= trees.size() || !trees[i + 1].is_punct()) return false;
  const Punct& next = trees[i + 1].as_punct();
  const bool lifetime =
      next.as_char() == '\'' && next.spacing() == Spacing::Joint && i + 2 < trees.size() && trees[i + 2].is_ident();
  return !lifetime;
}

inline bool fuses(const wexel::Vec<TokenTree>& trees, size_t i) {
  if (i + 1 >= trees.size() || !trees[i + 1].is_punct()) return false;
  static const char* const kFused[] = {
      "::", "->", "=>", "..", "==", "!=", "<=", "+=", "-=", "*=", "/=", "%=", "^=", "|=", "&="};
  const char pair[2] = {trees[i].as_punct().as_char(), trees[i + 1].as_punct().as_char()};
  for (const char* op : kFused) {
    if (pair[0] == op[0] && pair[1] == op[1]) return true;
  }
  return false;
}

}  // namespace detail

// One tree for a message: kind, text or delimiter, spacing, and the span id
// with `with_span`.
inline std::string describe(const TokenTree& tree, bool with_span = false) {
  const std::string span = with_span ? " @" + std::to_string(tree.span().id) : "";
  switch (tree.kind()) {
    case TokenTree::Kind::Group: return std::string("group ") + debug_name(tree.as_group().delimiter()) + span;
    case TokenTree::Kind::Ident: return "ident `" + tree.as_ident().to_string() + "`" + span;
    case TokenTree::Kind::Punct:
      return std::string("punct `") + tree.as_punct().as_char() + "` " +
             (tree.as_punct().spacing() == Spacing::Joint ? "Joint" : "Alone") + span;
    case TokenTree::Kind::Literal: return "literal `" + tree.as_literal().to_string() + "`" + span;
  }
  return "?";
}

// The first difference between two streams as "<path>: <what>", or an empty
// text when they agree in kinds, texts, delimiters, spacing (by `spacing`)
// and, with `compare_spans`, spans. Walks both with one explicit stack.
inline std::string first_difference(const TokenStream& actual, const TokenStream& expected, SpacingRule spacing,
                                    bool compare_spans) {
  struct Frame {
    const TokenStream* a;
    const TokenStream* e;
    size_t i;
    std::string path;
  };
  wexel::Vec<Frame> stack{{&actual, &expected, 0, ""}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const wexel::Vec<TokenTree>& a = f.a->trees();
    const wexel::Vec<TokenTree>& e = f.e->trees();
    if (f.i == a.size() || f.i == e.size()) {
      if (a.size() != e.size()) {
        const std::string at = f.path + "[" + std::to_string(f.i) + "]";
        return a.size() < e.size() ? at + ": actual ends, expected " + describe(e[f.i], compare_spans)
                                   : at + ": expected ends, actual has " + describe(a[f.i], compare_spans);
      }
      stack.pop_back();
      continue;
    }
    const size_t i = f.i++;
    const TokenTree& x = a[i];
    const TokenTree& y = e[i];
    bool same = x.kind() == y.kind() && (!compare_spans || x.span() == y.span());
    if (same) {
      switch (x.kind()) {
        case TokenTree::Kind::Group: same = x.as_group().delimiter() == y.as_group().delimiter(); break;
        case TokenTree::Kind::Ident: same = x.as_ident().to_string() == y.as_ident().to_string(); break;
        case TokenTree::Kind::Literal: same = x.as_literal().to_string() == y.as_literal().to_string(); break;
        case TokenTree::Kind::Punct: {
          same = x.as_punct().as_char() == y.as_punct().as_char();
          bool matters = true;
          if (spacing == SpacingRule::Observable) matters = detail::spacing_observable(e, i);
          if (spacing == SpacingRule::Fused) matters = detail::fuses(a, i) && detail::fuses(e, i);
          if (same && matters) same = x.as_punct().spacing() == y.as_punct().spacing();
          break;
        }
      }
    }
    const std::string at = f.path + "[" + std::to_string(i) + "]";
    if (!same) return at + ": actual " + describe(x, compare_spans) + ", expected " + describe(y, compare_spans);
    if (x.is_group()) stack.push_back({&x.as_group().stream(), &y.as_group().stream(), 0, at});
  }
  return {};
}

// Every span id in `stream`, groups included, in pre-order.
inline wexel::Vec<uint32_t> span_ids(const TokenStream& stream) {
  wexel::Vec<uint32_t> out;
  walk_trees(stream, [&](const TokenTree& tree, size_t) { out.push_back(tree.span().id); });
  return out;
}

// The index of the `impl` of the item that starts at `start`, after its
// outer attributes (`#` and a bracket group each); `stream.size()` when no
// `impl` follows them.
inline size_t impl_keyword_at(const TokenStream& stream, size_t start = 0) {
  size_t i = start;
  while (i + 1 < stream.size() && stream[i].is_punct('#') && stream[i + 1].is_group() &&
         stream[i + 1].as_group().delimiter() == Delimiter::Bracket) {
    i += 2;
  }
  return i < stream.size() && stream[i].is_ident("impl") ? i : stream.size();
}

// Whether a derive's output starts with an impl block (rather than a
// compile error).
inline bool starts_with_impl(const TokenStream& stream) { return impl_keyword_at(stream) < stream.size(); }

}  // namespace wexel::testing_support

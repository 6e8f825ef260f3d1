// Structural comparison of token streams for tests, with a readable report
// (both streams as source text and the path to the first difference).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/lexer.h"
#include "host/render.h"
#include "host/token.h"

namespace wexel::testing_support {

namespace detail {

// True when the punct at `i` and the next tree are two puncts that fuse
// into an operator the compiler never splits again, so that their spacing
// decides what the code means (`::` against `: :`, `->` against `- >`).
// Pairs such as `>>` or `&&`, which the parser splits where a type needs
// it, and pairs that form no operator (`?;`, `<'`) read the same either way.
inline bool glues(const std::vector<TokenTree>& trees, size_t i) {
  if (i + 1 >= trees.size() || !trees[i + 1].is_punct()) return false;
  static const char* const kFused[] = {"::", "->", "=>", "..", "==", "!=", "<=", "+=", "-=",
                                       "*=", "/=", "%=", "^=", "|=", "&="};
  char pair[3] = {trees[i].as_punct().as_char(), trees[i + 1].as_punct().as_char(), 0};
  for (const char* op : kFused) {
    if (pair[0] == op[0] && pair[1] == op[1]) return true;
  }
  return false;
}

inline std::string describe(const TokenTree& tree) {
  switch (tree.kind()) {
    case TokenTree::Kind::Group: return std::string("group ") + debug_name(tree.as_group().delimiter());
    case TokenTree::Kind::Ident: return "ident `" + tree.as_ident().to_string() + "`";
    case TokenTree::Kind::Punct:
      return std::string("punct `") + tree.as_punct().as_char() + "` " +
             (tree.as_punct().spacing() == Spacing::Joint ? "Joint" : "Alone");
    case TokenTree::Kind::Literal: return "literal `" + tree.as_literal().to_string() + "`";
  }
  return "?";
}

// Walks both streams with an explicit stack; returns the first difference,
// or an empty text when they agree. The spacing of a punct is compared only
// where it changes what the compiler reads (see `glues`).
inline std::string first_difference(const TokenStream& actual, const TokenStream& expected) {
  struct Frame {
    const TokenStream* a;
    const TokenStream* e;
    size_t i;
    std::string path;
  };
  std::vector<Frame> stack{{&actual, &expected, 0, ""}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::vector<TokenTree>& a = f.a->trees();
    const std::vector<TokenTree>& e = f.e->trees();
    if (f.i == a.size() || f.i == e.size()) {
      if (a.size() != e.size()) {
        std::string at = f.path + "[" + std::to_string(f.i) + "]";
        return a.size() < e.size() ? at + ": actual ends, expected " + describe(e[f.i])
                                   : at + ": expected ends, actual has " + describe(a[f.i]);
      }
      stack.pop_back();
      continue;
    }
    size_t i = f.i++;
    const TokenTree& x = a[i];
    const TokenTree& y = e[i];
    std::string at = f.path + "[" + std::to_string(i) + "]";
    bool same = x.kind() == y.kind();
    if (same) {
      switch (x.kind()) {
        case TokenTree::Kind::Group: same = x.as_group().delimiter() == y.as_group().delimiter(); break;
        case TokenTree::Kind::Ident: same = x.as_ident().to_string() == y.as_ident().to_string(); break;
        case TokenTree::Kind::Literal: same = x.as_literal().to_string() == y.as_literal().to_string(); break;
        case TokenTree::Kind::Punct: {
          same = x.as_punct().as_char() == y.as_punct().as_char();
          bool spacing_matters = glues(a, i) && glues(e, i);
          if (same && spacing_matters) same = x.as_punct().spacing() == y.as_punct().spacing();
          break;
        }
      }
    }
    if (!same) return at + ": actual " + describe(x) + ", expected " + describe(y);
    if (x.is_group()) {
      const TokenStream* inner_a = &x.as_group().stream();
      const TokenStream* inner_e = &y.as_group().stream();
      stack.push_back({inner_a, inner_e, 0, at});
    }
  }
  return {};
}

}  // namespace detail

// Same trees: kinds, texts, delimiters, and spacing where it is observable.
inline ::testing::AssertionResult tokens_equal(const TokenStream& actual, const TokenStream& expected) {
  std::string diff = detail::first_difference(actual, expected);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "token streams differ at " << diff << "\n  actual:   " << to_source(actual)
                                       << "\n  expected: " << to_source(expected);
}

// `actual` against the tokens of the lexed `expected_text`.
inline ::testing::AssertionResult tokens_match(const TokenStream& actual, std::string_view expected_text) {
  auto expected = lex(expected_text);
  if (!expected) {
    return ::testing::AssertionFailure() << "expected text does not lex (" << expected.error().message << " at "
                                         << expected.error().line << ":" << expected.error().column
                                         << "): " << expected_text;
  }
  return tokens_equal(actual, *expected);
}

// Lexes a text that must lex; fails the current test otherwise.
inline TokenStream lex_ok(std::string_view text) {
  auto lexed = lex(text);
  EXPECT_TRUE(lexed.has_value()) << "does not lex: " << text;
  return lexed ? std::move(lexed).value() : TokenStream();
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

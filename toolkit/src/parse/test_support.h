// Helpers shared by the parser tests: lexing with locations, invisible
// groups as declarative macros produce them, and flat token lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include "base/optional.h"
#include "base/vec.h"

#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"
#include "tokens/token.h"

namespace wexel::parse_test {

using testing_support::lex_ok;
using testing_support::tokens_match;

inline TokenStream stream_of(const Vec<TokenTree>& trees) {
  TokenStream out;
  for (const TokenTree& t : trees) out.push(t);
  return out;
}

inline ::testing::AssertionResult trees_match(const Vec<TokenTree>& actual, std::string_view expected) {
  return tokens_match(stream_of(actual), expected);
}

// An invisible-delimiter group around the lexed text, as a declarative
// macro hands over a `ty`, `expr`, `vis`, `lifetime` or `meta` fragment.
inline TokenTree none_group(std::string_view text) { return Group(Delimiter::None, lex_ok(text)); }

// Concatenates pieces into one stream: each piece is either lexed text or a
// ready tree.
struct Piece {
  Piece(const char* text) : text(text) {}
  Piece(TokenTree tree) : tree(std::move(tree)), is_tree(true) {}
  std::string text;
  Optional<TokenTree> tree;
  bool is_tree = false;
};

inline TokenStream build(std::initializer_list<Piece> pieces) {
  TokenStream out;
  for (const Piece& p : pieces) {
    if (p.is_tree) out.push(*p.tree);
    else out.extend(lex_ok(p.text));
  }
  return out;
}

// A group with `delimiter` around the pieces.
inline TokenTree group_of(Delimiter delimiter, std::initializer_list<Piece> pieces) {
  return Group(delimiter, build(pieces));
}

// Lexes with a source map, so that error spans can be checked as line and
// column.
struct Located {
  SourceMap map;
  TokenStream tokens;

  explicit Located(std::string_view text) {
    auto lexed = lex(text, map);
    EXPECT_TRUE(lexed.has_value()) << "does not lex: " << text;
    if (lexed) tokens = std::move(lexed).value();
  }

  // "line:column" of a span, or "call site".
  std::string where(Optional<Span> span) const {
    if (!span) return "no span";
    const SourceLocation* loc = map.find(*span);
    if (loc == nullptr) return "call site";
    return std::to_string(loc->line) + ":" + std::to_string(loc->column);
  }
};

}  // namespace wexel::parse_test

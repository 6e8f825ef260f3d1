// Structural comparison of token streams for tests, with a readable report
// (both streams as source text and the path to the first difference).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/cpp/tree_diff.h"
#include "tokens/lexer.h"
#include "tokens/render.h"
#include "tokens/token.h"

namespace wexel::testing_support {

// Same trees: kinds, texts, delimiters, and spacing where it changes what
// the compiler reads.
inline ::testing::AssertionResult tokens_equal(const TokenStream& actual, const TokenStream& expected) {
  std::string diff = first_difference(actual, expected, SpacingRule::Fused, /*compare_spans=*/false);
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

}  // namespace wexel::testing_support

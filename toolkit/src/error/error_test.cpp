/*
 * Checks the display text of the error kinds, the spans that errors end up with, and the
 * compile_error! tokens made from them. Texts are compared whole, so a change of wording in
 * `Error::to_string` has to be made here as well.
 */
#include "toolkit/src/error/error.h"

#include <gtest/gtest.h>

#include "tokens/render.h"

namespace wexel {
namespace {

TEST(ErrorDisplay, FixedTextsPerKind) {
  EXPECT_EQ(Error::unknown_data_type(Span::call_site()).to_string(),
            "Unknown data type, only enum and struct are supported");
  EXPECT_EQ(Error::invalid_rust_syntax(Span::call_site(), "ident, got None").to_string(),
            "Invalid rust syntax, expected ident, got None");
  EXPECT_EQ(Error::expected_ident(Span::call_site()).to_string(), "Expected ident");
  // Custom adds no prefix, so an empty message displays as an empty text.
  EXPECT_EQ(Error::custom("", wexel::nullopt).to_string(), "");
}

TEST(ErrorDisplay, WrongTokenWithoutTokenIsAtCallSite) {
  Error e = Error::wrong_token(nullptr, "ident");
  EXPECT_EQ(e.kind(), ErrorKind::InvalidRustSyntax);
  EXPECT_EQ(e.text(), "ident, got None");
  ASSERT_TRUE(e.span().has_value());
  EXPECT_TRUE(e.span()->is_call_site());
}

TEST(ErrorDisplay, PushParseDebugEscapesCode) {
  PushParseError p{LexError{"unexpected `]`", 1, 3}, "a \"]\" \\ b\n"};
  Error e = Error::push_parse(wexel::nullopt, p);
  // The lexer error's part is taken from `debug_string`, so this test pins the wrapping and the
  // escaping of `code`, not that format.
  std::string expected =
      "Invalid code passed to `StreamBuilder::push_parsed`: PushParseError { error: " + debug_string(p.error) +
      ", code: \"a \\\"]\\\" \\\\ b\\n\" }";
  EXPECT_EQ(e.to_string(), expected);
}

TEST(ErrorTokens, CompileErrorAtSpanWithLiteralAtCallSite) {
  Span at{42};
  // The message holds quotes, a backslash and a newline, and the literal must escape each exactly
  // once to denote the same text again.
  TokenStream out = Error::custom("say \"hi\"\\\n", at).into_token_stream();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].is_ident("compile_error"));
  EXPECT_TRUE(out[1].is_punct('!'));
  EXPECT_EQ(out[1].as_punct().spacing(), Spacing::Alone);
  ASSERT_TRUE(out[2].is_group());
  EXPECT_EQ(out[2].as_group().delimiter(), Delimiter::Brace);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(out[i].span(), at);
  const TokenStream& inner = out[2].as_group().stream();
  ASSERT_EQ(inner.size(), 1u);
  ASSERT_TRUE(inner[0].is_literal());
  EXPECT_EQ(inner[0].as_literal().to_string(), "\"say \\\"hi\\\"\\\\\\n\"");
  // The error's span belongs to the outer tokens only; the message literal stays at the call site.
  EXPECT_TRUE(inner[0].span().is_call_site());
}

TEST(ErrorTokens, ErrorWithoutSpanGoesToCallSite) {
  TokenStream out = Error::custom("", wexel::nullopt).into_token_stream();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].span().is_call_site());
  EXPECT_EQ(out[2].as_group().stream()[0].as_literal().to_string(), "\"\"");
}

TEST(ErrorConstructors, CustomAtOptTokenTakesGroupSpan) {
  Group g(Delimiter::Parenthesis, TokenStream());
  g.set_span(Span{7});
  Error with = Error::custom_at_opt_token("Expected `,`", TokenTree(g));
  ASSERT_TRUE(with.span().has_value());
  EXPECT_EQ(*with.span(), Span{7});
  Error without = Error::custom_at_opt_token("Expected `,`", wexel::nullopt);
  // A missing token leaves the span empty. The call site is filled in later, by
  // `into_token_stream`.
  EXPECT_FALSE(without.span().has_value());
}

}  // namespace
}  // namespace wexel

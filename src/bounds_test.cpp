/*
 * Checks which predicates apply_bounds writes, and in what order, and which setting pick_bounds
 * chooses. Constraints are compared as tokens of the finished where-clause, with the expected text
 * written out.
 */
#include "src/bounds.h"

#include <gtest/gtest.h>

#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"

namespace wexel {
namespace {

using testing_support::tokens_match;

TEST(ApplyBounds, OverrideOrDefaults) {
  SourceMap map;
  auto lexed = lex("T: Copy", map);
  ASSERT_TRUE(lexed.has_value());
  // Lifetimes and types are interleaved to show that the type predicates keep their own order, `T`
  // then `U`, and that `'a` and `'b` follow only after both.
  Generics generics({Generic::lifetime(Ident("a", Span{}), {}), Generic::type(Ident("T", Span{}), {}, {}),
                     Generic::lifetime(Ident("b", Span{}), {}), Generic::type(Ident("U", Span{}), {}, {})});
  auto own = [&] { return GenericConstraints(lexed->trees()); };
  auto setting = [&](const char* text) {
    // The literal is always `"x"`: it supplies just a span, and the predicates come from `text`.
    auto lit = lex("\"x\"", map);
    return wexel::Optional<TextSetting>(TextSetting{text, lit->trees()[0].as_literal()});
  };

  GenericConstraints c = own();
  ASSERT_TRUE(apply_bounds(generics, c, wexel::nullopt, "X", ""));
  EXPECT_TRUE(tokens_match(c.where_clause(), "where T: Copy, T: X, U: X"));

  c = own();
  ASSERT_TRUE(apply_bounds(generics, c, wexel::nullopt, "Y<'__de>", "__de"));
  EXPECT_TRUE(tokens_match(c.where_clause(), "where T: Copy, T: Y<'__de>, U: Y<'__de>, '__de: 'a, '__de: 'b"));

  c = own();
  ASSERT_TRUE(apply_bounds(generics, c, setting("T: Clone + 'a"), "X", "__de"));
  EXPECT_TRUE(tokens_match(c.where_clause(), "where T: Clone + 'a"));

  // An empty setting still counts as one, so even `T: Copy` goes and the bare keyword is left.
  c = own();
  ASSERT_TRUE(apply_bounds(generics, c, setting(""), "X", "__de"));
  EXPECT_TRUE(tokens_match(c.where_clause(), "where"));

  c = own();
  // `bad` is kept in a variable because the error's span is checked against its literal.
  wexel::Optional<TextSetting> bad = setting("T: A<(>");
  auto r = apply_bounds(generics, c, bad, "X", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::PushParse);
  EXPECT_EQ(r.error().push_parse_error().code, "T: A<(>");
  ASSERT_TRUE(r.error().span().has_value());
  EXPECT_EQ(*r.error().span(), bad->literal.span());

  // A default bound that does not lex is an ordinary error without span.
  c = own();
  r = apply_bounds(generics, c, wexel::nullopt, "]", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::PushParse);
  EXPECT_FALSE(r.error().span().has_value());
}

TEST(PickBounds, SpecificWins) {
  SourceMap map;
  auto lit = lex("\"x\"", map);
  ASSERT_TRUE(lit.has_value());
  // Both settings share one literal, so only the text tells them apart.
  wexel::Optional<TextSetting> specific = TextSetting{"S", lit->trees()[0].as_literal()};
  wexel::Optional<TextSetting> general = TextSetting{"G", lit->trees()[0].as_literal()};
  wexel::Optional<TextSetting> none;
  EXPECT_EQ(pick_bounds(specific, general)->text, "S");
  EXPECT_EQ(pick_bounds(none, general)->text, "G");
  EXPECT_FALSE(pick_bounds(none, none).has_value());
}

}  // namespace
}  // namespace wexel

/*
 * Checks the cursor and the shared parse moves on small lexed inputs. The table-driven tests give
 * each row a fresh cursor, then look at both the result and what is left in the cursor, since
 * callers go on parsing from there. Where a span matters, the input is lexed with a source map and
 * the span is compared as line and column. Inputs with invisible groups are built by hand from
 * pieces, because plain text cannot spell such a group.
 */
#include "toolkit/src/parse/utils.h"

#include <gtest/gtest.h>

#include "base/abort.h"
#include "toolkit/src/parse/test_support.h"

namespace wexel {
namespace {

using parse_test::build;
using parse_test::lex_ok;
using parse_test::Located;
using parse_test::none_group;
using parse_test::trees_match;

TEST(TokenCursor, PeekShowsTheSameTokenUntilTaken) {
  TokenCursor cursor(lex_ok("a b"));
  ASSERT_NE(cursor.peek(), nullptr);
  EXPECT_TRUE(cursor.peek()->is_ident("a"));
  EXPECT_TRUE(cursor.peek()->is_ident("a"));
  EXPECT_TRUE(cursor.peek_second()->is_ident("b"));
  EXPECT_TRUE(cursor.next()->is_ident("a"));
  EXPECT_TRUE(cursor.next()->is_ident("b"));
  EXPECT_EQ(cursor.peek(), nullptr);
  // Past the end `next` gives an absent value, where `take` would abort.
  EXPECT_FALSE(cursor.next().has_value());
  EXPECT_TRUE(cursor.at_end());
}

TEST(AssumePunct, AbortsOnAnythingButPunctuation) {
  TokenStream s = lex_ok(": x");
  EXPECT_EQ(assume_punct(s[0]).as_char(), ':');
  // The abort arrives as an exception, so it can be checked without ending the test process.
  EXPECT_THROW(assume_punct(s[1]), InternalAbort);
}

TEST(ConsumeIdent, TakesBareAndGroupWrappedIdentifiers) {
  struct Case {
    const char* name;
    TokenStream input;
    const char* ident;  // null: absent, nothing taken
  };
  // The group rows differ in how many trees the group holds: one identifier is taken, while two or
  // none leave the group in place.
  const Case cases[] = {
      {"bare", lex_ok("Foo rest"), "Foo"},
      {"invisible group", build({none_group("Foo"), "rest"}), "Foo"},
      {"parenthesis group", lex_ok("(Foo) rest"), "Foo"},
      {"raw identifier", lex_ok("r#type rest"), "r#type"},
      {"two identifiers", build({none_group("Foo Bar"), "rest"}), nullptr},
      {"empty group", build({none_group(""), "rest"}), nullptr},
      {"literal", lex_ok("1 rest"), nullptr},
      {"punct", lex_ok(", rest"), nullptr},
      {"end", TokenStream(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenCursor cursor(c.input);
    wexel::Optional<Ident> got = consume_ident(cursor);
    if (c.ident == nullptr) {
      EXPECT_FALSE(got.has_value());
      // A refusal must not move the cursor, so that the caller can try another reading of the same
      // token.
      EXPECT_EQ(cursor.position(), 0u);
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->to_string(), c.ident);
      // Skipping the group drops its closing side too, so the next token is the one after the
      // whole group.
      ASSERT_NE(cursor.peek(), nullptr);
      EXPECT_TRUE(cursor.peek()->is_ident("rest"));
    }
  }
}

TEST(ConsumeIdent, GroupWrappedIdentifierKeepsItsOwnSpan) {
  Located src("(Foo)");
  // The cursor reads a copy of the tokens, and their spans are still looked up in the map of
  // `src`.
  TokenCursor cursor(src.tokens);
  wexel::Optional<Ident> got = consume_ident(cursor);
  ASSERT_TRUE(got.has_value());
  // Columns count from 1: the parenthesis is at 1:1 and `Foo` at 1:2, so 1:1 here would mean the
  // group's span was returned.
  EXPECT_EQ(src.where(got->span()), "1:2");
}

TEST(IdentEq, ComparesThePrintedText) {
  TokenStream s = lex_ok("pub r#pub pubx");
  EXPECT_TRUE(ident_eq(s[0].as_ident(), "pub"));
  // A shorter text and, below, a longer identifier both fail, which rules out a prefix match in
  // either direction.
  EXPECT_FALSE(ident_eq(s[0].as_ident(), "pu"));
  EXPECT_FALSE(ident_eq(s[1].as_ident(), "pub"));
  EXPECT_TRUE(ident_eq(s[1].as_ident(), "r#pub"));
  EXPECT_FALSE(ident_eq(s[2].as_ident(), "pub"));
}

TEST(ReadTokensUntilPunct, StopsAtDepthZeroAndLeavesTheStop) {
  struct Case {
    const char* input;
    const char* stops;
    const char* read;
    const char* rest;  // the first token left, or "" for the end
  };
  // In `Iterator<Item = Vec<u8>>, U>` the depth goes 1, 2, 1, 0, so neither `>` is a stop although
  // the set names it, and the comma ends the read. In `Clone + 'a> rest` the depth is still 0 at
  // the `>`, which therefore is the stop.
  const Case cases[] = {
      {"fn(u8) -> u8, next", ",", "fn(u8) -> u8", ","},
      {"HashMap<K, V>, next", ",", "HashMap<K, V>", ","},
      {"Iterator<Item = Vec<u8>>, U>", ">,", "Iterator<Item = Vec<u8>>", ","},
      {"Clone + 'a> rest", ">,", "Clone + 'a", ">"},
      {"Fn(u8) -> Box<dyn Fn() -> u8>> rest", ">,", "Fn(u8) -> Box<dyn Fn() -> u8>", ">"},
      {"T: Clone (x) {y}", "{(", "T: Clone", "(x)"},
      {"[a] b {c}", "{(", "[a] b", "{c}"},
      {"<T as X<{ 1 }>>::Y: Z { body }", "{;", "<T as X<{ 1 }>>::Y: Z", "{ body }"},
      {"F: Fn(u8) -> u8, (A, B): Copy; rest", "{;", "F: Fn(u8) -> u8, (A, B): Copy", ";"},
      {", next", ",", "", ","},
      {"a b c", ",", "a b c", ""},
      {"", ",", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TokenCursor cursor(lex_ok(c.input));
    auto read = read_tokens_until_punct(cursor, c.stops);
    ASSERT_TRUE(read.has_value()) << read.error().to_string();
    EXPECT_TRUE(trees_match(*read, c.read));
    // Draining the cursor shows that the stop was left in place, as the first remaining token.
    wexel::Vec<TokenTree> rest;
    while (wexel::Optional<TokenTree> t = cursor.next()) rest.push_back(std::move(*t));
    if (*c.rest == '\0') {
      EXPECT_TRUE(rest.empty());
    } else {
      ASSERT_FALSE(rest.empty());
      // Just the first remaining token is compared; after `T: Clone`, for example, both `(x)` and
      // `{y}` are left.
      EXPECT_TRUE(trees_match({rest[0]}, c.rest));
    }
  }
}

TEST(ReadTokensUntilPunct, StrayCloserFailsAtItsSpan) {
  struct Case {
    const char* input;
    const char* stops;
    const char* message;
    const char* where;
  };
  // In `T: X<u8>> {}` the `>` in column 8 closes the `<`, so the one in column 9 is the stray. The
  // stops are listed in the order in which the caller gave them.
  const Case cases[] = {
      {"a >", ",", "Invalid rust syntax, expected one of [','], got '>'", "1:3"},
      {"T: X<u8>> {}", "{;", "Invalid rust syntax, expected one of ['{', ';'], got '>'", "1:9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Located src(c.input);
    TokenCursor cursor(src.tokens);
    auto read = read_tokens_until_punct(cursor, c.stops);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind(), ErrorKind::InvalidRustSyntax);
    // The reader supplies the text from "one of" on; the words before it come from the error
    // itself.
    EXPECT_EQ(read.error().to_string(), c.message);
    EXPECT_EQ(src.where(read.error().span()), c.where);
  }
}

TEST(ReadTokensUntilPunct, OpenerInTheStopSetIsNeverAStop) {
  TokenCursor cursor(lex_ok("Vec<u8>, x"));
  // With `<` as a stop the read would end after `Vec`; instead it opens a level, and the comma
  // after the closing `>` ends the read.
  auto read = read_tokens_until_punct(cursor, "<,");
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(trees_match(*read, "Vec<u8>"));
}

TEST(NoneGroups, LookThroughNestedInvisibleGroups) {
  TokenTree nested = Group(Delimiter::None, build({none_group("'a")}));
  const TokenStream* inner = none_group_stream(nested);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(parse_test::tokens_match(*inner, "'a"));
  // Unwrapping succeeds, but the lifetime `'a` lexes to more than one tree, so there is no sole
  // tree to return.
  EXPECT_EQ(sole_tree_in_none_group(nested), nullptr);
  EXPECT_NE(sole_tree_in_none_group(none_group("u8")), nullptr);
  EXPECT_TRUE(is_empty_none_group(none_group("")));
  // Empty parentheses are a visible group, so being empty is not enough.
  EXPECT_FALSE(is_empty_none_group(lex_ok("()")[0]));
}

}  // namespace
}  // namespace wexel

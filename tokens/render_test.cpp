// Rendering: to_source must lex back to the same trees, spacing included,
// and stay readable; the debug renderings are fixed texts.
#include "tokens/render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include "base/vec.h"

#include "tests/cpp/tree_diff.h"
#include "tokens/lexer.h"

namespace wexel {
namespace {

// The first difference between two streams (kind, text, spacing,
// delimiter), or an empty text.
std::string difference(const TokenStream& a, const TokenStream& b) {
  // Spacing must match exactly, so a `-` that turns from alone to joint counts as a difference.
  // Spans are left out, as rendering moves tokens to other places in the text.
  return testing_support::first_difference(a, b, testing_support::SpacingRule::Exact, /*compare_spans=*/false);
}

// lex(text) -> to_source -> lex gives the same trees.
void expect_round_trip(const std::string& text) {
  auto first = lex(text);
  // A failed ASSERT leaves only this helper, so the caller's loop goes on with its next case. Such
  // an ASSERT also needs the enclosing function to return void.
  ASSERT_TRUE(first) << text << "\n  " << first.error().message;
  std::string rendered = to_source(*first);
  auto second = lex(rendered);
  ASSERT_TRUE(second) << "rendered text does not lex: " << rendered << "\n  " << second.error().message;
  // The trees are compared, not the texts: the rendered text may space tokens differently or write
  // a doc comment as an attribute and still pass.
  EXPECT_EQ(difference(*first, *second), "") << "text:     " << text << "\nrendered: " << rendered;
}

TEST(ToSource, RoundTripsLexedText) {
  // Many cases come in pairs that differ in one space. In `a--b` the first `-` is joint, in `a -
  // -b` it is alone, and a renderer that dropped or added that space would change the trees.
  const char* const cases[] = {
      "a - -b",
      "a--b",
      "a- -b",
      "- - -",
      "!!x",
      "&&x",
      "& &x",
      "a && b",
      "* *p",  // puncts that would fuse
      "a. .b",
      "a..b",
      "a . . b",
      "x.0.1",
      "x.0 .1",
      "1 .foo",
      "1.",
      "1. .",
      "1..2",  // dots and numbers
      "1.0.x",
      "0x1 .e",
      "1u8 .x",
      "\"s\".len()",
      "'c'.x",
      "r#\"x\"#.y",
      "'a'",
      "'a",
      "'a 'b",
      "&'a T",
      "<'a>",
      "x 'a",
      "'r#a",
      "'a: 'b",  // lifetimes and chars
      "/ /",
      "/ *",
      "+/**/+",
      "+ /",
      "a/b",
      "*/ x",  // no comment may appear
      "/// d\nx",
      "//! d",
      "/** d */",
      "/// \"q\" \\ \u0301",  // doc comments
      "a \"x\"",
      "b \"x\"",
      "r \"x\"",
      "br \"x\"",
      "c \"x\"",
      "a 'b'",  // no new prefixes
      "#\"x\"",
      "# \"x\"",
      "##",
      "# #",
      "#[a] #![b] # ! [c]",
      "f(a)(b) [c][d] {e}{}",
      "m!(x) m![y] m!{z} m ! (w)",
      "!(a) ![b] -(c)",
      "a::b ::c :: d a:b a : b a: :b <T>::f T::<U> ::<",
      "x<y x < y Vec<Vec<T>> Vec<Vec<T> > a<-b a< -b a <= b a<=b -> => >= >>= <<= ..=",
      "impl<T: Clone> Foo<T> for Bar where T: 'static, for<'a> F: Fn(&'a u8) -> &'a u8 {}",
      "x?; x ? ; (x)?.y",
      "a, b; c , d ;",
      "$x $ y $($z),*",
      "return -1; *p = -x; a - b; a-b; !c; a!=b; &mut x; & mut x; a & b; a &b",
      "0.5f32 1e10 0x_ff_u8 b'x' c\"c\" cr#\"r\"#",
      "é ü r#é 'é",
      "",
  };
  // The last case is the empty text, so a stream without trees must render to something that lexes
  // to no trees either.
  for (const char* text : cases) expect_round_trip(text);
}

// A text that starts with `#!` not followed by `[` reads as a shebang
// line; streams that start with those tokens are rendered so that they do
// not.
TEST(ToSource, NeverStartsWithAShebang) {
  // The brackets keep each `#!` away from the start of the text, where the lexer would drop it as
  // a shebang line. The last group has a comment between `!` and `[v]`; it leaves no tree behind,
  // so the third tree there is still a `[` group.
  auto lexed = lex("[#!=y] [#!y] [#![z]] [#! [w]] [#!//c\n[v]]");
  ASSERT_TRUE(lexed);
  for (const TokenTree& group : *lexed) {
    const TokenStream& inner = group.as_group().stream();
    // Only the inside of the group is rendered, which puts the `#` first in the new text, the
    // position where a shebang line could be read.
    std::string rendered = to_source(inner);
    auto again = lex(rendered);
    ASSERT_TRUE(again) << rendered;
    EXPECT_EQ(difference(inner, *again), "") << "rendered: " << rendered;
  }
  // The leading space is the whole protection: the text no longer begins with `#!`, while `#`, `!`
  // and `=` keep their joint spacing.
  EXPECT_EQ(to_source(lexed->trees()[0].as_group().stream()), " #!= y");
  // With a `[` group as third tree this is an inner attribute, not a shebang, so no space is put
  // first.
  EXPECT_EQ(to_source(lexed->trees()[2].as_group().stream()), "#![z]");
}

TEST(ToSource, RoundTripsTypicalGeneratedCode) {
  expect_round_trip(
      "impl<__Context, T: ::wexel::Decode<__Context>> ::wexel::Decode<__Context> for Pair<T> {\n"
      "    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(decoder: &mut __D)\n"
      "        -> core::result::Result<Self, ::wexel::error::DecodeError> {\n"
      "        let variant_index = <u32 as ::wexel::Decode<__D::Context>>::decode(decoder)?;\n"
      "        match variant_index { 0u32 => core::result::Result::Ok(Self::A {}), variant => "
      "core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant { found: variant, "
      "type_name: \"Pair\", allowed: &::wexel::error::AllowedEnumVariants::Range { min: 0, max: 0 } }) }\n"
      "    }\n"
      "}\n");
}

// Random token soups: whatever lexes must survive the round trip.
TEST(ToSource, RoundTripsArbitraryTokenSoups) {
  // Pieces are joined without separators, so neighbours may fuse into other tokens, such as `a`
  // and `1` into `a1`. The single space is listed twice, which doubles its share.
  const char* const pieces[] = {"a", "r#b", "_", "'l", "'c'", "1",  "1.",   "1.5",     "0x1", "\"s\"", "b\"t\"",
                                "+", "-",   "*", "/",  ".",   ",",  ";",    ":",       "::",  "<",     ">",
                                "=", "!",   "&", "|",  "#",   "$",  "?",    "'",       "(",   ")",     "[",
                                "]", "{",   "}", " ",  " ",   "\n", "/**/", "/// d\n", "é"};
  // The fixed seed gives the same soups on every run, so a failure can be repeated.
  uint32_t seed = 99;
  auto next = [&seed]() {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined and part of the generator.
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly: multiplier and increment are both odd, so
    // the lowest bit just alternates (99 is odd, the next seed even). Dropping eight bits keeps
    // that pattern out of `% 16`.
    return seed >> 8;
  };
  int lexed = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Between 1 and 16 pieces, never an empty text.
    size_t n = 1 + next() % 16;
    for (size_t i = 0; i < n; ++i) text += pieces[next() % (sizeof pieces / sizeof pieces[0])];
    auto first = lex(text);
    // Unbalanced brackets and lone quotes make many soups fail to lex. These say nothing about the
    // renderer and are skipped, not counted.
    if (!first) continue;
    ++lexed;
    std::string rendered = to_source(*first);
    auto second = lex(rendered);
    ASSERT_TRUE(second) << "text: " << text << "\nrendered: " << rendered << "\n" << second.error().message;
    ASSERT_EQ(difference(*first, *second), "") << "text:     " << text << "\nrendered: " << rendered;
  }
  EXPECT_GT(lexed, 1000);  // the soup must exercise the renderer, not only the lexer
}

TEST(ToSource, IsReadable) {
  auto render = [](const char* text) {
    auto lexed = lex(text);
    // A lex failure is returned as text, so it shows up as a mismatch in the EXPECT_EQ with the
    // lexer's message in it.
    return lexed ? to_source(*lexed) : "does not lex: " + lexed.error().message;
  };
  // Spaces of the input are not kept as such; the renderer chooses its own. The one in `T:
  // ::wexel` has to stay, because the first `:` is alone and would become joint if written against
  // the next.
  EXPECT_EQ(render("impl < T : :: wexel :: Encode > :: wexel :: Encode for Foo < T > where T : Clone { }"),
            "impl<T: ::wexel::Encode> ::wexel::Encode for Foo<T> where T: Clone {}");
  EXPECT_EQ(render("fn encode<__E: ::wexel::enc::Encoder>(&self, encoder: &mut __E) -> core::result::Result<(), E> {"
                   " ::wexel::Encode::encode(&self.a, encoder)?; Ok(()) }"),
            "fn encode<__E: ::wexel::enc::Encoder>(&self, encoder: &mut __E) -> core::result::Result<(), E> {"
            " ::wexel::Encode::encode(&self.a, encoder)?; Ok(()) }");
  // A doc comment is held as the tokens of a `doc` attribute and comes out in that form. The space
  // after `///` belongs to the string, hence `" Doc."`.
  EXPECT_EQ(render("/// Doc.\n#[derive(Debug)] struct S<'a>(&'a [u8; 4], Vec<Vec<u8>>);"),
            "#[doc = \" Doc.\"] #[derive(Debug)] struct S<'a>(&'a [u8; 4], Vec<Vec<u8>>);");
  EXPECT_EQ(render("let x = -1; x.0.1; v.iter().collect::<Vec<_>>(); println!(\"{}\", !a);"),
            "let x = -1; x.0.1; v.iter().collect::<Vec<_>>(); println!(\"{}\", !a);");
  EXPECT_EQ(render("a - -b; 1 .foo; a. .b"), "a - -b; 1 .foo; a. .b");
}

// Punct's constructor aborts on a character that is not punctuation, so a bad case here ends the
// run instead of failing one check.
Punct punct(char ch, Spacing spacing) { return Punct(ch, spacing); }

// Streams built token by token may hold neighbours that would fuse or
// change kind if written together; the renderer keeps them apart.
TEST(ToSource, KeepsBuiltTokensApart) {
  struct Case {
    wexel::Vec<TokenTree> trees;
    const char* text;
  };
  // The text is taken without a check, so each case is responsible for giving a real literal.
  auto lit = [](const char* text) { return TokenTree(Literal::unchecked(text, Span::call_site())); };
  auto id = [](const char* text) { return TokenTree(Ident(text, Span::call_site())); };
  Case cases[] = {
      {{punct('-', Spacing::Alone), punct('-', Spacing::Alone)}, "- -"},
      {{punct('-', Spacing::Joint), punct('>', Spacing::Alone)}, "->"},
      {{punct('/', Spacing::Joint), punct('/', Spacing::Alone)}, "/ /"},  // never a comment
      {{punct('/', Spacing::Joint), punct('*', Spacing::Alone)}, "/ *"},
      {{id("a"), lit("\"x\"")}, "a \"x\""},  // not a prefixed literal
      {{id("r"), lit("\"x\"")}, "r \"x\""},
      {{lit("1"), punct('.', Spacing::Alone), id("foo")}, "1 .foo"},  // not the float 1.
      {{lit("1."), punct('.', Spacing::Alone)}, "1. ."},
      {{lit("0x1"), punct('.', Spacing::Alone), lit("5")}, "0x1 .5"},
      {{id("a"), id("b"), lit("1"), lit("2")}, "a b 1 2"},
      {{punct('\'', Spacing::Joint), id("a")}, "'a"},
      {{id("x"), punct('\'', Spacing::Joint), id("a")}, "x 'a"},
      {{punct('#', Spacing::Alone), punct('!', Spacing::Alone), TokenTree(Group(Delimiter::Bracket, TokenStream()))},
       "# ![]"},
  };
  // A negative number's literal starts with `-`: an alone punct before it
  // must not turn joint. (Its text lexes back as two tokens; no text can
  // hold a negative literal.)
  TokenStream negative;
  negative.push(TokenTree(punct('&', Spacing::Alone)));
  // The minus sign is part of the literal's own text, `-5`, not a punct before it.
  negative.push(TokenTree(Literal::i64_unsuffixed(-5)));
  negative.push(TokenTree(punct('=', Spacing::Alone)));
  negative.push(TokenTree(Literal::i64_unsuffixed(-6)));
  EXPECT_EQ(to_source(negative), "& -5 = -6");

  for (Case& c : cases) {
    TokenStream stream;
    for (TokenTree& t : c.trees) stream.push(t);
    EXPECT_EQ(to_source(stream), c.text);
    auto again = lex(to_source(stream));
    ASSERT_TRUE(again) << c.text;
    // Everything except the joint spacing that no text can carry (a joint
    // `/` before `/`) comes back.
    if (std::string(c.text) != "/ /" && std::string(c.text) != "/ *") {
      EXPECT_EQ(difference(stream, *again), "") << c.text;
    }
  }
}

TEST(ToSource, InvisibleGroupsRenderAsTheirContents) {
  TokenStream inner;
  inner.push(TokenTree(Ident("a", Span::call_site())));
  inner.push(TokenTree(punct('+', Spacing::Alone)));
  inner.push(TokenTree(Literal::i64_unsuffixed(1)));
  TokenStream outer;
  outer.push(TokenTree(punct('*', Spacing::Alone)));
  outer.push(TokenTree(Group(Delimiter::None, inner)));
  outer.push(TokenTree(punct('-', Spacing::Alone)));
  // The empty group adds neither text nor a second space: the result has `- b` with a single
  // space.
  outer.push(TokenTree(Group(Delimiter::None, TokenStream())));
  outer.push(TokenTree(Ident("b", Span::call_site())));
  // Only the text is checked, as lexing it could not bring the invisible groups back.
  EXPECT_EQ(to_source(outer), "*a + 1 - b");
}

TEST(ToSource, DeepNestingIsWalkedWithoutRecursion) {
  std::string text = std::string(1024, '(') + "x" + std::string(1024, ')');
  auto lexed = lex(text);
  ASSERT_TRUE(lexed);
  // Nested parentheses get no padding, so the output equals the input character for character at
  // all 1024 levels.
  EXPECT_EQ(to_source(*lexed), text);
  std::string debug = debug_string(*lexed);
  // `rfind` with position 0 can match only at the very start, which makes this a prefix test
  // without searching the long text.
  EXPECT_EQ(debug.rfind("TokenStream [Group { delimiter: Parenthesis, stream: TokenStream [Group {", 0), 0u);
}

TEST(DebugString, Forms) {
  // STREQ compares the characters; EXPECT_EQ on these C strings would compare pointers.
  EXPECT_STREQ(debug_name(Delimiter::Parenthesis), "Parenthesis");
  EXPECT_STREQ(debug_name(Delimiter::Brace), "Brace");
  EXPECT_STREQ(debug_name(Delimiter::Bracket), "Bracket");
  EXPECT_STREQ(debug_name(Delimiter::None), "None");

  auto lexed = lex("foo r#fn 'a + += 5u8 \"s\\\"\" { x , [ ] }");
  ASSERT_TRUE(lexed);
  // A lifetime shows as two trees, a joint `'` and an identifier. In `+ +=` the first `+` is alone
  // because a space follows, the second joint to `=`. Literals appear as their source text, so the
  // `\"` in the string is not escaped again.
  EXPECT_EQ(debug_string(*lexed),
            "TokenStream [Ident { ident: \"foo\" }, Ident { ident: \"r#fn\" }, Punct { ch: '\\'', spacing: Joint }, "
            "Ident { ident: \"a\" }, Punct { ch: '+', spacing: Alone }, Punct { ch: '+', spacing: Joint }, "
            "Punct { ch: '=', spacing: Alone }, Literal { lit: 5u8 }, Literal { lit: \"s\\\"\" }, "
            "Group { delimiter: Brace, stream: TokenStream [Ident { ident: \"x\" }, Punct { ch: ',', spacing: Alone }, "
            "Group { delimiter: Bracket, stream: TokenStream [] }] }]");
  EXPECT_EQ(debug_string((*lexed)[0]), "Ident { ident: \"foo\" }");
  EXPECT_EQ(debug_string(TokenStream()), "TokenStream []");
  EXPECT_EQ(debug_string(TokenTree(Group(Delimiter::None, TokenStream()))),
            "Group { delimiter: None, stream: TokenStream [] }");

  // Line and column count from 1: the quote follows a newline and two spaces, so it stands at 2:3,
  // the place where the string opens rather than where the text ends.
  auto bad = lex("a\n  \"x");
  ASSERT_FALSE(bad);
  EXPECT_EQ(debug_string(bad.error()),
            "LexError { message: \"unterminated double quote string at 2:3\", line: 2, column: 3 }");
  // Built by hand to hold a quote, a backslash and a newline, each of which must become a
  // two-character escape in the quoted message.
  LexError quoted{"a \"b\" \\ \n", 1, 2};
  EXPECT_EQ(debug_string(quoted), "LexError { message: \"a \\\"b\\\" \\\\ \\n\", line: 1, column: 2 }");
}

}  // namespace
}  // namespace wexel

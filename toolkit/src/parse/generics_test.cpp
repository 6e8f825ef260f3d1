/*
 * Feeds Rust source text and hand-built token streams to the generics and where-clause parsers,
 * then checks the parsed parts, the renderings made from them and the place where the cursor
 * stops. Most tests are tables of cases run through take_generics or take_where, which record a
 * parse error as a test failure and still return a value, so the remaining checks can run. Located
 * turns a span back into line and column, while build and none_group compose the streams that
 * macros produce. The last two tests change a where-clause by pushing predicates and check the
 * comma rule and that a failed push leaves the list alone.
 */
#include "toolkit/src/parse/generics.h"

#include <gtest/gtest.h>

#include "tokens/render.h"
#include "toolkit/src/parse/test_support.h"

namespace wexel {
namespace {

using parse_test::build;
using parse_test::lex_ok;
using parse_test::Located;
using parse_test::none_group;
using parse_test::tokens_match;
using parse_test::trees_match;

// Parses a list that must be present, and which must be followed by nothing or by the identifier
// `rest`. The checks are EXPECT and ADD_FAILURE because the fatal ASSERT macros only work in
// functions returning void. After a failure the caller gets an empty list, so it should check the
// parameter count before indexing.
Generics take_generics(TokenStream input) {
  TokenCursor cursor(std::move(input));
  auto got = Generics::try_take(cursor);
  EXPECT_TRUE(got.has_value()) << got.error().to_string();
  // Two layers are tested: the Result may hold an error, and a successful Result may hold an
  // absent list.
  if (!got || !got->has_value()) {
    ADD_FAILURE() << "no generics";
    return Generics({});
  }
  // The at_end test comes first so that the pointer from peek is dereferenced only while a token
  // is left.
  EXPECT_TRUE(cursor.at_end() || cursor.peek()->is_ident("rest")) << "left unread";
  // The first dereference opens the Result, the second the Optional inside it.
  return std::move(**got);
}

// Gives the kind as text so that a failed comparison prints a readable word instead of an enum's
// raw value.
const char* kind_name(Generic::Kind kind) {
  switch (kind) {
    case Generic::Kind::Lifetime: return "lifetime";
    case Generic::Kind::Type: return "type";
    case Generic::Kind::Const: return "const";
  }
  // Reached only for a value outside the enumerators. With no default case, compilers can warn
  // when a new enumerator is not handled above.
  return "?";
}

// What one parsed parameter should hold. The constraints leave out the `:`, the default leaves out
// the `=`, and a lifetime's name leaves out its apostrophe.
struct Param {
  Generic::Kind kind;
  const char* name;
  const char* constraints;
  const char* default_value;
};

// Each input is checked as a parameter list, in type position (names only) and in impl position
// (bounds kept, defaults dropped). What makes the split hard is nesting: in `<T: Iterator<Item =
// u8> = Empty<u8>>` the first `=` lies inside inner angle brackets and belongs to the bound, while
// the second starts the default. Likewise the `>` of `->` must not close the list.
TEST(GenericsTryTake, ParsesParametersAndRendersBothPositions) {
  using K = Generic::Kind;
  struct Case {
    const char* input;
    wexel::Vec<Param> params;
    const char* type_position;
    const char* impl_position;
  };
  // Some inputs are looser than their renderings: `<T U>` is read as two parameters and rendered
  // as `<T, U>`, and the trailing comma of `<T,>` is not reproduced.
  const Case cases[] = {
      {"<>", {}, "<>", "<>"},
      {"<'a, 'b: 'a, T: Clone + 'a, const N: usize>",
       {{K::Lifetime, "a", "", ""},
        {K::Lifetime, "b", "'a", ""},
        {K::Type, "T", "Clone + 'a", ""},
        {K::Const, "N", "usize", ""}},
       "<'a, 'b, T, N>",
       "<'a, 'b: 'a, T: Clone + 'a, const N: usize>"},
      {"<T = u8>", {{K::Type, "T", "", "u8"}}, "<T>", "<T>"},
      {"<T U>", {{K::Type, "T", "", ""}, {K::Type, "U", "", ""}}, "<T, U>", "<T, U>"},
      {"<T,>", {{K::Type, "T", "", ""}}, "<T>", "<T>"},
      {"<T: Fn(u8) -> u8>", {{K::Type, "T", "Fn(u8) -> u8", ""}}, "<T>", "<T: Fn(u8) -> u8>"},
      {"<T: Iterator<Item = u8>, U>",
       {{K::Type, "T", "Iterator<Item = u8>", ""}, {K::Type, "U", "", ""}},
       "<T, U>",
       "<T: Iterator<Item = u8>, U>"},
      {"<T: ?Sized>", {{K::Type, "T", "?Sized", ""}}, "<T>", "<T: ?Sized>"},
      {"<T: for<'a> Fn(&'a u8) -> &'a u8>",
       {{K::Type, "T", "for<'a> Fn(&'a u8) -> &'a u8", ""}},
       "<T>",
       "<T: for<'a> Fn(&'a u8) -> &'a u8>"},
      {"<'a: 'b + 'c, 'b, 'c>",
       {{K::Lifetime, "a", "'b + 'c", ""}, {K::Lifetime, "b", "", ""}, {K::Lifetime, "c", "", ""}},
       "<'a, 'b, 'c>",
       "<'a: 'b + 'c, 'b, 'c>"},
      {"<T: PartialEq<[u8; 3]>>", {{K::Type, "T", "PartialEq<[u8; 3]>", ""}}, "<T>", "<T: PartialEq<[u8; 3]>>"},
      {"<T = fn() -> u8>", {{K::Type, "T", "", "fn() -> u8"}}, "<T>", "<T>"},
      {"<T = <u8 as X>::Y, U>", {{K::Type, "T", "", "<u8 as X>::Y"}, {K::Type, "U", "", ""}}, "<T, U>", "<T, U>"},
      // Defaults are split off after bounds and const types too, and never
      // written in impl position.
      {"<T: Clone = u8>", {{K::Type, "T", "Clone", "u8"}}, "<T>", "<T: Clone>"},
      {"<T: Iterator<Item = u8> = Empty<u8>>",
       {{K::Type, "T", "Iterator<Item = u8>", "Empty<u8>"}},
       "<T>",
       "<T: Iterator<Item = u8>>"},
      {"<T: = u8>", {{K::Type, "T", "", "u8"}}, "<T>", "<T>"},
      {"<const N: usize = 3>", {{K::Const, "N", "usize", "3"}}, "<N>", "<const N: usize>"},
      {"<const N: usize = { 1 + 2 }, T>",
       {{K::Const, "N", "usize", "{ 1 + 2 }"}, {K::Type, "T", "", ""}},
       "<N, T>",
       "<const N: usize, T>"},
      {"<const N: i32 = -1>", {{K::Const, "N", "i32", "-1"}}, "<N>", "<const N: i32>"},
      // Attributes on parameters are dropped.
      {"<#[cfg(x)] T, #[a] #[b] 'a, #[c] const N: u8>",
       {{K::Type, "T", "", ""}, {K::Lifetime, "a", "", ""}, {K::Const, "N", "u8", ""}},
       "<T, 'a, N>",
       "<T, 'a, const N: u8>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The added `rest` shows that parsing stops right after the closing `>`: for `<T> rest` the
    // cursor must stand at `rest`, not past it.
    Generics g = take_generics(lex_ok(std::string(c.input) + " rest"));
    // Fatal on a mismatch, since the loop below indexes the parsed list by the expected count.
    ASSERT_EQ(g.params().size(), c.params.size());
    for (size_t i = 0; i < c.params.size(); ++i) {
      SCOPED_TRACE(i);
      const Generic& p = g.params()[i];
      EXPECT_STREQ(kind_name(p.kind()), kind_name(c.params[i].kind));
      EXPECT_EQ(p.ident().to_string(), c.params[i].name);
      EXPECT_TRUE(trees_match(p.constraints(), c.params[i].constraints));
      EXPECT_TRUE(trees_match(p.default_value(), c.params[i].default_value));
    }
    EXPECT_TRUE(tokens_match(g.type_generics(), c.type_position));
    // With no extra lifetimes or types, the impl rendering shows the definition's own parameters
    // alone.
    EXPECT_TRUE(tokens_match(g.impl_generics_with_additional({}, {}), c.impl_position));
  }
}

// Absence is a successful result, not an error, and must leave the cursor unmoved. A `where` or a
// body that comes next is still to be read by the parser that follows.
TEST(GenericsTryTake, AbsentWithoutAngleBracket) {
  for (const char* input : {"{ a: u8 }", "where T: Copy {}", "(u8);", ";", ""}) {
    SCOPED_TRACE(input);
    TokenCursor cursor(lex_ok(input));
    auto got = Generics::try_take(cursor);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
    EXPECT_EQ(cursor.position(), 0u);
  }
}

TEST(GenericsTryTake, KeepsTheInputsSpansAndConstKeyword) {
  // Columns count from 1: `<` is 1, the apostrophe 2, `a` 3, `T` 6, `Clone` 9 and `const` 16. The
  // lifetime's span is thus that of its name, not of its apostrophe.
  Located src("<'a, T: Clone, const N: usize>");
  TokenCursor cursor(src.tokens);
  auto got = Generics::try_take(cursor);
  ASSERT_TRUE(got.has_value() && got->has_value());
  const Generics& g = **got;
  EXPECT_EQ(src.where(g.params()[0].ident().span()), "1:3");
  EXPECT_EQ(src.where(g.params()[1].ident().span()), "1:6");
  EXPECT_EQ(src.where(g.params()[1].constraints()[0].span()), "1:9");
  // const_keyword aborts for other kinds, so the index must be that of the const parameter.
  EXPECT_EQ(src.where(g.params()[2].const_keyword().span()), "1:16");
  EXPECT_EQ(g.params()[2].const_keyword().to_string(), "const");
  // The const parameter `N` is in neither filtered list, so each holds one of the three
  // parameters.
  ASSERT_EQ(g.iter_generics().size(), 1u);
  EXPECT_EQ(g.iter_generics()[0]->ident().to_string(), "T");
  ASSERT_EQ(g.iter_lifetimes().size(), 1u);
  EXPECT_EQ(g.iter_lifetimes()[0]->ident().to_string(), "a");
  // The renderings reuse the input's identifiers; their own punctuation is
  // new, and a lifetime's apostrophe is joint.
  TokenStream impl = g.impl_generics_with_additional({}, {});
  // The rendering starts with `<`, the apostrophe and `a`, at indexes 0 to 2. The bracket carries
  // the call-site span because it is made by the renderer, while `a` still points into the input.
  EXPECT_TRUE(impl[0].span().is_call_site());
  EXPECT_EQ(impl[1].as_punct().spacing(), Spacing::Joint);
  EXPECT_EQ(src.where(impl[2].span()), "1:3");
}

// An invisible group is looked through where a parameter name is expected but kept whole inside
// bounds and defaults.
TEST(GenericsTryTake, MacroFragmentsParseLikeWrittenOut) {
  // `<$l: $m, $m, T: $b>` with lifetimes 'a, 'b and path Clone: each
  // lifetime and path arrives as an invisible group.
  TokenStream input = build({"<", none_group("'a"), ":", none_group("'b"), ",", none_group("'b"),
                             ", T:", none_group("Clone"), ", X =", none_group("u8"), "> rest"});
  Generics g = take_generics(input);
  ASSERT_EQ(g.params().size(), 4u);
  EXPECT_TRUE(g.params()[0].is_lifetime());
  EXPECT_EQ(g.params()[0].ident().to_string(), "a");
  // One tree, because the lifetime is still wrapped in its group; opened up, it would be two, an
  // apostrophe and an identifier.
  ASSERT_EQ(g.params()[0].constraints().size(), 1u);
  EXPECT_TRUE(g.params()[0].constraints()[0].is_group());
  EXPECT_TRUE(g.params()[1].is_lifetime());
  EXPECT_EQ(g.params()[1].ident().to_string(), "b");
  EXPECT_TRUE(g.params()[2].is_type());
  EXPECT_EQ(g.params()[2].constraints().size(), 1u);
  EXPECT_EQ(g.params()[3].default_value().size(), 1u);
  EXPECT_EQ(to_source(g.type_generics()), to_source(lex_ok("<'a, 'b, T, X>")));
}

// An unexpected token is reported at its own position. When the input runs out inside the list,
// the error points at the opening `<`, as in `<T, U` at 1:1; after `const` it points at that
// keyword, as in `<const` at 1:2.
TEST(GenericsTryTake, ErrorsCarryTheirSpansAndTexts) {
  struct Case {
    const char* input;
    ErrorKind kind;
    std::string message;
    const char* where;
  };
  const std::string expected = "Invalid rust syntax, expected ', > or an ident, got ";
  // Lexed separately, so these tokens sit at other columns than those in the cases. The messages
  // can match only if the debug text holds no position. The parenthesized group counts as one
  // tree, which puts `;` at index 2.
  const TokenStream samples = lex_ok("1 (u8) ;");
  const Case cases[] = {
      {"<", ErrorKind::InvalidRustSyntax, expected + "None", "1:1"},
      {"<T, U", ErrorKind::InvalidRustSyntax, expected + "None", "1:1"},
      {"<T, 1>", ErrorKind::InvalidRustSyntax, expected + "Some(" + debug_string(samples[0]) + ")", "1:5"},
      {"<T, (u8)>", ErrorKind::InvalidRustSyntax, expected + "Some(" + debug_string(samples[1]) + ")", "1:5"},
      {"<; >", ErrorKind::InvalidRustSyntax, expected + "Some(" + debug_string(samples[2]) + ")", "1:2"},
      {"<const>", ErrorKind::ExpectedIdent, "Expected ident", "1:7"},
      {"<const 1>", ErrorKind::ExpectedIdent, "Expected ident", "1:8"},
      {"<const", ErrorKind::ExpectedIdent, "Expected ident", "1:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Located src(c.input);
    TokenCursor cursor(src.tokens);
    auto got = Generics::try_take(cursor);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), c.kind);
    EXPECT_EQ(got.error().to_string(), c.message);
    EXPECT_EQ(src.where(got.error().span()), c.where);
  }
}

TEST(GenericsTryTake, ApostropheWithoutNameIsExpectedIdent) {
  // Lexed text never has a lone apostrophe; a token stream built by hand can.
  TokenTree apostrophe = Punct('\'', Spacing::Joint);
  // The two made-up spans differ so that the checks can tell which token an error points at.
  apostrophe.set_span(Span{41});
  TokenTree close = Punct('>', Spacing::Alone);
  close.set_span(Span{42});
  struct Case {
    TokenStream input;
    Span where;
  };
  // The error takes the span of the token after the apostrophe, or the apostrophe's own when
  // nothing follows. In the last case the next token is `1`, whose span is the call site.
  const Case cases[] = {
      {build({"<", apostrophe, close}), Span{42}},
      {build({"<", apostrophe}), Span{41}},
      {build({"<", apostrophe, "1"}), Span::call_site()},
  };
  for (const Case& c : cases) {
    TokenCursor cursor(c.input);
    auto got = Generics::try_take(cursor);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), ErrorKind::ExpectedIdent);
    EXPECT_EQ(got.error().to_string(), "Expected ident");
    EXPECT_EQ(got.error().span(), wexel::Optional<Span>(c.where));
  }
}

// Extra lifetimes go in front and extra types at the end, which keeps lifetimes ahead of types as
// Rust requires. Callers pass `__de` bare and the rendering adds the apostrophe.
TEST(GenericsRendering, ImplPositionAddsExtrasAroundTheOwnParameters) {
  Generics g = take_generics(lex_ok("<'a, T: Clone = u8>"));
  EXPECT_TRUE(tokens_match(g.impl_generics_with_additional({"__de"}, {}), "<'__de, 'a, T: Clone>"));
  EXPECT_TRUE(
      tokens_match(g.impl_generics_with_additional({"__de"}, {"__Context"}), "<'__de, 'a, T: Clone, __Context>"));
  EXPECT_TRUE(tokens_match(g.impl_generics_with_additional({}, {"__Context"}), "<'a, T: Clone, __Context>"));
  // With no own parameters the brackets are still written, and the extras on either side are
  // joined by a single comma.
  Generics empty({});
  EXPECT_TRUE(tokens_match(empty.impl_generics_with_additional({}, {}), "<>"));
  EXPECT_TRUE(tokens_match(empty.impl_generics_with_additional({"__de"}, {"__C"}), "<'__de, __C>"));
  EXPECT_TRUE(tokens_match(empty.type_generics(), "<>"));
}

// Takes the cursor by reference so that the caller can inspect where parsing stopped. An error
// also comes back as nullopt, but it has been recorded as a failure by then, so a test that
// expects absence cannot pass because of one.
wexel::Optional<GenericConstraints> take_where(TokenCursor& cursor) {
  auto got = GenericConstraints::try_take(cursor);
  EXPECT_TRUE(got.has_value()) << got.error().to_string();
  return got ? std::move(*got) : wexel::nullopt;
}

// The end of the clause depends on angle bracket depth. In `where T: Trait<{ 3 }> {}` the first
// brace group is inside the brackets and stays in the predicate; the second is outside and ends
// the clause. The arrow in `Fn(u8) -> u8` must not count as a closing bracket.
TEST(GenericConstraintsTryTake, RunsToTheBodyOrTheSemicolon) {
  struct Case {
    const char* input;
    const char* constraints;
    const char* rest;
  };
  const Case cases[] = {
      {"where T: Clone, U: Copy { x: T }", "T: Clone, U: Copy", "{ x: T }"},
      {"where 'a: 'static, { }", "'a: 'static,", "{ }"},
      // Parenthesis groups belong to the predicates.
      {"where F: Fn(u8) -> u8 { f: F }", "F: Fn(u8) -> u8", "{ f: F }"},
      {"where (A, B): Trait, [T; 2]: Copy {}", "(A, B): Trait, [T; 2]: Copy", "{}"},
      {"where F: FnOnce() -> (u8, u16), {}", "F: FnOnce() -> (u8, u16),", "{}"},
      {"where for<'a> F: Fn(&'a u8) -> &'a u8 {}", "for<'a> F: Fn(&'a u8) -> &'a u8", "{}"},
      {"where T: Iterator<Item = (u8, u16)> {}", "T: Iterator<Item = (u8, u16)>", "{}"},
      {"where T: Trait<{ 3 }> {}", "T: Trait<{ 3 }>", "{}"},
      {"where <T as X>::Y: Copy {}", "<T as X>::Y: Copy", "{}"},
      // A unit or tuple struct's clause ends at its `;`.
      {"where T: Copy;", "T: Copy", ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TokenCursor cursor(lex_ok(c.input));
    wexel::Optional<GenericConstraints> got = take_where(cursor);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(trees_match(got->constraints(), c.constraints));
    ASSERT_NE(cursor.peek(), nullptr);
    // Only the next tree is compared, which is enough because a whole brace group is one tree. It
    // also shows that the body or `;` is left for the next parser.
    EXPECT_TRUE(trees_match({*cursor.peek()}, c.rest));
  }
}

// The raw identifier `r#where` is an ordinary name in Rust, so it must not start a clause.
TEST(GenericConstraintsTryTake, AbsentWithoutWhere) {
  for (const char* input : {"{ a: T }", "(T);", "r#where T: X {}"}) {
    SCOPED_TRACE(input);
    TokenCursor cursor(lex_ok(input));
    wexel::Optional<GenericConstraints> got = take_where(cursor);
    EXPECT_FALSE(got.has_value());
    EXPECT_EQ(cursor.position(), 0u);
  }
}

TEST(GenericConstraints, WhereClauseAndAddedPredicates) {
  Generics g = take_generics(lex_ok("<T, U>"));
  const Generic& t = g.params()[0];
  const Generic& u = g.params()[1];
  struct Case {
    const char* source;  // the clause after `where`
    const char* expected;
    bool parsed;  // push_parsed_constraint("U: Y") instead of push_constraint(U, "Y")
  };
  // The comma depends on how the list ends: `'a: 'b` gains one before `T: X`, `'a: 'b,` reuses its
  // own, and an empty list gets none.
  const Case cases[] = {
      {"", "T: X", false},
      {"'a: 'b", "'a: 'b, T: X", false},
      {"'a: 'b,", "'a: 'b, T: X", false},
      {"", "T: X, U: Y", true},
      {"'a: 'static,", "'a: 'static, T: X, U: Y", true},
      {"T: Copy", "T: Copy, T: X, U: Y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    GenericConstraints where(lex_ok(c.source).trees());
    if (c.parsed) {
      // This text brings its own names and colons, whereas push_constraint takes only the bound
      // and builds `T: X` from the parameter.
      ASSERT_TRUE(where.push_parsed_constraint("T: X, U: Y").has_value());
    } else {
      ASSERT_TRUE(where.push_constraint(t, "X").has_value());
    }
    EXPECT_TRUE(trees_match(where.constraints(), c.expected));
    EXPECT_TRUE(tokens_match(where.where_clause(), std::string("where ") + c.expected));
  }
  GenericConstraints where(lex_ok("T: Clone").trees());
  ASSERT_TRUE(where.push_constraint(u, "Into<T> + 'static").has_value());
  EXPECT_TRUE(trees_match(where.constraints(), "T: Clone, U: Into<T> + 'static"));
  where.clear();
  EXPECT_TRUE(where.constraints().empty());
  // Clearing removes the predicates but not the keyword, so the rendering is a bare `where`, which
  // Rust accepts as an empty clause.
  EXPECT_TRUE(tokens_match(where.where_clause(), "where"));
}

// The stray `]` makes the text fail to lex. Both push methods run against the same list in turn,
// so a comma or a `T:` left behind by the first would show up in the check.
TEST(GenericConstraints, UnlexableTextChangesNothing) {
  Generics g = take_generics(lex_ok("<T>"));
  GenericConstraints where(lex_ok("T: Copy").trees());
  for (bool parsed : {false, true}) {
    auto got = parsed ? where.push_parsed_constraint("a ] b") : where.push_constraint(g.params()[0], "a ] b");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), ErrorKind::PushParse);
    // The error carries the text as the caller passed it, without the `T:` that push_constraint
    // puts in front.
    EXPECT_EQ(got.error().push_parse_error().code, "a ] b");
    EXPECT_TRUE(trees_match(where.constraints(), "T: Copy"));
  }
}

}  // namespace
}  // namespace wexel

/*
 * Checks what tokens and spans result when template text is filled, lexed and appended to a
 * StreamBuilder. Token comparison and span comparison are kept apart: tokens_equal compares
 * against plainly lexed text, while the spans helper flattens a stream, nested groups included,
 * into one string to hold against an expected one. Each table case goes first through
 * push_template and then through a RepeatedTemplate pushed at several locations, with
 * push_template as the reference. The failure tests start from a builder that already holds a
 * token, so that a partial append would show.
 */
#include "toolkit/src/stream/located_template.h"

#include <gtest/gtest.h>

#include <string>
#include "base/vec.h"

#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"
#include "tokens/render.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {
namespace {

using testing_support::lex_ok;
using testing_support::tokens_equal;

// Every tree of `stream` at every depth, parents first, as "text@span"
// ("g" for a group, "~" marking a located span).
wexel::String spans(const TokenStream& stream) {
  wexel::String out;
  for (const TokenTree& tree : stream) {
    Span span = tree.span();
    // as_punct is the fallthrough, reached only once group, identifier and literal are ruled out.
    // A group gives "g" whatever its delimiter, so a wrong delimiter shows up in tokens_equal and
    // not here.
    wexel::String text = tree.is_group()     ? "g"
                         : tree.is_ident()   ? tree.as_ident().to_string()
                         : tree.is_literal() ? tree.as_literal().to_string()
                                             : wexel::String(1, tree.as_punct().as_char());
    // location() of a plain span is the span itself, so Span{9} prints as "@9" and a span located
    // at it as "@~9"; the call site prints as "@0".
    out += text + "@" + (span.is_located() ? "~" : "") + std::to_string(span.location().id) + " ";
    if (tree.is_group()) out += "[ " + spans(tree.as_group().stream()) + "] ";
  }
  return out;
}

TEST(LocatedSpan, LocatesAtAnotherSpanOnce) {
  const Span at{7};
  const Span located = Span::located_at_call_site(at);
  EXPECT_TRUE(located.is_located());
  EXPECT_FALSE(located.is_call_site());
  EXPECT_EQ(located.location(), at);
  EXPECT_NE(located, at);
  // Locating is idempotent, and the call site stays a plain call site instead of becoming a
  // located one.
  EXPECT_EQ(Span::located_at_call_site(located), located);
  EXPECT_EQ(Span::located_at_call_site(Span::call_site()), Span::call_site());
  EXPECT_EQ(at.location(), at);

  // A source map reports a located span at the location of its span.
  SourceMap map;
  auto lexed = lex("a\n  b", map);
  ASSERT_TRUE(lexed.has_value());
  const SourceLocation* b = map.find(Span::located_at_call_site((*lexed)[1].span()));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->line, 2u);
  EXPECT_EQ(b->column, 3u);
  EXPECT_EQ(b->offset, 4u);
}

TEST(PushTemplate, TokensAreTheFilledTextsAndCarryTheirLocations) {
  // Handed over as a ready token, so where the text still lexes to it the expected span is its own
  // "@3", without "~".
  const TokenTree field = Ident("r#type", Span{3});
  const TokenTree exponent = Ident("e5", Span{3});
  struct Case {
    const char* name;
    const char* form;
    wexel::Vec<TemplateValue> values;
    Span at;
    const char* spans;
  };
  // In `<{}::C<_> as {0}::D<{}>>` the first `{}` takes value 0, `{0}` repeats it without moving
  // on, and the last `{}` takes value 1. The CR LF value is 6 bytes but 5 once read as LF, and the
  // `::` after it must still fall to the template's span. "1" and "e5" fuse into the literal
  // `1e5`, which takes the span of the value it starts in, 9, and the ready token at 3 is not
  // used.
  const Case cases[] = {
      {"nothing located",
       "{}::Encode::encode(&self.{}, encoder)?;",
       {TemplateValue("::w"), TemplateValue("a")},
       Span::call_site(),
       ":@0 :@0 w@0 :@0 :@0 Encode@0 :@0 :@0 encode@0 g@0 [ &@0 self@0 .@0 a@0 ,@0 encoder@0 ] ?@0 ;@0 "},
      {"all at the field, the library path at its literal, the accessor its own token",
       "{}::Encode::encode(&self.{}, encoder)?;",
       {TemplateValue("::w", Span{9}), TemplateValue("r#type", field)},
       Span{5},
       ":@~9 :@~9 w@~9 :@~5 :@~5 Encode@~5 :@~5 :@~5 encode@~5 g@~5 [ &@~5 self@~5 .@~5 r#type@3 ,@~5 "
       "encoder@~5 ] ?@~5 ;@~5 "},
      {"a repeated value, a value over lines and groups inside a value",
       "<{}::C<_> as {0}::D<{}>>",
       {TemplateValue("a\n::b", Span{9}), TemplateValue("(x, [y])", Span{11})},
       Span{5},
       "<@~5 a@~9 :@~9 :@~9 b@~9 :@~5 :@~5 C@~5 <@~5 _@~5 >@~5 as@~5 a@~9 :@~9 :@~9 b@~9 :@~5 :@~5 D@~5 "
       "<@~5 g@~11 [ x@~11 ,@~11 g@~11 [ y@~11 ] ] >@~5 >@~5 "},
      {"a value over a CR LF, which the lexer reads as LF",
       "{}::X({})",
       {TemplateValue("a\r\n::b", Span{9}), TemplateValue("c")},
       Span{5},
       "a@~9 :@~9 :@~9 b@~9 :@~5 :@~5 X@~5 g@~5 [ c@~5 ] "},
      {"a value given as a token that the text around it lexes into another token",
       "{}{}",
       {TemplateValue("1", Span{9}), TemplateValue("e5", exponent)},
       Span{5},
       "1e5@~9 "},
      {"a value at the call site takes the template's location",
       "{}: {}",
       {TemplateValue("0"), TemplateValue("é")},
       Span{5},
       "0@~5 :@~5 é@~5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBuilder out;
    wexel::Vec<wexel::Str> texts;
    for (const TemplateValue& v : c.values) texts.push_back(v.text);
    // The calls below spell out two values or none, so a third would otherwise be dropped
    // unnoticed.
    ASSERT_LE(c.values.size(), 2u);
    Result<Unit> pushed = c.values.size() == 2 ? push_template(out, c.form, {c.values[0], c.values[1]}, c.at)
                                               : push_template(out, c.form, {}, c.at);
    ASSERT_TRUE(pushed.has_value()) << pushed.error().to_string();
    // The tokens are those of the filled text, whatever their spans.
    EXPECT_TRUE(tokens_equal(out.stream(), lex_ok(fill_template(c.form, texts.data(), texts.size(), nullptr))));
    EXPECT_EQ(spans(out.stream()), c.spans);

    // Filled once and appended again and again, at this location and at
    // others, the same trees and spans as push_template appends each time.
    RepeatedTemplate repeated =
        c.values.size() == 2 ? RepeatedTemplate(c.form, {c.values[0], c.values[1]}) : RepeatedTemplate(c.form, {});
    StreamBuilder again;
    StreamBuilder expected;
    // c.at comes back last to show that pushes at other locations leave nothing behind in the
    // stored template. Both builders accumulate over all four rounds, so the comparison after the
    // loop covers every push.
    for (Span at : {c.at, Span{21}, Span::call_site(), c.at}) {
      ASSERT_TRUE(repeated.push(again, at).has_value());
      ASSERT_TRUE((c.values.size() == 2 ? push_template(expected, c.form, {c.values[0], c.values[1]}, at)
                                        : push_template(expected, c.form, {}, at))
                      .has_value());
    }
    EXPECT_TRUE(tokens_equal(again.stream(), expected.stream()));
    EXPECT_EQ(spans(again.stream()), spans(expected.stream()));
  }
}

TEST(RepeatedTemplate, TextThatDoesNotLexFailsLikePushTemplateEveryTime) {
  // The parenthesis is never closed, so the filled text `a::X(` cannot be lexed.
  RepeatedTemplate repeated("{}::X(", {TemplateValue("a", Span{9})});
  StreamBuilder plain;
  Result<Unit> expected = push_template(plain, "{}::X(", {TemplateValue("a", Span{9})}, Span{5});
  ASSERT_FALSE(expected.has_value());
  // The second round shows that the failure is reported again, and not only on the first use.
  for (int use = 0; use < 2; ++use) {
    StreamBuilder out;
    out.ident_str("kept");
    Result<Unit> pushed = repeated.push(out, Span{5});
    ASSERT_FALSE(pushed.has_value());
    EXPECT_EQ(pushed.error().kind(), ErrorKind::PushParse);
    EXPECT_EQ(pushed.error().to_string(), expected.error().to_string());
    // Only "kept" remains: the failed push neither added tokens nor removed what was there.
    EXPECT_EQ(out.stream().size(), 1u);
  }
}

TEST(PushParsed, OneWordIsTheIdentifierTheLexerMakes) {
  // The first eight are ASCII words, which push_parsed turns into an identifier without the lexer;
  // `r` and `br` could also begin a raw string. The rest must miss that shortcut: a space, `#` or
  // `:` is no word character, `1a` starts with a digit and `é` is not ASCII.
  for (const char* text : {"a", "_", "T2", "__Context", "r", "br", "self", "automatically_derived", " a", "a b", "r#a",
                           "1a", "a::b", "é"}) {
    SCOPED_TRACE(text);
    StreamBuilder out;
    ASSERT_TRUE(out.push_parsed(text).has_value());
    EXPECT_TRUE(tokens_equal(out.stream(), lex_ok(text)));
    EXPECT_EQ(spans(out.stream()), spans(lex_ok(text)));
  }
}

TEST(PushTemplate, TextThatDoesNotLexFailsLikePushParsed) {
  StreamBuilder out;
  out.ident_str("kept");
  Result<Unit> pushed = push_template(out, "{}::X(", {TemplateValue("a", Span{9})}, Span{5});
  ASSERT_FALSE(pushed.has_value());
  EXPECT_EQ(pushed.error().kind(), ErrorKind::PushParse);
  EXPECT_FALSE(pushed.error().span().has_value());
  StreamBuilder plain;
  // The template's text with its value already filled in, so both errors must read the same.
  Result<Unit> expected = plain.push_parsed("a::X(");
  EXPECT_EQ(pushed.error().to_string(), expected.error().to_string());
  EXPECT_EQ(out.stream().size(), 1u);
}

TEST(LocateAll, EveryTreeAtEveryDepth) {
  TokenStream stream = lex_ok("T: A<(B, [C])>");
  locate_all(stream.trees(), Span{4});
  EXPECT_EQ(spans(stream), "T@~4 :@~4 A@~4 <@~4 g@~4 [ B@~4 ,@~4 g@~4 [ C@~4 ] ] >@~4 ");
  // A second pass with the call site changes nothing: the trees keep location 4.
  locate_all(stream.trees(), Span::call_site());
  EXPECT_EQ(spans(stream), "T@~4 :@~4 A@~4 <@~4 g@~4 [ B@~4 ,@~4 g@~4 [ C@~4 ] ] >@~4 ");
}

}  // namespace
}  // namespace wexel

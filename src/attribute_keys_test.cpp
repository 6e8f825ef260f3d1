// The keys that route a field, tag a variant or convert the type: what they
// read, which function each impl calls, and where their errors point.
#include <gtest/gtest.h>

#include "host/lexer.h"
#include "src/attribute.h"
#include "src/field_code.h"
#include "tests/cpp/token_compare.h"

namespace wexel {
namespace {

using testing_support::tokens_match;

// Lexes the text as the contents of `[...]`, the form every `T::parse` takes. Text that does not
// lex is reported without stopping the test, so the return still has to cope with it and hands
// back an empty group. The tokens' spans are registered in `map`, which must therefore be the one
// later given to `column_of`.
Group bracket(std::string_view inner, SourceMap& map) {
  auto lexed = lex(inner, map);
  EXPECT_TRUE(lexed.has_value()) << inner;
  return Group(Delimiter::Bracket, lexed ? std::move(lexed).value() : TokenStream());
}

// Column of the error's span, counted from 1. An error without a span, or with a span the map does
// not know, gives 0, which no expected column equals, so a lost span fails the comparison.
uint32_t column_of(const Error& error, const SourceMap& map) {
  if (!error.span()) return 0;
  const SourceLocation* at = map.find(*error.span());
  return at ? at->column : 0;
}

// No setting reads as "-", a text none of the cases uses as a path, so absence can sit in the same
// table as the expected names.
std::string text_or_dash(const std::optional<TextSetting>& setting) { return setting ? setting->text : "-"; }

TEST(FieldKeys, FunctionOfEachImpl) {
  SourceMap map;
  struct Case {
    const char* text;
    const char* encode;
    const char* decode;
    const char* borrow_decode;
  };
  // The second and fourth rows fix the fallback order for borrowing. With only `decode_with = "d"`
  // the borrowing impl also calls `d`, but once `with = "m"` is present, `m::borrow_decode` comes
  // before `d`.
  const Case cases[] = {
      {"wexel(with = \"m\")", "m::encode", "m::decode", "m::borrow_decode"},
      {"wexel(encode_with = \"e\", decode_with = \"d\")", "e", "d", "d"},
      {"wexel(decode_with = \"d\", borrow_decode_with = \"b\")", "-", "d", "b"},
      // A single function wins over the module for its impl only.
      {"wexel(with = \"m\", decode_with = \"d\")", "m::encode", "d", "m::borrow_decode"},
      {"wexel(borrow_decode_with = \"b\", with = \"m\", encode_with = \"e\")", "e", "m::decode", "b"},
      {"wexel(with_serde)", "-", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = FieldAttributes::parse(bracket(c.text, map));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
    // The outer value only says that parsing did not fail; the inner optional says that the
    // attribute was a `wexel` one. Both must hold before `**parsed`.
    ASSERT_TRUE(parsed->has_value());
    const FieldAttributes& s = **parsed;
    EXPECT_EQ(text_or_dash(s.encode_function()), c.encode);
    EXPECT_EQ(text_or_dash(s.decode_function(false)), c.decode);
    EXPECT_EQ(text_or_dash(s.decode_function(true)), c.borrow_decode);
  }

  // `default` comes before the `skip` it depends on, so the pair has to be accepted in this order
  // too.
  auto skipped = FieldAttributes::parse(bracket("wexel(default = \"make\", skip)", map));
  ASSERT_TRUE(skipped.has_value()) << skipped.error().to_string();
  EXPECT_TRUE((*skipped)->skip);
  EXPECT_EQ(text_or_dash((*skipped)->default_fn), "make");
  // A module's functions point at the module's literal.
  auto module = FieldAttributes::parse(bracket("wexel(with = \"m\")", map));
  ASSERT_TRUE(module.has_value());
  // The span is wrapped in an error only so that `column_of` can look it up. In `wexel(with =
  // "m")` the key starts at column 7 and the literal at 14.
  EXPECT_EQ(column_of(Error::custom_at("", (*module)->encode_function()->literal.span()), map), 14u);
}

TEST(VariantKeys, IndexLiterals) {
  SourceMap map;
  struct Case {
    const char* literal;
    // Signed 64 bits hold both the -1 marker and 4294967295, the largest u32.
    int64_t value;  // -1: "Should be a literal u32"
  };
  // The limit is tested from both sides: 4294967295 is read and 4294967296 refused. A suffix other
  // than `u32` is refused even when the number would fit, as in `7u8`.
  const Case cases[] = {
      {"7", 7},          {"7u32", 7},      {"0x1F", 31},        {"0o17", 15},     {"0b101", 5},
      {"1_000", 1000},   {"0", 0},         {"4294967295", 4294967295}, {"0xFFFF_FFFFu32", 4294967295},
      {"4294967296", -1}, {"7u8", -1},     {"7i32", -1},        {"7usize", -1},   {"1.0", -1},
      {"\"7\"", -1},       {"'7'", -1},      {"1e3", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    auto parsed = VariantAttributes::parse(bracket(std::string("wexel(index = ") + c.literal + ")", map));
    if (c.value < 0) {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().to_string(), "Should be a literal u32");
      // The error points at the value, not the key: `wexel(index = ` takes 14 columns, so the
      // literal starts at 15.
      EXPECT_EQ(column_of(parsed.error(), map), 15u);
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
    ASSERT_TRUE((*parsed)->index.has_value());
    EXPECT_EQ((*parsed)->index->value, static_cast<uint32_t>(c.value));
  }
  // An empty list still yields settings, all at their defaults, whereas an attribute of another
  // name yields nothing. `first_settings` relies on the difference: it stops at the first and
  // moves on past the second.
  auto none = VariantAttributes::parse(bracket("wexel()", map));
  ASSERT_TRUE(none.has_value());
  ASSERT_TRUE(none->has_value());
  EXPECT_FALSE((*none)->index.has_value());
  auto other = VariantAttributes::parse(bracket("doc = \" x\"", map));
  ASSERT_TRUE(other.has_value());
  EXPECT_FALSE(other->has_value());
}

// Each level refuses the keys of the others; the keys a level has always
// had keep their old message there.
TEST(Keys, LevelErrors) {
  SourceMap map;
  struct Case {
    const char* text;
    const char* container;
    const char* variant;
    const char* field;
  };
  // A null expectation means that the level accepts the key. It is turned into "ok" before the
  // comparison, since a null pointer cannot be compared as text.
  constexpr const char* kOk = nullptr;
  constexpr const char* kUnknown = "Unknown field attribute";
  const Case cases[] = {
      {"wexel(skip)", "`skip` belongs on a field, not on the type", "`skip` belongs on a field, not on a variant", kOk},
      {"wexel(index = 1)", "`index` belongs on a variant, not on the type", kOk,
       "`index` belongs on a variant, not on a field"},
      {"wexel(from = \"u8\")", kOk, "`from` belongs on the type, not on a variant",
       "`from` belongs on the type, not on a field"},
      {"wexel(with_serde)", kUnknown, "`with_serde` belongs on a field, not on a variant", kOk},
      {"wexel(crate = \"x\")", kOk, "`crate` belongs on the type, not on a variant", kUnknown},
      {"wexel(nothing)", kUnknown, kUnknown, kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto container = ContainerAttributes::parse(bracket(c.text, map));
    auto variant = VariantAttributes::parse(bracket(c.text, map));
    auto field = FieldAttributes::parse(bracket(c.text, map));
    EXPECT_EQ(container ? "ok" : container.error().to_string(), c.container ? c.container : "ok");
    EXPECT_EQ(variant ? "ok" : variant.error().to_string(), c.variant ? c.variant : "ok");
    EXPECT_EQ(field ? "ok" : field.error().to_string(), c.field ? c.field : "ok");
    // Levels that accepted the key contribute a null pointer and are passed over. The others must
    // point at the key itself, at column 7 right after `wexel(`.
    for (const Error* error : {container ? nullptr : &container.error(), variant ? nullptr : &variant.error(),
                               field ? nullptr : &field.error()}) {
      if (error) {
        EXPECT_EQ(column_of(*error, map), 7u);
      }
    }
  }
}

// The container keys that existed before keep replacing an earlier value;
// the added ones may not repeat.
TEST(ContainerKeys, RepetitionAndConversions) {
  SourceMap map;
  // `into` and `from` may stand together because one concerns encoding and the other decoding.
  auto parsed = ContainerAttributes::parse(bracket("wexel(crate = \"a\", into = \"W\", crate = \"b\", from = \"V\")", map));
  ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
  EXPECT_EQ((*parsed)->crate_, "b");
  EXPECT_EQ(text_or_dash((*parsed)->into), "W");
  EXPECT_EQ(text_or_dash((*parsed)->from), "V");
  EXPECT_FALSE((*parsed)->try_from.has_value());
  auto twice = ContainerAttributes::parse(bracket("wexel(try_from = \"a\", try_from = \"b\")", map));
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().to_string(), "`try_from` is given twice");
  // The error points at the second `try_from`: the first item spans columns 7 to 20, then a comma
  // and a space, so the repeated key starts at 23.
  EXPECT_EQ(column_of(twice.error(), map), 23u);
}

TEST(SettingTokens, SpannedAtTheLiteral) {
  SourceMap map;
  auto lit = lex("\"x\"", map);
  ASSERT_TRUE(lit.has_value());
  const Literal literal = (*lit)[0].as_literal();
  // The text deliberately differs from the literal `"x"`, which shows that the tokens come from
  // the text and their spans from the literal alone.
  auto tokens = setting_tokens(TextSetting{"a::b(c)", literal});
  ASSERT_TRUE(tokens.has_value());
  EXPECT_TRUE(tokens_match(*tokens, "a::b(c)"));
  EXPECT_EQ((*tokens)[0].span(), literal.span());
  // Each colon is a token of its own, so `a`, `:`, `:`, `b` take indexes 0 to 3 and the group is
  // at 4. The token inside the group must carry the literal's span as well.
  EXPECT_EQ((*tokens)[4].as_group().stream()[0].span(), literal.span());
  // The unclosed parenthesis makes lexing fail, and that error too must carry the literal's span
  // rather than a position within the text.
  auto bad = setting_tokens(TextSetting{"a(", literal});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind(), ErrorKind::PushParse);
  ASSERT_TRUE(bad.error().span().has_value());
  EXPECT_EQ(*bad.error().span(), literal.span());
}

}  // namespace
}  // namespace wexel

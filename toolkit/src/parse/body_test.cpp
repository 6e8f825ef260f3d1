/*
 * Exercises StructBody::take, EnumBody::take and Fields::names on small pieces of Rust source,
 * checking both what is read and how bad input is reported. Source text is lexed into tokens, a
 * TokenCursor walks them, and the resulting fields or variants are compared with tables of
 * expected values. Inputs that a declarative macro would produce are assembled by hand with
 * invisible groups, since plain text cannot express those. Error cases compare the whole message
 * and the position the error's span points at, so a change of wording or of span in the parser
 * shows up here.
 */
#include "toolkit/src/parse/body.h"

#include <gtest/gtest.h>

#include "base/abort.h"
#include "tokens/render.h"
#include "toolkit/src/parse/test_support.h"

namespace wexel {
namespace {

using parse_test::build;
using parse_test::group_of;
using parse_test::lex_ok;
using parse_test::Located;
using parse_test::none_group;
using parse_test::tokens_match;
using parse_test::trees_match;

// Parses input that must be accepted. The error text is streamed only when the expectation fails,
// so error() is not read on a success. A failure yields a body without fields, which is why
// callers assert that `fields` is present before dereferencing it.
StructBody take_struct(TokenStream input) {
  TokenCursor cursor(std::move(input));
  auto got = StructBody::take(cursor);
  EXPECT_TRUE(got.has_value()) << got.error().to_string();
  return got ? std::move(*got) : StructBody{};
}

// The enum counterpart of take_struct: a failed parse is recorded and gives an empty variant list,
// so callers assert the size before indexing.
EnumBody take_enum(TokenStream input) {
  TokenCursor cursor(std::move(input));
  auto got = EnumBody::take(cursor);
  EXPECT_TRUE(got.has_value()) << got.error().to_string();
  return got ? std::move(*got) : EnumBody{};
}

struct FieldCase {
  const char* name;  // empty for a positional field
  Visibility visibility;
  const char* type;
  // How many attributes stay attached to the field; a doc comment counts as one.
  size_t attributes;
};

// Compares a field list with its table entry by entry. The size is asserted first because the loop
// indexes both lists by the same `i`; that assertion leaves only this helper, and the calling test
// goes on.
void expect_fields(const Fields& fields, const wexel::Vec<FieldCase>& expected) {
  ASSERT_EQ(fields.len(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // Positional fields have no name to compare, and named_fields() is empty for them, so indexing
    // it would run past the end.
    if (fields.is_named()) {
      EXPECT_EQ(fields.named_fields()[i].first.to_string(), expected[i].name);
    }
    const UnnamedField& f = fields.field(i);
    EXPECT_EQ(f.visibility, expected[i].visibility);
    EXPECT_TRUE(trees_match(f.type_tokens, expected[i].type));
    EXPECT_EQ(f.attributes.size(), expected[i].attributes);
    for (const Attribute& a : f.attributes) EXPECT_EQ(a.location, AttributeLocation::Field);
  }
}

TEST(StructBodyTake, ReadsEveryFieldListShape) {
  constexpr Visibility P = Visibility::Public;
  constexpr Visibility I = Visibility::Inherited;
  struct Case {
    const char* input;
    Fields::Kind kind;
    wexel::Vec<FieldCase> fields;
  };
  // The rows fix where a field ends. A trailing comma adds no field, and the commas in `HashMap<K,
  // V>` and `Trait<u8, u16>` belong to the type. The `>` of `->` closes no angle bracket, so
  // `Box<dyn Fn(u8) -> u8 + Send>` stays whole. After `pub`, `(crate)` is part of the visibility,
  // but `(u8, u16)` and `(crate::Foo)` are types. The doc comment and `#[x]` give `r#type` two
  // attributes, while the trailing `#[y]` has no field and vanishes.
  const Case cases[] = {
      {"{}", Fields::Kind::Named, {}},
      {"()", Fields::Kind::Unnamed, {}},
      {"(pub u8, #[x] String,)", Fields::Kind::Unnamed, {{"", P, "u8", 0}, {"", I, "String", 1}}},
      {"{ a: Vec<(u8, u16)>, pub(crate) b: fn(u8) -> u8 }",
       Fields::Kind::Named,
       {{"a", I, "Vec<(u8, u16)>", 0}, {"b", P, "fn(u8) -> u8", 0}}},
      {"{ /// doc\n #[x] pub r#type: u8, #[y] }", Fields::Kind::Named, {{"r#type", P, "u8", 2}}},
      {"(pub (u8, u16), pub (crate::Foo), pub(crate) u8)",
       Fields::Kind::Unnamed,
       {{"", P, "(u8, u16)", 0}, {"", P, "(crate::Foo)", 0}, {"", P, "u8", 0}}},
      {"{ f: Box<dyn Fn(u8) -> u8 + Send>, g: &'a mut [T; N], h: <T as Trait<u8, u16>>::Assoc }",
       Fields::Kind::Named,
       {{"f", I, "Box<dyn Fn(u8) -> u8 + Send>", 0},
        {"g", I, "&'a mut [T; N]", 0},
        {"h", I, "<T as Trait<u8, u16>>::Assoc", 0}}},
      {"(for<'a> fn(&'a u8) -> &'a u8, HashMap<K, V>)",
       Fields::Kind::Unnamed,
       {{"", I, "for<'a> fn(&'a u8) -> &'a u8", 0}, {"", I, "HashMap<K, V>", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    StructBody body = take_struct(lex_ok(c.input));
    // `{}` and `()` must give a present but empty field list; an absent one is reserved for unit
    // structs.
    ASSERT_TRUE(body.fields.has_value());
    EXPECT_EQ(body.fields->kind(), c.kind);
    expect_fields(*body.fields, c.fields);
  }
}

// The `;` has to remain the next token, so that whoever continues with this cursor still sees the
// end of the item.
TEST(StructBodyTake, UnitStructLeavesTheSemicolon) {
  TokenCursor cursor(lex_ok("; rest"));
  auto got = StructBody::take(cursor);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->fields.has_value());
  ASSERT_NE(cursor.peek(), nullptr);
  EXPECT_TRUE(cursor.peek()->is_punct(';'));
}

TEST(StructBodyTake, NamedFieldDefaultIsKeptApart) {
  // The second default contains angle brackets of its own, and the third field has no default, so
  // a default that ran past its comma would swallow `c`.
  StructBody body = take_struct(lex_ok("{ a: u8 = 3, b: Vec<u8> = Vec::<u8>::new(), c: u16 }"));
  ASSERT_TRUE(body.fields.has_value());
  expect_fields(*body.fields, {{"a", Visibility::Inherited, "u8", 0},
                               {"b", Visibility::Inherited, "Vec<u8>", 0},
                               {"c", Visibility::Inherited, "u16", 0}});
  EXPECT_TRUE(trees_match(body.fields->field(0).default_value, "3"));
  EXPECT_TRUE(trees_match(body.fields->field(1).default_value, "Vec::<u8>::new()"));
  EXPECT_TRUE(body.fields->field(2).default_value.empty());
}

TEST(StructBodyTake, MacroFragmentFieldsParseLikeWrittenOut) {
  // `{ $vis $f: $t }` with an empty vis, and `($vis $t)` with `pub`.
  StructBody named =
      take_struct(build({group_of(Delimiter::Brace, {none_group(""), "x:", none_group("Vec<T>"), ","})}));
  // The empty invisible group stands for a `$vis` that matched nothing: it must be passed over as
  // inherited visibility and not taken for the field's name.
  ASSERT_TRUE(named.fields.has_value());
  ASSERT_EQ(named.fields->len(), 1u);
  EXPECT_EQ(named.fields->named_fields()[0].first.to_string(), "x");
  EXPECT_EQ(named.fields->field(0).visibility, Visibility::Inherited);
  // The type fragment stays wrapped in its invisible group, so `Vec<T>` counts as one token tree
  // here and not as four.
  ASSERT_EQ(named.fields->field(0).type_tokens.size(), 1u);
  EXPECT_TRUE(named.fields->field(0).type_tokens[0].is_group());

  // Here the visibility itself arrives inside a group. In the second field the parentheses after
  // `pub` are the tuple type `(u8, u16)`, not a restriction such as `pub(in crate)`.
  StructBody tuple =
      take_struct(build({group_of(Delimiter::Parenthesis, {none_group("pub(in crate)"), none_group("u8"), ",",
                                                           none_group("pub"), none_group("(u8, u16)")})}));
  ASSERT_TRUE(tuple.fields.has_value());
  ASSERT_EQ(tuple.fields->len(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(tuple.fields->field(i).visibility, Visibility::Public);
    ASSERT_EQ(tuple.fields->field(i).type_tokens.size(), 1u);
  }
}

TEST(StructBodyTake, MalformedBodiesFail) {
  // Tokens lexed only so that their debug form can be put into the expected messages: index 0 is
  // `u8`, 1 is `1` and 2 is `=`.
  const TokenStream samples = lex_ok("u8 1 = 3");
  Located a_u8("{ a u8 }");
  Located literal_name("{ 1: u8 }");
  Located bracket("[u8]");
  Located end("");
  Located eq("= 3");
  Located stray("(u8 >)");
  struct LocatedCase {
    // Points at one of the locals above, which therefore have to outlive the table.
    const Located* src;
    std::string message;
    const char* where;
  };
  // The last column is line and column, counted from 1: in `{ a u8 }` the `u8` found in place of
  // the colon starts at 1:5. With no token left to point at, the error falls back to the call
  // site.
  const LocatedCase cases[] = {
      {&a_u8, "Invalid rust syntax, expected :, got Some(" + debug_string(samples[0]) + ")", "1:5"},
      {&literal_name, "Invalid rust syntax, expected ident or end of group, got " + debug_string(samples[1]), "1:3"},
      {&bracket, "Invalid rust syntax, expected brace or parenthesis, found Bracket", "1:1"},
      {&end, "Invalid rust syntax, expected group or punct, got None", "call site"},
      {&eq, "Invalid rust syntax, expected group or punct, got Some(" + debug_string(samples[2]) + ")", "1:1"},
      {&stray, "Invalid rust syntax, expected one of [','], got '>'", "1:5"},
  };
  for (const LocatedCase& c : cases) {
    SCOPED_TRACE(c.message);
    // The cursor gets a copy of the tokens, as `src` is still needed below to turn the error's
    // span into a position.
    TokenCursor cursor(c.src->tokens);
    auto got = StructBody::take(cursor);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), ErrorKind::InvalidRustSyntax);
    EXPECT_EQ(got.error().to_string(), c.message);
    EXPECT_EQ(c.src->where(got.error().span()), c.where);
  }
  // An invisible group is not accepted as a body even if its contents look like a field. The
  // `None` in this message is the group's delimiter, whereas `got None` in the table above means
  // that the input ended.
  TokenCursor none(build({none_group("a: u8")}));
  auto got = StructBody::take(none);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().to_string(), "Invalid rust syntax, expected brace or parenthesis, found None");
}

TEST(FieldsNames, NamesByIdentifierOrPosition) {
  Located tuple_src("(#[a] u8, Vec<u16>,)");
  // The entries of `names` point at attributes owned by `tuple`, so the body has to be kept in a
  // variable while they are in use.
  StructBody tuple = take_struct(tuple_src.tokens);
  wexel::Vec<IdentOrIndex> names = tuple.fields->names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_FALSE(names[0].is_ident());
  EXPECT_EQ(names[1].index(), 1u);
  // The span is that of the type's first token and not of the attribute before it: in `(#[a] u8,
  // Vec<u16>,)` the `#` is at 1:2 but `u8` starts at 1:7.
  EXPECT_EQ(tuple_src.where(names[0].span()), "1:7");
  EXPECT_EQ(tuple_src.where(names[1].span()), "1:11");
  EXPECT_EQ(names[0].attributes().size(), 1u);
  EXPECT_EQ(names[0].to_string_with_prefix("field_"), "field_0");
  EXPECT_EQ(names[1].to_string_with_prefix("field_"), "field_1");
  EXPECT_EQ(names[1].to_string(), "1");
  TokenTree as_tree = names[1].to_token_tree_with_prefix("field_");
  ASSERT_TRUE(as_tree.is_ident());
  EXPECT_EQ(as_tree.as_ident().to_string(), "field_1");
  // The made-up identifier `field_1` carries the span of `Vec`, so compiler messages about it lead
  // back to the field.
  EXPECT_EQ(tuple_src.where(as_tree.span()), "1:11");
  // The abort reaches the test as an InternalAbort exception. ADD_FAILURE is reached only if
  // unwrap_ident returns normally.
  try {
    names[0].unwrap_ident();
    ADD_FAILURE() << "no abort";
  } catch (const InternalAbort& abort) {
    EXPECT_EQ(abort.message, "Expected ident, found Index(0)");
  }

  Located named_src("{ a: u8 }");
  StructBody named = take_struct(named_src.tokens);
  names = named.fields->names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].is_ident());
  EXPECT_EQ(names[0].unwrap_ident().to_string(), "a");
  // The prefix is for positions only; a named field keeps its own name.
  EXPECT_EQ(names[0].to_string_with_prefix("field_"), "a");
  EXPECT_EQ(names[0].to_string(), "a");
  TokenTree ident = names[0].to_token_tree_with_prefix("field_");
  EXPECT_EQ(ident.as_ident().to_string(), "a");
  EXPECT_EQ(named_src.where(ident.span()), "1:3");

  // A positional field without a type is named at the call site.
  StructBody empty_type = take_struct(lex_ok("(,)"));
  names = empty_type.fields->names();
  // A lone comma makes one field with an empty type, unlike `()`, which has no field.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].span().is_call_site());
}

TEST(EnumBodyTake, ReadsVariantsWithTheirFields) {
  // No comma stands between `D { x: u8 }` and `E`, yet four variants are expected: a variant with
  // a field list may be followed directly by the next one.
  EnumBody body = take_enum(lex_ok("{ /// doc\n #[x] A, B(u8, u16), D { x: u8 } E }"));
  ASSERT_EQ(body.variants.size(), 4u);
  const EnumVariant& a = body.variants[0];
  EXPECT_EQ(a.name.to_string(), "A");
  EXPECT_FALSE(a.fields.has_value());
  EXPECT_FALSE(a.discriminant.has_value());
  ASSERT_EQ(a.attributes.size(), 2u);
  EXPECT_EQ(a.attributes[0].location, AttributeLocation::Variant);
  ASSERT_TRUE(body.variants[1].fields.has_value());
  EXPECT_EQ(body.variants[1].fields->kind(), Fields::Kind::Unnamed);
  EXPECT_EQ(body.variants[1].fields->len(), 2u);
  ASSERT_TRUE(body.variants[2].fields.has_value());
  EXPECT_EQ(body.variants[2].fields->kind(), Fields::Kind::Named);
  EXPECT_EQ(body.variants[3].name.to_string(), "E");
}

// An empty brace group and a bare `;` both give no variants, and the `;` stays in the cursor as it
// does for unit structs.
TEST(EnumBodyTake, EmptyBodies) {
  EXPECT_TRUE(take_enum(lex_ok("{}")).variants.empty());
  TokenCursor cursor(lex_ok("; rest"));
  auto got = EnumBody::take(cursor);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->variants.empty());
  EXPECT_TRUE(cursor.peek()->is_punct(';'));
}

TEST(EnumBodyTake, DiscriminantsAreAnyExpression) {
  struct Case {
    const char* expression;
    const char* literal;  // the recorded value, or null when none is recorded
  };
  // A literal is recorded for one literal as written, or for `-` before plain decimal digits:
  // `-0x10`, `-1i8` and `-1_000` give none. The negated value must fit 64 signed bits, so
  // -9223372036854775808 is recorded and -9223372036854775809 is not. The other rows test `<` and
  // `>`: in `1 < 2` and `1 << 3` they are operators, while after `::`, after a type following
  // `as`, or where an operand starts, `<` opens a list whose commas do not end the variant.
  const Case cases[] = {
      {"1", "1"},
      {"0x10", "0x10"},
      {"1u8", "1u8"},
      {"-2", "-2"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-0x10", nullptr},
      {"-1i8", nullptr},
      {"-1_000", nullptr},
      {"-9223372036854775809", nullptr},
      {"1 + 2", nullptr},
      {"CONST", nullptr},
      {"-CONST", nullptr},
      {"(1 << 3)", nullptr},
      {"1 << 3", nullptr},
      {"1 << 3 >> 1", nullptr},
      {"1 < 2", nullptr},
      {"Self::A as isize + 1", nullptr},
      {"foo::<u8, u16>()", nullptr},
      {"foo::<Vec<(u8, u16)>, 3>() + bar::<u8>()", nullptr},
      {"<u8 as Tr<u8, u16>>::C", nullptr},
      {"1 + <u8 as Tr<u8, u16>>::C", nullptr},
      {"-<u8 as Tr<u8, u16>>::C", nullptr},
      {"if N < 3 { 1 } else { 2 }", nullptr},
      {"if <u8 as Tr<u8, u16>>::C > 0 { 1 } else { 2 }", nullptr},
      {"3 as Alias<u8, u16>", nullptr},
      {"3 as crate::Alias<u8, u16> + 1", nullptr},
      {"N as usize >> 2", nullptr},
      {"{ let x = 3; x }", nullptr},
      {"match X { 1 => 2, _ => 3 }", nullptr},
      {"S::<{ 1 }, fn() -> u8>::V", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // The variants after A show that its expression ended at the right comma: if too much were
    // read, Z or Y would be missing, and if too little, extra variants or an error would appear.
    EnumBody body = take_enum(lex_ok(std::string("{ A = ") + c.expression + ", Z, Y = 1 }"));
    ASSERT_EQ(body.variants.size(), 3u);
    const EnumVariant& a = body.variants[0];
    ASSERT_TRUE(a.discriminant.has_value());
    EXPECT_TRUE(trees_match(a.discriminant->tokens, c.expression));
    if (c.literal == nullptr) {
      EXPECT_FALSE(a.discriminant->literal.has_value());
    } else {
      ASSERT_TRUE(a.discriminant->literal.has_value());
      EXPECT_EQ(a.discriminant->literal->to_string(), c.literal);
    }
    EXPECT_EQ(body.variants[1].name.to_string(), "Z");
    EXPECT_FALSE(body.variants[1].discriminant.has_value());
    EXPECT_TRUE(body.variants[2].discriminant.has_value());
  }
}

TEST(EnumBodyTake, AnOpenerLeftUnclosedDoesNotSwallowTheNextVariants) {
  // Not valid Rust, but a `<` taken for an opener and never closed must not
  // carry the rest of the list into the discriminant.
  EnumBody body = take_enum(lex_ok("{ A = 1 + < 2, B = <u8 as X<u8, u16>>::C, C }"));
  ASSERT_EQ(body.variants.size(), 3u);
  // The `<` after `+` stands where an operand starts, so it looks like an opener. As nothing
  // closes it, the comma after `2` must still end the variant.
  EXPECT_TRUE(trees_match(body.variants[0].discriminant->tokens, "1 + < 2"));
  // The other half of the check: here the brackets do close, with `>>` ending two levels, so the
  // comma between `u8` and `u16` stays inside.
  EXPECT_TRUE(trees_match(body.variants[1].discriminant->tokens, "<u8 as X<u8, u16>>::C"));
  EXPECT_EQ(body.variants[2].name.to_string(), "C");
}

// A single literal is kept together with its source position. `-2` is two tokens, so its combined
// literal has no position of its own and gets the call site, while `tokens` still holds the
// original `-` at 1:14.
TEST(EnumBodyTake, LiteralDiscriminantKeepsItsSpanNegatedOneIsNew) {
  Located src("{ A = 1, B = -2, }");
  TokenCursor cursor(src.tokens);
  auto got = EnumBody::take(cursor);
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->variants.size(), 2u);
  EXPECT_EQ(src.where(got->variants[0].discriminant->literal->span()), "1:7");
  EXPECT_TRUE(got->variants[1].discriminant->literal->span().is_call_site());
  EXPECT_EQ(src.where(got->variants[1].discriminant->tokens[0].span()), "1:14");
}

TEST(EnumBodyTake, MacroFragmentsParseLikeWrittenOut) {
  // `$v = $e` with expr fragments, `= $x` with a literal fragment, `-$y`,
  // and an empty `$vis` before a variant.
  TokenStream input =
      build({group_of(Delimiter::Brace, {"A =", none_group("1 + 2"), ", B =", none_group("5"),
                                         ", C =", none_group("-3"), ", D = -", none_group("4"), ",", none_group(""),
                                         "E, F", group_of(Delimiter::Parenthesis, {none_group("u8")})})});
  EnumBody body = take_enum(input);
  ASSERT_EQ(body.variants.size(), 6u);
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  // A's fragment holds three tokens and so records no literal, whereas B's and C's are looked
  // into. D has its `-` outside the group and still gives `-4`.
  const char* literals[] = {nullptr, "5", "-3", "-4"};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(body.variants[i].name.to_string(), names[i]);
    // E and F have no discriminant, and `literals` has only four entries, so the loop must move on
    // before indexing it.
    if (i >= 4) {
      EXPECT_FALSE(body.variants[i].discriminant.has_value());
      continue;
    }
    ASSERT_TRUE(body.variants[i].discriminant.has_value());
    const wexel::Optional<Literal>& lit = body.variants[i].discriminant->literal;
    if (literals[i] == nullptr) {
      EXPECT_FALSE(lit.has_value());
    } else {
      ASSERT_TRUE(lit.has_value());
      EXPECT_EQ(lit->to_string(), literals[i]);
    }
  }
  ASSERT_TRUE(body.variants[5].fields.has_value());
  EXPECT_EQ(body.variants[5].fields->len(), 1u);
}

TEST(EnumBodyTake, MalformedVariantsFail) {
  // Index 1 is a comma, 2 is `1` and 3 is `=`; they supply the debug form of the offending token.
  const TokenStream samples = lex_ok(", , 1 =");
  struct Case {
    const char* input;
    std::string message;
    const char* where;
  };
  // An attribute with no variant after it is an error, whereas a named field list drops it.
  // Running out of tokens inside the braces is reported at the call site, not at the closing
  // brace. The error in `{ A { a u8 } }` comes from the nested field list and keeps its own
  // position, 1:9.
  const Case cases[] = {
      {"{ A(u8) 1 }", "Invalid rust syntax, expected group, comma or =, got Some(" + debug_string(samples[2]) + ")",
       "1:9"},
      {"{ A(u8) (u16) }",
       "Invalid rust syntax, expected group, comma or =, got Some(" + debug_string(lex_ok("(u16)")[0]) + ")", "1:9"},
      {"{ A [u8] }", "Invalid rust syntax, expected Brace or parenthesis, found Bracket", "1:5"},
      {"{ 1 }", "Invalid rust syntax, expected ident, got Some(" + debug_string(samples[2]) + ")", "1:3"},
      {"{ A, #[a] }", "Invalid rust syntax, expected ident, got None", "call site"},
      {"{ A = }", "Invalid rust syntax, expected literal, got None", "call site"},
      {"{ A = , B }", "Invalid rust syntax, expected literal, got Some(" + debug_string(samples[1]) + ")", "1:7"},
      {"{ A = - }", "Invalid rust syntax, expected literal, got None", "call site"},
      {"{ A { a u8 } }", "Invalid rust syntax, expected :, got Some(" + debug_string(lex_ok("u8")[0]) + ")", "1:9"},
      {"", "Invalid rust syntax, expected group or ;, got None", "call site"},
      {"= 1", "Invalid rust syntax, expected group or ;, got Some(" + debug_string(samples[3]) + ")", "1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Located src(c.input);
    TokenCursor cursor(src.tokens);
    auto got = EnumBody::take(cursor);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), ErrorKind::InvalidRustSyntax);
    EXPECT_EQ(got.error().to_string(), c.message);
    EXPECT_EQ(src.where(got.error().span()), c.where);
  }
}

}  // namespace
}  // namespace wexel

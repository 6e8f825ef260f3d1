#include "toolkit/src/parse/attributes.h"

#include <gtest/gtest.h>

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

TEST(AttributeTryTake, CapturesEveryOuterAttributeInOrder) {
  // The lone `#` in column 6 is dropped, and the doc comment reaches the cursor as `#[doc = "
  // doc"]` with its leading space kept, so this source gives three attributes.
  Located src("#[a] # #[b = \"x\"] /// doc\n struct");
  TokenCursor cursor(src.tokens);
  auto attrs = Attribute::try_take(AttributeLocation::Variant, cursor);
  ASSERT_TRUE(attrs.has_value()) << attrs.error().to_string();
  ASSERT_EQ(attrs->size(), 3u);
  for (const Attribute& a : *attrs) {
    EXPECT_EQ(a.location, AttributeLocation::Variant);
    EXPECT_EQ(a.punct.as_char(), '#');
    EXPECT_EQ(a.tokens.delimiter(), Delimiter::Bracket);
  }
  EXPECT_TRUE(tokens_match((*attrs)[0].tokens.stream(), "a"));
  EXPECT_TRUE(tokens_match((*attrs)[1].tokens.stream(), "b = \"x\""));
  EXPECT_TRUE(tokens_match((*attrs)[2].tokens.stream(), "doc = \" doc\""));
  // `# #[b]`: the attribute's `#` is the second one.
  EXPECT_EQ(src.where((*attrs)[1].punct.span()), "1:8");
  EXPECT_EQ(src.where((*attrs)[1].tokens.span()), "1:9");
  ASSERT_NE(cursor.peek(), nullptr);
  EXPECT_TRUE(cursor.peek()->is_ident("struct"));
}

TEST(AttributeTryTake, NothingToTakeLeavesTheCursor) {
  TokenCursor cursor(lex_ok("pub struct S;"));
  auto attrs = Attribute::try_take(AttributeLocation::Container, cursor);
  ASSERT_TRUE(attrs.has_value());
  EXPECT_TRUE(attrs->empty());
  // Position 0 shows that finding no `#` takes nothing, so `pub` is still there for
  // visibility_try_take.
  EXPECT_EQ(cursor.position(), 0u);
}

TEST(AttributeTryTake, MetaFragmentIsUnwrapped) {
  // `#[$m]` with `$m:meta` arrives as a bracket group holding one invisible
  // group.
  TokenStream input = build({"#", group_of(Delimiter::Bracket, {none_group("wexel(crate = \"x\")")}), "struct"});
  TokenCursor cursor(input);
  auto attrs = Attribute::try_take(AttributeLocation::Container, cursor);
  ASSERT_TRUE(attrs.has_value());
  ASSERT_EQ(attrs->size(), 1u);
  EXPECT_EQ((*attrs)[0].tokens.delimiter(), Delimiter::Bracket);
  // The content is replaced only when it is exactly one invisible group. Without that step the
  // stream would hold a single group here, and code looking for `wexel` as the first token would
  // not find it.
  EXPECT_TRUE(tokens_match((*attrs)[0].tokens.stream(), "wexel(crate = \"x\")"));
}

TEST(AttributeTryTake, MalformedAttributesFail) {
  struct Case {
    const char* input;
    std::string message;
    const char* where;
  };
  const TokenStream bang = lex_ok("!");
  const TokenStream ident = lex_ok("x");
  const Case cases[] = {
      {"#(a)", "Invalid rust syntax, expected [] bracket, got Parenthesis", "1:2"},
      {"#{a}", "Invalid rust syntax, expected [] bracket, got Brace", "1:2"},
      {"#", "Invalid rust syntax, expected [] group or next # attribute, got None", "call site"},
      {"#![inner]",
       "Invalid rust syntax, expected [] group or next # attribute, got Some(" + debug_string(bang[0]) + ")", "1:2"},
      {"#[a] # x",
       "Invalid rust syntax, expected [] group or next # attribute, got Some(" + debug_string(ident[0]) + ")", "1:8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Located src(c.input);
    TokenCursor cursor(src.tokens);
    auto attrs = Attribute::try_take(AttributeLocation::Container, cursor);
    ASSERT_FALSE(attrs.has_value());
    EXPECT_EQ(attrs.error().kind(), ErrorKind::InvalidRustSyntax);
    EXPECT_EQ(attrs.error().to_string(), c.message);
    EXPECT_EQ(src.where(attrs.error().span()), c.where);
  }
}

TEST(AttributeTryTake, InvisibleGroupAfterHashNamesItsDelimiter) {
  // Unwrapping applies only to what is inside the brackets, so an invisible group directly after
  // `#` is judged by its own delimiter. "got None" names that delimiter here, whereas for a lone
  // `#` it says that no token follows.
  TokenStream input = build({"#", none_group("a")});
  TokenCursor cursor(input);
  auto attrs = Attribute::try_take(AttributeLocation::Field, cursor);
  ASSERT_FALSE(attrs.has_value());
  EXPECT_EQ(attrs.error().to_string(), "Invalid rust syntax, expected [] bracket, got None");
}

TEST(VisibilityTryTake, ReadsEveryFormOfPub) {
  struct Case {
    const char* name;
    TokenStream input;
    Visibility visibility;
    const char* rest;  // source of the first token left
  };
  // `(crate)` counts as a restriction because the word stands alone in its parentheses.
  // `(crate::Foo)` holds four tokens, crate, two colons and Foo, so it is left as the field's
  // type, whereas a group starting with `in` is taken at any length. A fragment holding only `pub`
  // is caught by the check for a group with that single identifier, and `pub(crate)` in a fragment
  // has two trees, so it needs the later check for invisible groups.
  const Case cases[] = {
      {"pub", lex_ok("pub struct"), Visibility::Public, "struct"},
      {"pub(crate)", lex_ok("pub(crate) struct"), Visibility::Public, "struct"},
      {"pub(self)", lex_ok("pub(self) struct"), Visibility::Public, "struct"},
      {"pub(super)", lex_ok("pub(super) struct"), Visibility::Public, "struct"},
      {"pub(in path)", lex_ok("pub(in crate::a::b) struct"), Visibility::Public, "struct"},
      {"tuple field of tuple type", lex_ok("pub (u8, u16)"), Visibility::Public, "(u8, u16)"},
      {"tuple field of parenthesised path type", lex_ok("pub (crate::Foo)"), Visibility::Public, "(crate::Foo)"},
      {"tuple field of self path type", lex_ok("pub (self::Foo)"), Visibility::Public, "(self::Foo)"},
      {"no pub", lex_ok("struct"), Visibility::Inherited, "struct"},
      {"crate is no visibility", lex_ok("crate struct"), Visibility::Inherited, "crate"},
      {"raw pub is an identifier", lex_ok("r#pub: u8"), Visibility::Inherited, "r#pub"},
      {"vis fragment pub", build({none_group("pub"), "struct"}), Visibility::Public, "struct"},
      {"vis fragment pub(crate)", build({none_group("pub(crate)"), "struct"}), Visibility::Public, "struct"},
      {"vis fragment pub(in path)", build({none_group("pub(in crate::a)"), "x"}), Visibility::Public, "x"},
      {"wrapped pub then restriction", build({group_of(Delimiter::Parenthesis, {"pub"}), "(crate) x"}),
       Visibility::Public, "x"},
      {"empty vis fragment", build({none_group(""), "x"}), Visibility::Inherited, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenCursor cursor(c.input);
    auto vis = visibility_try_take(cursor);
    ASSERT_TRUE(vis.has_value());
    EXPECT_EQ(*vis, c.visibility);
    ASSERT_NE(cursor.peek(), nullptr);
    // Only the first remaining tree is compared, so `rest` must describe exactly one tree, such as
    // a whole group.
    EXPECT_TRUE(parse_test::trees_match({*cursor.peek()}, c.rest));
  }
}

TEST(VisibilityTryTake, VisFragmentLeavesAFollowingTypeFragment) {
  // A tuple field `$vis $t` with `pub` and `u8`: two invisible groups.
  for (const char* vis : {"pub", ""}) {
    SCOPED_TRACE(vis);
    TokenStream input = build({none_group(vis), none_group("u8")});
    TokenCursor cursor(input);
    // After `pub` the next group is tested as a restriction and refused, since it is not in
    // parentheses. After an empty fragment the reader returns at once without looking further.
    // Either way the type is left in place.
    auto got = visibility_try_take(cursor);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, *vis ? Visibility::Public : Visibility::Inherited);
    ASSERT_NE(cursor.peek(), nullptr);
    ASSERT_TRUE(cursor.peek()->is_group());
    EXPECT_TRUE(tokens_match(cursor.peek()->as_group().stream(), "u8"));
  }
}

TEST(DataTypeTake, ReadsTheKeywordAndTheName) {
  struct Case {
    const char* name;
    TokenStream input;
    DataType kind;
    const char* type_name;
  };
  // Each identifier may come wrapped alone in a group. Reading stops after the name, so the body
  // or `;` is left for the body parser, and a raw name keeps its `r#`.
  const Case cases[] = {
      {"struct", lex_ok("struct S {}"), DataType::Struct, "S"},
      {"enum", lex_ok("enum E {}"), DataType::Enum, "E"},
      {"raw name", lex_ok("struct r#type;"), DataType::Struct, "r#type"},
      {"wrapped keyword and name", build({none_group("enum"), none_group("E"), "{}"}), DataType::Enum, "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenCursor cursor(c.input);
    auto got = data_type_take(cursor);
    ASSERT_TRUE(got.has_value()) << got.error().to_string();
    EXPECT_EQ(got->kind, c.kind);
    EXPECT_EQ(got->name.to_string(), c.type_name);
  }
}

TEST(DataTypeTake, FailsOnOtherKeywordsAndMissingNames) {
  struct Case {
    const char* input;
    ErrorKind kind;
    std::string message;
    const char* where;
  };
  const TokenStream brace = lex_ok("{}");
  const TokenStream one = lex_ok("1");
  const std::string unknown = "Unknown data type, only enum and struct are supported";
  // `crate struct S;` fails at `crate` because the first identifier is taken as the keyword, so a
  // visibility has to be read off beforehand. For "struct {}" the keyword is already taken when
  // the name is missing, so the error points at the brace in column 8. When the input simply ends,
  // there is no token to point at and the position is the call site.
  const Case cases[] = {
      {"union U { a: u8 }", ErrorKind::UnknownDataType, unknown, "1:1"},
      {"crate struct S;", ErrorKind::UnknownDataType, unknown, "1:1"},
      {"struct", ErrorKind::InvalidRustSyntax, "Invalid rust syntax, expected ident, got None", "call site"},
      {"", ErrorKind::InvalidRustSyntax, "Invalid rust syntax, expected ident, got None", "call site"},
      {"struct {}", ErrorKind::InvalidRustSyntax,
       "Invalid rust syntax, expected ident, got Some(" + debug_string(brace[0]) + ")", "1:8"},
      {"1 struct", ErrorKind::InvalidRustSyntax,
       "Invalid rust syntax, expected ident, got Some(" + debug_string(one[0]) + ")", "1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Located src(c.input);
    TokenCursor cursor(src.tokens);
    auto got = data_type_take(cursor);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), c.kind);
    EXPECT_EQ(got.error().to_string(), c.message);
    EXPECT_EQ(src.where(got.error().span()), c.where);
  }
}

}  // namespace
}  // namespace wexel

#include "toolkit/src/generate/parsed_parts.h"

#include <gtest/gtest.h>

#include <utility>

#include "toolkit/src/parse/test_support.h"

namespace wexel {
namespace {

using parse_test::lex_ok;
using parse_test::Located;
using parse_test::tokens_match;
using parse_test::trees_match;

Parse parse_ok(TokenStream input) {
  auto got = Parse::new_(std::move(input));
  if (!got) {
    ADD_FAILURE() << got.error().to_string();
    return std::move(Parse::new_(lex_ok("struct Failed;")).value());
  }
  return std::move(got).value();
}

TEST(IntoGenerator, HandsOverNameGenericsWhereAttributesAndBody) {
  Located src("/// one\n#[two] pub struct Pair<'a, T: Clone> where T: Copy { a: &'a T, b: T }");
  Parse p = parse_ok(src.tokens);
  ParsedParts parts = into_generator(std::move(p));
  EXPECT_EQ(parts.generator.target_name().to_string(), "Pair");
  EXPECT_EQ(src.where(parts.generator.target_name().span()), "2:19");
  ASSERT_TRUE(parts.generator.generics().has_value());
  EXPECT_TRUE(tokens_match(parts.generator.generics()->type_generics(), "<'a, T>"));
  ASSERT_TRUE(parts.generator.generic_constraints().has_value());
  EXPECT_TRUE(trees_match(parts.generator.generic_constraints()->constraints(), "T: Copy"));
  ASSERT_EQ(parts.attributes.size(), 2u);
  EXPECT_TRUE(tokens_match(parts.attributes[0].tokens.stream(), "doc = \" one\""));
  EXPECT_TRUE(tokens_match(parts.attributes[1].tokens.stream(), "two"));
  EXPECT_TRUE(parts.body.is_struct());
  EXPECT_EQ(parts.body.as_struct().fields->len(), 2u);
  EXPECT_TRUE(parts.generator.finish().has_value());

  ParsedParts e = into_generator(parse_ok(lex_ok("enum E { A }")));
  EXPECT_TRUE(e.body.is_enum());
  EXPECT_FALSE(e.generator.generics().has_value());
  EXPECT_FALSE(e.generator.generic_constraints().has_value());
  EXPECT_TRUE(e.generator.finish().has_value());
}

}  // namespace
}  // namespace wexel

#include "src/lib.h"

#include <gtest/gtest.h>

#include <string>

#include "tokens/lexer.h"
#include "tokens/render.h"
#include "tests/cpp/token_compare.h"

namespace wexel {
namespace {

using testing_support::lex_ok;
using testing_support::tokens_equal;
using testing_support::tokens_match;

const char kWarning[] =
    "WARNING: Generator dropped but the stream is not empty. Please call `.finish()` on the generator\n";

const char kPairEncode[] =
    "#[automatically_derived] #[allow(deprecated)] impl<T> ::wexel::Encode for Pair<T> where T: ::wexel::Encode {"
    "  fn encode<__E: ::wexel::enc::Encoder>(&self, encoder: &mut __E)"
    "      -> ::core::result::Result<(), ::wexel::error::EncodeError> {"
    "    ::wexel::Encode::encode(&self.a, encoder)?;"
    "    ::wexel::Encode::encode(&self.b, encoder)?;"
    "    ::core::result::Result::Ok(())"
    "  }"
    "}";

const char kPairDecode[] =
    "#[automatically_derived] #[allow(deprecated)] impl<T, __Context> ::wexel::Decode<__Context> for Pair<T> where T: ::wexel::Decode<__Context> {"
    "  fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(decoder: &mut __D)"
    "      -> ::core::result::Result<Self, ::wexel::error::DecodeError> {"
    "    ::core::result::Result::Ok(Self {"
    "      a: ::wexel::Decode::decode(decoder)?,"
    "      b: ::wexel::Decode::decode(decoder)?,"
    "    })"
    "  }"
    "}";

const char kPairBorrowDecode[] =
    "#[automatically_derived] #[allow(deprecated)] impl<'__de, T, __Context> ::wexel::BorrowDecode<'__de, __Context> for Pair<T>"
    "    where T: ::wexel::de::BorrowDecode<'__de, __Context> {"
    "  fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(decoder: &mut __D)"
    "      -> ::core::result::Result<Self, ::wexel::error::DecodeError> {"
    "    ::core::result::Result::Ok(Self {"
    "      a: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,"
    "      b: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,"
    "    })"
    "  }"
    "}";

const char kPair[] = "/// A pair.\npub struct Pair<T> { a: u8, b: T }";

TokenStream derive(DeriveKind kind, std::string_view input) {
  switch (kind) {
    case DeriveKind::Encode: return derive_encode(lex_ok(input));
    case DeriveKind::Decode: return derive_decode(lex_ok(input));
    case DeriveKind::BorrowDecode: return derive_borrow_decode(lex_ok(input));
  }
  return {};
}

TEST(Pipeline, StructExpansions) {
  EXPECT_TRUE(tokens_match(derive(DeriveKind::Encode, kPair), kPairEncode));
  EXPECT_TRUE(tokens_match(derive(DeriveKind::Decode, kPair), std::string(kPairDecode) + kPairBorrowDecode));
  EXPECT_TRUE(tokens_match(derive(DeriveKind::BorrowDecode, kPair), kPairBorrowDecode));
}

// The checks on an error output: nothing but compile_error! { "message" }
// (with `prefix_only`, a message starting so), placed where `expected_column` (1-based,
// first line) says; 0 for the call site.
void expect_only_error(const char* input, DeriveKind kind, const char* message, uint32_t expected_column,
                       bool prefix_only = false) {
  SCOPED_TRACE(input);
  SourceMap map;
  auto lexed = lex(input, map);
  ASSERT_TRUE(lexed.has_value());
  // A failure after an impl was started warns on stderr; that is checked
  // elsewhere.
  ::testing::internal::CaptureStderr();
  TokenStream out = kind == DeriveKind::Encode   ? derive_encode(std::move(lexed).value())
                    : kind == DeriveKind::Decode ? derive_decode(std::move(lexed).value())
                                                 : derive_borrow_decode(std::move(lexed).value());
  (void)::testing::internal::GetCapturedStderr();
  ASSERT_EQ(out.size(), 3u) << to_source(out);
  EXPECT_TRUE(out[0].is_ident("compile_error"));
  EXPECT_TRUE(out[1].is_punct('!'));
  ASSERT_TRUE(out[2].is_group());
  ASSERT_EQ(out[2].as_group().stream().size(), 1u);
  const std::string& literal = out[2].as_group().stream()[0].as_literal().to_string();
  // Appended piece by piece: g++ 12 takes `"..." + std::string` for an
  // overlapping copy (-Wrestrict) at -O2.
  std::string quoted(1, '"');
  quoted += message;
  if (!prefix_only) quoted += '"';
  EXPECT_EQ(prefix_only ? literal.substr(0, quoted.size()) : literal, quoted);
  const SourceLocation* at = map.find(out[0].span());
  EXPECT_EQ(at ? at->column : 0u, expected_column);
}

// The output's tokens as source text, each followed by where it is
// reported: `@L:C` for an input token's own span, `@~L:C` for a span
// located there (resolved at the call site); nothing for the call site.
std::string with_locations(const TokenStream& stream, const SourceMap& map) {
  std::string out;
  for (const TokenTree& tree : stream) {
    std::string at;
    if (const SourceLocation* location = map.find(tree.span())) {
      at = std::string("@") + (tree.span().is_located() ? "~" : "") + std::to_string(location->line) + ":" +
           std::to_string(location->column);
    }
    if (tree.is_group()) {
      const char* pair = tree.as_group().delimiter() == Delimiter::Brace         ? "{}"
                         : tree.as_group().delimiter() == Delimiter::Parenthesis ? "()"
                                                                                 : "[]";
      out += std::string(1, pair[0]) + at + " " + with_locations(tree.as_group().stream(), map) + pair[1] + " ";
    } else {
      TokenStream one;
      one.push(tree);
      out += to_source(one) + at + " ";
    }
  }
  return out;
}

TEST(Pipeline, FieldStatementsAndSettingTokensAreReportedAtTheirInput) {
  struct Case {
    const char* input;
    DeriveKind kind;
    // A piece of the output, with its locations.
    const char* piece;
  };
  const Case cases[] = {
      // Each field statement at its field; the field accessed through its
      // own token.
      {"struct S {\n a: u8,\n r#b: u16 }", DeriveKind::Encode,
       ":@~2:2 :@~2:2 wexel@~2:2 :@~2:2 :@~2:2 Encode@~2:2 :@~2:2 :@~2:2 encode@~2:2 (@~2:2 &@~2:2 self@~2:2 .@~2:2 "
       "a@2:2 ,@~2:2 encoder@~2:2 ) ?@~2:2 ;@~2:2 :@~3:2 :@~3:2 wexel@~3:2 :@~3:2 :@~3:2 Encode@~3:2 :@~3:2 :@~3:2 "
       "encode@~3:2 (@~3:2 &@~3:2 self@~3:2 .@~3:2 r#b@3:2 ,@~3:2 encoder@~3:2 ) ?@~3:2 ;@~3:2 : : core"},
      // A positional field at its type; the library path at its literal.
      {"#[wexel(crate = \"::w\")]\nstruct S(\n  Vec<u8>);", DeriveKind::Decode,
       "Self { 0@~3:3 :@~3:3 :@~1:17 :@~1:17 w@~1:17 :@~3:3 :@~3:3 Decode@~3:3 :@~3:3 :@~3:3 decode@~3:3 (@~3:3 "
       "decoder@~3:3 ) ?@~3:3 ,@~3:3 }"},
      // The library path and the context type at their literals, in the
      // impl header and the signature too.
      {"#[wexel(crate = \"::w\", decode_context = \"Ctx\")]\nstruct S<T>(T);", DeriveKind::Decode,
       "impl < T@2:10 > :@~1:17 :@~1:17 w@~1:17 : : Decode < Ctx@~1:41 > for S < T@2:10 > where T@2:10 : :@~1:17 "
       ":@~1:17 w@~1:17 : : Decode < Ctx@~1:41 > { fn decode < __D : :@~1:17 :@~1:17 w@~1:17 : : de : : Decoder < "
       "Context = Ctx@~1:41 > > ( decoder : & mut __D ) - > : : core : : result : : Result < Self , :@~1:17 :@~1:17 "
       "w@~1:17 : : error : : DecodeError >"},
      // A bound setting at its literal.
      {"#[wexel(bounds = \"T: Clone\")]\nstruct S<T>(T);", DeriveKind::Encode, "where T@~1:18 :@~1:18 Clone@~1:18 {"},
      // An enum binds and uses each field through one token: a named
      // field's own, the made name of a field called like the encoder, the
      // made positional name (at the field's type).
      {"enum E {\n V { a: u8, encoder: u8 },\n W(\n  u8) }", DeriveKind::Encode,
       "Self : : V@2:2 { a@2:6 , encoder@2:13 : __binding_encoder } = > { < : : core : : primitive : : u32 as : : wexel "
       ": : Encode > : : encode ( & ( 0u32 ) , encoder ) ? ; :@~2:6 :@~2:6 wexel@~2:6 :@~2:6 :@~2:6 Encode@~2:6 "
       ":@~2:6 :@~2:6 encode@~2:6 (@~2:6 a@2:6 ,@~2:6 encoder@~2:6 ) ?@~2:6 ;@~2:6 :@~2:13 :@~2:13 wexel@~2:13 "
       ":@~2:13 :@~2:13 Encode@~2:13 :@~2:13 :@~2:13 encode@~2:13 (@~2:13 __binding_encoder ,@~2:13 encoder@~2:13 ) "
       "?@~2:13 ;@~2:13"},
      {"enum E {\n V { a: u8, encoder: u8 },\n W(\n  u8) }", DeriveKind::Encode,
       "Self : : W@3:2 ( field_0@4:3 ) = > { < : : core : : primitive : : u32 as : : wexel : : Encode > : : encode ( & "
       "( 1u32 ) , encoder ) ? ; :@~4:3 :@~4:3 wexel@~4:3 :@~4:3 :@~4:3 Encode@~4:3 :@~4:3 :@~4:3 encode@~4:3 (@~4:3 "
       "field_0@4:3 ,@~4:3 encoder@~4:3 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    SourceMap map;
    auto lexed = lex(c.input, map);
    ASSERT_TRUE(lexed.has_value());
    Result<TokenStream> out = run_derive(c.kind, std::move(lexed).value());
    ASSERT_TRUE(out.has_value()) << out.error().to_string();
    const std::string text = with_locations(*out, map);
    EXPECT_NE(text.find(c.piece), std::string::npos) << text;
  }
}

TEST(Pipeline, FailuresReturnOnlyTheError) {
  // A malformed first wexel attribute; the doc comment before it is skipped.
  expect_only_error("#[doc = \"x\"] #[wexel(crate = 1)] struct S;", DeriveKind::Encode, "Should be a literal str", 30);
  expect_only_error("#[wexel(nope = \"x\")] #[wexel(crate = \"b\")] struct S;", DeriveKind::Decode,
                    "Unknown field attribute", 9);
  // A union is the parser's error.
  expect_only_error("union U { a: u8 }", DeriveKind::Encode, "Unknown data type, only enum and struct are supported",
                    1);
  // A field attribute error stops the derivation.
  expect_only_error("struct S { #[wexel(skipped)] a: u8 }", DeriveKind::BorrowDecode, "Unknown field attribute", 20);
  // A bound setting that does not lex points at its literal.
  expect_only_error("#[wexel(encode_bounds = \"T: (\")] struct S<T>(T);", DeriveKind::Encode,
                    "Invalid code passed to `StreamBuilder::push_parsed`: "
                    "PushParseError { error: ",
                    25, true);
}

TEST(Pipeline, FirstWexelAttributeDecidesAndLaterOnesAreNotRead) {
  const char* input =
      "/// doc\n#[derive(Encode)]\n#[wexel(crate = \"my::path\")]\n#[wexel(crate = 5, bogus)]\nstruct S;";
  EXPECT_TRUE(tokens_match(derive(DeriveKind::Encode, input),
                           "#[automatically_derived] #[allow(deprecated)] impl my::path::Encode for S {"
                           "  fn encode<__E: my::path::enc::Encoder>(&self, encoder: &mut __E)"
                           "      -> ::core::result::Result<(), my::path::error::EncodeError> {"
                           "    ::core::result::Result::Ok(())"
                           "  }"
                           "}"));
}

TEST(Pipeline, BorrowDecodeFailureDiscardsTheFinishedDecodeImpl) {
  ::testing::internal::CaptureStderr();
  SourceMap map;
  auto lexed = lex("#[wexel(borrow_decode_bounds = \"T: ]\")] struct S<T>(T);", map);
  ASSERT_TRUE(lexed.has_value());
  Result<TokenStream> out = run_derive(DeriveKind::Decode, std::move(lexed).value());
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind(), ErrorKind::PushParse);
  ASSERT_TRUE(out.error().span().has_value());
  EXPECT_EQ(map.find(*out.error().span())->column, 32u);
  // The generator held the Decode impl when it was dropped.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), kWarning);
}

TEST(Pipeline, WarningOnlyWhenAnImplWasStarted) {
  struct Case {
    const char* input;
    DeriveKind kind;
    bool warns;
  };
  const Case cases[] = {
      // Fails inside the Encode function body: its impl is written anyway.
      {"struct S { a: u8, #[wexel(with_serde = \"x\")] b: u8 }", DeriveKind::Encode, true},
      // Fails before any impl exists.
      {"#[wexel(x)] struct S;", DeriveKind::Encode, false},
      {"union U { a: u8 }", DeriveKind::Decode, false},
      // Succeeds: the stream is handed out.
      {"struct S;", DeriveKind::Decode, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ::testing::internal::CaptureStderr();
    TokenStream out = derive(c.kind, c.input);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.warns ? kWarning : "");
    EXPECT_FALSE(out.is_empty());
  }
}

// A type without a parameter list has its bound settings applied: they
// replace its own where-clause; an empty one leaves no where-clause.
TEST(Pipeline, BoundSettingsOfNonGenericTypesAreApplied) {
  const char* input = "#[wexel(bounds = \"u8: Copy\", encode_bounds = \"\")] struct S where u8: Clone { a: u8 }";
  EXPECT_TRUE(tokens_match(derive(DeriveKind::Encode, input),
                           "#[automatically_derived] #[allow(deprecated)] impl ::wexel::Encode for S {"
                           "  fn encode<__E: ::wexel::enc::Encoder>(&self, encoder: &mut __E)"
                           "      -> ::core::result::Result<(), ::wexel::error::EncodeError> {"
                           "    ::wexel::Encode::encode(&self.a, encoder)?;"
                           "    ::core::result::Result::Ok(())"
                           "  }"
                           "}"));
  EXPECT_TRUE(tokens_match(derive(DeriveKind::BorrowDecode, input),
                           "#[automatically_derived] #[allow(deprecated)]"
                           " impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for S where u8: Copy {"
                           "  fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(decoder: &mut __D)"
                           "      -> ::core::result::Result<Self, ::wexel::error::DecodeError> {"
                           "    ::core::result::Result::Ok(Self {"
                           "      a: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,"
                           "    })"
                           "  }"
                           "}"));
  // A text that does not lex is reported at its literal.
  expect_only_error("#[wexel(encode_bounds = \"]\")] struct S { a: u8 }", DeriveKind::Encode, "Invalid code passed",
                    25, /*prefix_only=*/true);
}

TEST(Pipeline, BorrowDecodeThroughDecodeEqualsTheDirectDerive) {
  const char* inputs[] = {
      "struct View<'a, 'b: 'a, T: Clone, const N: usize> where T: 'a { a: &'a T, #[wexel(with_serde)] b: [u8; N] }",
      "#[wexel(decode_context = \"Ctx\", bounds = \"T: X\")] struct W<T>(T, u8);",
      "struct Unit;",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    TokenStream both = derive(DeriveKind::Decode, input);
    TokenStream borrow = derive(DeriveKind::BorrowDecode, input);
    ASSERT_GT(both.size(), borrow.size());
    // The Decode impl is `#[..] #[..] impl ... { ... }`: the BorrowDecode
    // impl starts after the first brace group at top level.
    size_t second = 0;
    for (size_t i = 0; i + 1 < both.size(); ++i) {
      if (both[i].is_group() && both[i].as_group().delimiter() == Delimiter::Brace) {
        second = i + 1;
        break;
      }
    }
    ASSERT_NE(second, 0u);
    TokenStream tail;
    for (size_t i = second; i < both.size(); ++i) tail.push(both[i]);
    EXPECT_TRUE(tokens_equal(tail, borrow));
  }
}

}  // namespace
}  // namespace wexel

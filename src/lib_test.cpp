#include "src/lib.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"
#include "tokens/render.h"

namespace wexel {
namespace {

using testing_support::lex_ok;
using testing_support::tokens_equal;
using testing_support::tokens_match;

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
    "#[automatically_derived] #[allow(deprecated)] impl<T, __Context> ::wexel::Decode<__Context> for Pair<T> where T: "
    "::wexel::Decode<__Context> {"
    "  fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(decoder: &mut __D)"
    "      -> ::core::result::Result<Self, ::wexel::error::DecodeError> {"
    "    let __field_0: u8 = ::wexel::Decode::decode(decoder)?;"
    "    let __field_1: T = ::wexel::Decode::decode(decoder)?;"
    "    ::core::result::Result::Ok(Self { a: __field_0, b: __field_1, })"
    "  }"
    "}";

const char kPairBorrowDecode[] =
    "#[automatically_derived] #[allow(deprecated)] impl<'__de, T, __Context> ::wexel::BorrowDecode<'__de, __Context> "
    "for Pair<T>"
    "    where T: ::wexel::de::BorrowDecode<'__de, __Context> {"
    "  fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(decoder: &mut __D)"
    "      -> ::core::result::Result<Self, ::wexel::error::DecodeError> {"
    "    let __field_0: u8 = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
    "    let __field_1: T = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
    "    ::core::result::Result::Ok(Self { a: __field_0, b: __field_1, })"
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
      // A positional field at its type, in its typed local and its label;
      // the library path at its literal.
      {"#[wexel(crate = \"::w\")]\nstruct S(\n  Vec<u8>);", DeriveKind::Decode,
       "let@~3:3 __field_0 :@~3:3 Vec@3:3 <@3:6 u8@3:7 >@3:9 =@~3:3 :@~1:17 :@~1:17 w@~1:17 :@~3:3 :@~3:3 Decode@~3:3 "
       ":@~3:3 :@~3:3 decode@~3:3 (@~3:3 decoder@~3:3 ) ?@~3:3 ; : : core : : result : : Result : : Ok ( Self { "
       "0@~3:3 :@~3:3 __field_0 , } )"},
      // The code made for a field setting is at the setting's string: a
      // field function, with its call; a skipped field's default at the
      // field.
      {"struct S {\n #[wexel(decode_with = \"f\")]\n a: u8,\n #[wexel(skip)]\n b: u8 }", DeriveKind::Decode,
       "=@~3:2 f@2:24 (@2:24 decoder@~2:24 ) ?@~2:24 ; let@~5:2 __field_1 :@~5:2 u8@5:5 =@~5:2 :@~5:2 :@~5:2 "
       "core@~5:2 :@~5:2 :@~5:2 default@~5:2 :@~5:2 :@~5:2 Default@~5:2 :@~5:2 :@~5:2 default@~5:2 (@~5:2 ) ;"},
      {"struct S(#[wexel(encode_with = \"g\")] u8);", DeriveKind::Encode,
       "g@1:32 (@1:32 &@~1:38 self@~1:38 .@~1:38 0@~1:38 ,@~1:32 encoder@~1:32 ) ?@~1:32 ;@~1:32"},
      // A conversion at its type's string.
      {"#[wexel(into = \"W\")]\nstruct S(u8);", DeriveKind::Encode,
       ":@~1:16 :@~1:16 wexel@~1:16 :@~1:16 :@~1:16 Encode@~1:16 :@~1:16 :@~1:16 encode@~1:16 (@~1:16 &@~1:16 :@~1:16 "
       ":@~1:16 core@~1:16"},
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
       "Self : : V@2:2 { a@2:6 , encoder@2:13 : __binding_encoder } = > { < : : core : : primitive : : u32 as : : "
       "wexel "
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
  // A malformed wexel attribute; the doc comment before it is skipped.
  expect_only_error("#[doc = \"x\"] #[wexel(crate = 1)] struct S;", DeriveKind::Encode,
                    "Should be a literal str: `crate` takes a string, as in `crate = \\\"path\\\"`", 30);
  expect_only_error("#[wexel(nope = \"x\")] #[wexel(crate = \"b\")] struct S;", DeriveKind::Decode,
                    "Unknown field attribute: `nope` is not a setting of the type", 9);
  // A union is the parser's error.
  expect_only_error("union U { a: u8 }", DeriveKind::Encode, "Unknown data type, only enum and struct are supported",
                    1);
  // A field attribute error stops the derivation.
  expect_only_error("struct S { #[wexel(skipped)] a: u8 }", DeriveKind::BorrowDecode,
                    "Unknown field attribute: `skipped` is not a setting of a field; did you mean `skip`?", 20);
  // A bound setting that does not lex points at its literal.
  expect_only_error("#[wexel(encode_bounds = \"T: (\")] struct S<T>(T);", DeriveKind::Encode,
                    "Invalid code in `encode_bounds`: unclosed delimiter `(` at 1:4", 25);
  // A type that decodes from another type but encodes its own fields.
  expect_only_error("#[wexel(from = \"u8\")] struct S(u8);", DeriveKind::Encode,
                    "`from` without `into`: Encode would write the fields of the type, but Decode reads a `u8`, so "
                    "the bytes would not read back; add `into = \\\"u8\\\"`",
                    16);
  expect_only_error("#[wexel(try_from = \"u8\")] struct S(u8);", DeriveKind::Encode, "`try_from` without `into`", 20,
                    true);
}

// Every wexel attribute is read, and every mistake of the input comes out
// at once, each as its own compile_error! at its span, in source order.
TEST(Pipeline, EveryMistakeIsReportedAtOnce) {
  const char* input =
      "/// doc\n#[wexel(crate = \"my::path\")]\n#[wexel(crate = \"x\", bogus)]\nstruct S {\n"
      " #[wexel(with = \"\")] a: u8,\n #[wexel(skip)] #[wexel(skip)] b: u8 }";
  SourceMap map;
  auto lexed = lex(input, map);
  ASSERT_TRUE(lexed.has_value());
  ::testing::internal::CaptureStderr();
  TokenStream out = derive_encode(std::move(lexed).value());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const struct {
    const char* message;
    uint32_t line, column;
  } expected[] = {
      {"`crate` is given twice", 3, 9},
      {"Unknown field attribute: `bogus` is not a setting of the type", 3, 22},
      {"`with` is empty: it takes a path, as in `with = \\\"path\\\"`", 5, 17},
      {"`skip` is given twice", 6, 25},
  };
  ASSERT_EQ(out.size(), 3 * std::size(expected)) << to_source(out);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(out[3 * i].is_ident("compile_error"));
    EXPECT_EQ(out[3 * i + 2].as_group().stream()[0].as_literal().to_string(),
              std::string("\"") + expected[i].message + "\"");
    const SourceLocation* at = map.find(out[3 * i].span());
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->line, expected[i].line);
    EXPECT_EQ(at->column, expected[i].column);
  }
}

// A derive that reports an error prints nothing: every setting is checked
// before an impl is started, and a failure after one was dropped silently.
TEST(Pipeline, NoWarningFromADeriveThatFails) {
  const char* inputs[] = {
      "struct S { a: u8, #[wexel(with_serde = \"x\")] b: u8 }",
      "#[wexel(x)] struct S;",
      "union U { a: u8 }",
      "#[wexel(borrow_decode_bounds = \"T: ]\")] struct S<T>(T);",
  };
  for (const char* input : inputs) {
    for (DeriveKind kind : {DeriveKind::Encode, DeriveKind::Decode, DeriveKind::BorrowDecode}) {
      SCOPED_TRACE(input);
      ::testing::internal::CaptureStderr();
      TokenStream out = derive(kind, input);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      EXPECT_FALSE(out.is_empty());
    }
  }
}

// The names the generated code introduces give way to the item's own
// parameters of the same name.
TEST(Pipeline, GeneratedNamesAvoidTheItemsParameters) {
  const char* input = "struct S<'__de, __Context, __D, __E, __field_0>(&'__de __Context, __D, __E, __field_0);";
  const std::string decode = to_source(derive(DeriveKind::Decode, input));
  EXPECT_NE(decode.find("impl<'__de, __Context, __D, __E, __field_0, __Context_> ::wexel::Decode<__Context_>"),
            std::string::npos)
      << decode;
  EXPECT_NE(decode.find("fn decode<__D_: ::wexel::de::Decoder<Context = __Context_> >(decoder: &mut __D_)"),
            std::string::npos)
      << decode;
  EXPECT_NE(decode.find("let __field__0: &'__de __Context ="), std::string::npos) << decode;
  EXPECT_NE(decode.find("impl<'__de_, '__de, __Context, __D, __E, __field_0, __Context_>"), std::string::npos)
      << decode;
  EXPECT_NE(decode.find("'__de_: '__de"), std::string::npos) << decode;
  const std::string encode = to_source(derive(DeriveKind::Encode, input));
  EXPECT_NE(encode.find("fn encode<__E_: ::wexel::enc::Encoder>(&self, encoder: &mut __E_)"), std::string::npos)
      << encode;
}

// A field named by an identifier that cannot be raw (the compiler reports
// it, and still hands it over) is an error at the field, not a failure of
// the generated code's own text.
TEST(Pipeline, FieldNamesThatCannotBeRawAreErrors) {
  for (const char* name : {"r#self", "r#super", "r#crate", "r#Self"}) {
    SCOPED_TRACE(name);
    TokenStream input = lex_ok("struct S { placeholder: u8 }");
    TokenStream& body = input[2].as_group().stream();
    // As the compiler hands it over: its token, unchecked.
    body.trees()[0] = Ident::unchecked(name, body[0].span());
    Result<TokenStream> out = run_derive(DeriveKind::Decode, std::move(input));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().to_string(),
              std::string("`") + name + "` cannot be a field name: `" + (name + 2) + "` cannot be a raw identifier");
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
  EXPECT_TRUE(
      tokens_match(derive(DeriveKind::BorrowDecode, input),
                   "#[automatically_derived] #[allow(deprecated)]"
                   " impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for S where u8: Copy {"
                   "  fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(decoder: &mut __D)"
                   "      -> ::core::result::Result<Self, ::wexel::error::DecodeError> {"
                   "    let __field_0: u8 = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
                   "    ::core::result::Result::Ok(Self { a: __field_0, })"
                   "  }"
                   "}"));
  // A text that does not lex is reported at its literal.
  expect_only_error("#[wexel(encode_bounds = \"]\")] struct S { a: u8 }", DeriveKind::Encode,
                    "Invalid code in `encode_bounds`: unexpected closing delimiter: `]` at 1:1", 25);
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

// The enum derivations, from the definition's tokens to the impl blocks,
// compared token for token with hand-written renderings.
#include "src/derive.h"

#include <gtest/gtest.h>

#include <string>
#include "base/vec.h"

#include "src/lib.h"
#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"
#include "tokens/render.h"

namespace wexel {
namespace {

using testing_support::lex_ok;
using testing_support::tokens_match;

// The output of a derive that must succeed; empty (and a test failure)
// otherwise.
TokenStream expand(DeriveKind kind, std::string_view input) {
  // The input takes the same path as a real derive, from lexed tokens through run_derive, so a
  // comparison covers the reading of attributes and fields as well as the generated code.
  Result<TokenStream> out = run_derive(kind, lex_ok(input));
  // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function without a
  // value and this one returns a stream.
  EXPECT_TRUE(out.has_value()) << "derive failed: " << (out ? "" : out.error().to_string()) << "\n  input: " << input;
  // After a failure the empty stream still goes on to the caller. impl_blocks makes no blocks of
  // it, so a test that indexes the blocks has to assert their number first.
  return out ? std::move(out).value() : TokenStream();
}

// The top-level impl blocks of an output, each as its own stream with its
// attributes: a block ends with its brace group.
wexel::Vec<TokenStream> impl_blocks(const TokenStream& out) {
  wexel::Vec<TokenStream> blocks;
  // True while the last block still waits for its brace group. A block starts at the first tree
  // after a finished one, so `#[..] impl A {..} #[..] impl B {..}` gives two blocks, each
  // beginning with its own attributes.
  bool open = false;
  for (const TokenTree& tree : out) {
    if (!open) blocks.emplace_back();
    open = true;
    blocks.back().push(tree);
    // Only a brace group ends a block. The attributes are bracket groups and leave it open, and
    // braces inside the impl body are never seen here because they lie within that one group tree.
    // A header with a brace group of its own, such as a const generic argument in braces, would be
    // cut in two.
    if (tree.is_group() && tree.as_group().delimiter() == Delimiter::Brace) open = false;
  }
  return blocks;
}

// The arms of the match of a decode method: the impl block's brace group
// holds the signature and the body group, whose last tree is the match body.
TokenStream decode_match_arms(const TokenStream& impl_block) {
  // The impl's brace group holds the `fn` signature followed by the method body, so the body is
  // the last tree. This needs an impl block with exactly one method and nothing after it.
  const TokenStream& items = impl_block[impl_block.size() - 1].as_group().stream();
  const TokenStream& body = items[items.size() - 1].as_group().stream();
  // The method body is the index statement and then `match variant_index {..}`, which makes the
  // match's braces the last tree. An enum without variants has no match, and its body ends in the
  // parentheses of `Err(..)` instead, so this must not be used for one.
  return body[body.size() - 1].as_group().stream();
}

// The last arm of a decode match: from the last top-level `variant` on.
TokenStream catch_all_arm(const TokenStream& arms) {
  // With no `variant` among the arms, start stays at the end and the result is an empty stream,
  // which then fails the caller's comparison.
  size_t start = arms.size();
  for (size_t i = 0; i < arms.size(); ++i) {
    // Later matches overwrite earlier ones, so the last one wins. Only top-level trees are looked
    // at: the `variant` in `found: variant` sits inside the groups of `Err(..)` and does not move
    // the start, and `variant_index` is a different identifier.
    if (arms[i].is_ident("variant")) start = i;
  }
  TokenStream arm;
  for (size_t i = start; i < arms.size(); ++i) arm.push(arms[i]);
  return arm;
}

// The pieces every generated method shares, with the default library path.
const std::string kEncodeFn =
    "fn encode<__E: ::wexel::enc::Encoder>(&self, encoder: &mut __E)"
    " -> ::core::result::Result<(), ::wexel::error::EncodeError>";
// The decoder's context is tied to the impl's own `__Context` parameter, so this signature fits
// only enums without a `decode_context` setting. A test that sets one spells out its signature in
// full.
const std::string kDecodeFn =
    "fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(decoder: &mut __D)"
    " -> ::core::result::Result<Self, ::wexel::error::DecodeError>";
// Unlike the decoder type `__D`, the lifetime `'__de` is not declared here: it belongs to the
// parameter list of the impl.
const std::string kBorrowDecodeFn =
    "fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(decoder: &mut __D)"
    " -> ::core::result::Result<Self, ::wexel::error::DecodeError>";
// Both decode methods begin with this text. The index is a plain u32, so borrow_decode reads it
// through Decode as well, with the context named through the decoder type rather than as
// `__Context`.
const std::string kReadIndex =
    "let variant_index = <::core::primitive::u32 as ::wexel::Decode::<__D::Context>>::decode(decoder)?;";

// The catch-all arm of an enum without discriminants.
std::string range_catch_all(const std::string& name, size_t max) {
  // `max` is the last position, not the number of variants: the three variants of Shape pass 2.
  // The type name is the bare identifier without parameters, so `Text<'a, T>` is given as "Text".
  // The arm has no trailing comma, and adding one here would break every comparison that uses it.
  return "variant => ::core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant {"
         " found: variant, type_name: \"" +
         name + "\", allowed: &::wexel::error::AllowedEnumVariants::Range { min: 0, max: " + std::to_string(max) +
         " } })";
}

// One variant of each style, unit, positional and named, and a type parameter that only the named
// one uses. The encode and decode tests share it, so a change here has to be followed in both sets
// of expected arms.
const char kShape[] = "enum Shape<T> { Dot, Line(u8, u8), Rect { w: T, h: T } }";

// The arms hand `field_0` or `w` to encode without a `&`: matching on `self`, itself a reference,
// already binds the fields by reference. The index is a literal and does need one, hence
// `&(0u32)`. Unit arms still return `Ok(())` from a block, like the others.
TEST(EnumEncode, ShapeHeaderAndArms) {
  EXPECT_TRUE(tokens_match(
      expand(DeriveKind::Encode, kShape),
      "#[automatically_derived] #[allow(deprecated)] impl<T> ::wexel::Encode for Shape<T> where T: ::wexel::Encode {" +
          kEncodeFn +
          "{ match self {"
          "  Self::Dot => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(0u32), encoder)?; "
          "::core::result::Result::Ok(()) },"
          "  Self::Line(field_0, field_1) => {"
          "    <::core::primitive::u32 as ::wexel::Encode>::encode(&(1u32), encoder)?;"
          "    ::wexel::Encode::encode(field_0, encoder)?;"
          "    ::wexel::Encode::encode(field_1, encoder)?;"
          "    ::core::result::Result::Ok(())"
          "  },"
          "  Self::Rect { w, h } => {"
          "    <::core::primitive::u32 as ::wexel::Encode>::encode(&(2u32), encoder)?;"
          "    ::wexel::Encode::encode(w, encoder)?;"
          "    ::wexel::Encode::encode(h, encoder)?;"
          "    ::core::result::Result::Ok(())"
          "  },"
          "} } }"));
}

TEST(EnumDecode, ShapeDecodeIsFollowedByTheSameBorrowDecodeAsTheDirectDerive) {
  // The locals are numbered afresh in each variant, whatever the fields are called, so a field
  // name can never clash with `decoder` here. All three styles are built with braces, positional
  // fields by their number as in `Self::Line { 0: .., 1: .. }`. Only the unit arm, which has no
  // block, is followed by a comma.
  const std::string decode_arms =
      "0u32 => ::core::result::Result::Ok(Self::Dot {}),"
      "1u32 => { let __field_0: u8 = ::wexel::Decode::decode(decoder)?;"
      "  let __field_1: u8 = ::wexel::Decode::decode(decoder)?;"
      "  ::core::result::Result::Ok(Self::Line { 0: __field_0, 1: __field_1, }) }"
      "2u32 => { let __field_0: T = ::wexel::Decode::decode(decoder)?;"
      "  let __field_1: T = ::wexel::Decode::decode(decoder)?;"
      "  ::core::result::Result::Ok(Self::Rect { w: __field_0, h: __field_1, }) }";
  // The same arms with the other trait. The lifetime is left to inference as `'_`, while the
  // context is named explicitly.
  const std::string borrow_decode_arms =
      "0u32 => ::core::result::Result::Ok(Self::Dot {}),"
      "1u32 => { let __field_0: u8 = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
      "  let __field_1: u8 = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
      "  ::core::result::Result::Ok(Self::Line { 0: __field_0, 1: __field_1, }) }"
      "2u32 => { let __field_0: T = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
      "  let __field_1: T = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
      "  ::core::result::Result::Ok(Self::Rect { w: __field_0, h: __field_1, }) }";
  // `__Context` comes after the enum's own parameters in the impl's list but is not an argument of
  // `Shape<T>`, since it belongs to the trait alone.
  const std::string decode =
      "#[automatically_derived] #[allow(deprecated)] impl<T, __Context> ::wexel::Decode<__Context> for Shape<T> where "
      "T: ::wexel::Decode<__Context> {" +
      kDecodeFn + "{" + kReadIndex + " match variant_index {" + decode_arms + range_catch_all("Shape", 2) + "} } }";
  // The header names the trait as `::wexel::BorrowDecode` but the bound on T as
  // `::wexel::de::BorrowDecode`. The comparison goes token by token, so the two spellings must not
  // be made uniform here.
  const std::string borrow_decode =
      "#[automatically_derived] #[allow(deprecated)] impl<'__de, T, __Context> ::wexel::BorrowDecode<'__de, __Context> "
      "for Shape<T>"
      " where T: ::wexel::de::BorrowDecode<'__de, __Context> {" +
      kBorrowDecodeFn + "{" + kReadIndex + " match variant_index {" + borrow_decode_arms + range_catch_all("Shape", 2) +
      "} } }";
  // The Decode derive appends both impls, in this order, and the BorrowDecode derive only the
  // second. Using the same string for both lines proves that the two routes to BorrowDecode give
  // identical code.
  EXPECT_TRUE(tokens_match(expand(DeriveKind::Decode, kShape), decode + borrow_decode));
  EXPECT_TRUE(tokens_match(expand(DeriveKind::BorrowDecode, kShape), borrow_decode));
}

TEST(EnumDecode, LifetimeParametersOutliveDeOnlyInBorrowDecode) {
  // `Borrowed` makes use of the lifetime and `Owned` of the type parameter, so the headers have
  // both kinds of parameter to deal with.
  const char* input = "enum Text<'a, T> { Borrowed(&'a str), Owned(T) }";
  wexel::Vec<TokenStream> blocks = impl_blocks(expand(DeriveKind::Decode, input));
  // Fatal, because the next checks index both blocks.
  ASSERT_EQ(blocks.size(), 2u);
  // Decode hands out nothing borrowed from the input, so its header has no `'__de` and puts no
  // condition on `'a`.
  EXPECT_TRUE(tokens_match(blocks[0],
                           "#[automatically_derived] #[allow(deprecated)] impl<'a, T, __Context> "
                           "::wexel::Decode<__Context> for Text<'a, T> where T: ::wexel::Decode<__Context> {" +
                               kDecodeFn + "{" + kReadIndex +
                               " match variant_index {"
                               "  0u32 => { let __field_0: &'a str = ::wexel::Decode::decode(decoder)?;"
                               "    ::core::result::Result::Ok(Self::Borrowed { 0: __field_0, }) }"
                               "  1u32 => { let __field_0: T = ::wexel::Decode::decode(decoder)?;"
                               "    ::core::result::Result::Ok(Self::Owned { 0: __field_0, }) }" +
                               range_catch_all("Text", 1) + "} } }"));
  // `'__de` leads the parameter list, as Rust wants lifetimes before types. The clause `'__de: 'a`
  // says that the input lives at least as long as what the value borrows from it, and it stands
  // after the bounds on the type parameters.
  EXPECT_TRUE(tokens_match(
      blocks[1],
      "#[automatically_derived] #[allow(deprecated)] impl<'__de, 'a, T, __Context> ::wexel::BorrowDecode<'__de, "
      "__Context> for Text<'a, T>"
      " where T: ::wexel::de::BorrowDecode<'__de, __Context>, '__de: 'a {" +
          kBorrowDecodeFn + "{" + kReadIndex +
          " match variant_index {"
          "  0u32 => { let __field_0: &'a str = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
          "    ::core::result::Result::Ok(Self::Borrowed { 0: __field_0, }) }"
          "  1u32 => { let __field_0: T = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
          "    ::core::result::Result::Ok(Self::Owned { 0: __field_0, }) }" +
          range_catch_all("Text", 1) + "} } }"));
}

TEST(EnumDecode, CatchAllListsPositionalIndexesWhenAnyVariantHasADiscriminant) {
  // `name` is used twice, for the enum in the input and for the type name expected in the error.
  struct Case {
    const char* name;
    const char* body;
    const char* allowed;
  };
  // The list holds positions and not discriminant values: in Shape, `B = 10` is still allowed as
  // 1u32 and `C` as 2u32. A single discriminant is enough to switch from the range to the list,
  // even with one variant, as `One` and `OneSet` show. Exprs adds negative, parenthesised and
  // computed discriminants, which change nothing in the list either.
  const Case cases[] = {
      {"Shape", "{ A, B = 10, C }", "&::wexel::error::AllowedEnumVariants::Allowed(&[0u32, 1u32, 2u32])"},
      {"Level", "{ Low = 10, High = 20 }", "&::wexel::error::AllowedEnumVariants::Allowed(&[0u32, 1u32])"},
      {"Exprs", "{ A = -3, B = (1 << 3), C = X + 1, D = -X }",
       "&::wexel::error::AllowedEnumVariants::Allowed(&[0u32, 1u32, 2u32, 3u32])"},
      {"One", "{ Only }", "&::wexel::error::AllowedEnumVariants::Range { min: 0, max: 0 }"},
      {"OneSet", "{ Only(u8) = 7 }", "&::wexel::error::AllowedEnumVariants::Allowed(&[0u32])"},
  };
  for (const Case& c : cases) {
    std::string input = std::string("enum ") + c.name + " " + c.body;
    SCOPED_TRACE(input);
    for (DeriveKind kind : {DeriveKind::Decode, DeriveKind::BorrowDecode}) {
      // Decode gives two blocks and BorrowDecode one, so each case compares three catch-all arms.
      // Should the derive fail there are no blocks and this loop does nothing, but expand has
      // already recorded the failure.
      for (const TokenStream& block : impl_blocks(expand(kind, input))) {
        EXPECT_TRUE(
            tokens_match(catch_all_arm(decode_match_arms(block)),
                         "variant => ::core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant {"
                         " found: variant, type_name: \"" +
                             std::string(c.name) + "\", allowed: " + c.allowed + " })"));
      }
    }
  }
}

// The discriminants run downwards, 5 and then 1, so indexes taken from their values or from their
// sorted order would both differ from the expected 0 and 1.
TEST(EnumEncode, DiscriminantsDoNotMoveIndexes) {
  EXPECT_TRUE(tokens_match(expand(DeriveKind::Encode, "enum E { A = 5, B = 1 }"),
                           "#[automatically_derived] #[allow(deprecated)] impl ::wexel::Encode for E {" + kEncodeFn +
                               "{ match self {"
                               "  Self::A => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(0u32), encoder)?; "
                               "::core::result::Result::Ok(()) },"
                               "  Self::B => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(1u32), encoder)?; "
                               "::core::result::Result::Ok(()) },"
                               "} } }"));
}

TEST(EnumDerives, EmptyEnum) {
  // The arm exists because `self` is a reference, and Rust does not accept a match without arms on
  // a reference, even one to an empty enum.
  EXPECT_TRUE(tokens_match(expand(DeriveKind::Encode, "enum Never {}"),
                           "#[automatically_derived] #[allow(deprecated)] impl ::wexel::Encode for Never {" +
                               kEncodeFn + "{ match self { _ => ::core::unreachable!() } } }"));
  // Nothing is read from the decoder: no index could be valid, so the error is returned at once.
  // The type name comes from `type_name::<Self>()`, unlike in the catch-all arm, where it is a
  // string literal.
  const std::string empty_body =
      "{ ::core::result::Result::Err(::wexel::error::DecodeError::EmptyEnum {"
      " type_name: ::core::any::type_name::<Self>() }) }";
  const std::string decode =
      "#[automatically_derived] #[allow(deprecated)] impl<__Context> ::wexel::Decode<__Context> for Never {" +
      kDecodeFn + empty_body + "}";
  const std::string borrow_decode =
      "#[automatically_derived] #[allow(deprecated)] impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> "
      "for Never {" +
      kBorrowDecodeFn + empty_body + "}";
  // The derive takes a bare semicolon as an empty body too, and both spellings must give the same
  // two impls.
  for (const char* input : {"enum Never {}", "enum Never;"}) {
    SCOPED_TRACE(input);
    EXPECT_TRUE(tokens_match(expand(DeriveKind::Decode, input), decode + borrow_decode));
  }
}

TEST(EnumDerives, EmptyFieldListsAndSerdeFields) {
  // `P()` and `B {}` have no fields but are not unit variants like `U`, which matters for their
  // patterns. The `doc` attribute in front of `with_serde` checks that attributes of others are
  // passed over without hiding the setting after them.
  const char* input =
      "enum V { P(), B {}, U, M(u8, #[doc = \"x\"] #[wexel(with_serde)] S),"
      " N { #[wexel(with_serde)] s: S, t: u8 } }";
  // An empty field list keeps its own delimiters in the pattern, `Self::P()` and `Self::B {}`,
  // while `Self::U` has none. Serde fields are wrapped in a temporary `Compat` around the bound
  // reference, so the field itself is neither moved nor copied.
  EXPECT_TRUE(tokens_match(
      expand(DeriveKind::Encode, input),
      "#[automatically_derived] #[allow(deprecated)] impl ::wexel::Encode for V {" + kEncodeFn +
          "{ match self {"
          "  Self::P() => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(0u32), encoder)?; "
          "::core::result::Result::Ok(()) },"
          "  Self::B {} => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(1u32), encoder)?; "
          "::core::result::Result::Ok(()) },"
          "  Self::U => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(2u32), encoder)?; "
          "::core::result::Result::Ok(()) },"
          "  Self::M(field_0, field_1) => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(3u32), encoder)?;"
          "    ::wexel::Encode::encode(field_0, encoder)?;"
          "    ::wexel::Encode::encode(&::wexel::serde::Compat(field_1), encoder)?;"
          "    ::core::result::Result::Ok(()) },"
          "  Self::N { s, t } => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(4u32), encoder)?;"
          "    ::wexel::Encode::encode(&::wexel::serde::Compat(s), encoder)?;"
          "    ::wexel::Encode::encode(t, encoder)?;"
          "    ::core::result::Result::Ok(()) },"
          "} } }"));

  wexel::Vec<TokenStream> blocks = impl_blocks(expand(DeriveKind::Decode, input));
  ASSERT_EQ(blocks.size(), 2u);
  // In an expression `{}` suits a variant of any style, so P, B and U are all built alike. A serde
  // field is decoded as `Compat<_>` and unwrapped with `.0`; the `_` is inferred from the declared
  // type of the local. Five variants make 4 the highest index.
  EXPECT_TRUE(tokens_match(
      decode_match_arms(blocks[0]),
      "0u32 => ::core::result::Result::Ok(Self::P {}),"
      "1u32 => ::core::result::Result::Ok(Self::B {}),"
      "2u32 => ::core::result::Result::Ok(Self::U {}),"
      "3u32 => { let __field_0: u8 = ::wexel::Decode::decode(decoder)?;"
      "  let __field_1: S = (<::wexel::serde::Compat<_> as ::wexel::Decode::<__Context>>::decode(decoder)?).0;"
      "  ::core::result::Result::Ok(Self::M { 0: __field_0, 1: __field_1, }) }"
      "4u32 => { let __field_0: S = (<::wexel::serde::Compat<_> as ::wexel::Decode::<__Context>>::decode(decoder)?).0;"
      "  let __field_1: u8 = ::wexel::Decode::decode(decoder)?;"
      "  ::core::result::Result::Ok(Self::N { s: __field_0, t: __field_1, }) }" +
          range_catch_all("V", 4)));
  // Serde fields go through `BorrowCompat` here instead of `Compat`. Fields without the setting
  // use BorrowDecode directly, so both kinds can stand in one variant.
  EXPECT_TRUE(tokens_match(
      decode_match_arms(blocks[1]),
      "0u32 => ::core::result::Result::Ok(Self::P {}),"
      "1u32 => ::core::result::Result::Ok(Self::B {}),"
      "2u32 => ::core::result::Result::Ok(Self::U {}),"
      "3u32 => { let __field_0: u8 = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
      "  let __field_1: S ="
      "    (<::wexel::serde::BorrowCompat<_> as ::wexel::BorrowDecode::<'_, __Context>>::borrow_decode(decoder)?).0;"
      "  ::core::result::Result::Ok(Self::M { 0: __field_0, 1: __field_1, }) }"
      "4u32 => { let __field_0: S ="
      "    (<::wexel::serde::BorrowCompat<_> as ::wexel::BorrowDecode::<'_, __Context>>::borrow_decode(decoder)?).0;"
      "  let __field_1: u8 = ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?;"
      "  ::core::result::Result::Ok(Self::N { s: __field_0, t: __field_1, }) }" +
          range_catch_all("V", 4)));
}

// A field named like a value the arm body uses would shadow it; such a field
// is bound under another name. Every other name keeps the shorthand pattern,
// raw identifiers included.
TEST(EnumEncode, FieldNamedLikeTheEncoderIsBoundUnderAnotherName) {
  // `variant` goes into the input, `pattern` is the expected left side of the arm, and
  // `statements` are the field statements that follow the index.
  struct Case {
    const char* variant;
    const char* pattern;
    const char* statements;
  };
  // In the second case `r#encoder` binds the same name as `encoder`, so it is renamed too, yet the
  // pattern keeps the raw label. In the third, `__binding_encoder` is taken by the first field,
  // and lengthened by one underscore it is taken by the last. The search starts over after each
  // change and settles on two underscores. The fields keep their declaration order throughout.
  const Case cases[] = {
      {"V { encoder: u8, core: u8 }", "Self::V { encoder: __binding_encoder, core }",
       "::wexel::Encode::encode(__binding_encoder, encoder)?; ::wexel::Encode::encode(core, encoder)?;"},
      {"V { #[wexel(with_serde)] r#encoder: u8, r#type: u8 }", "Self::V { r#encoder: __binding_encoder, r#type }",
       "::wexel::Encode::encode(&::wexel::serde::Compat(__binding_encoder), encoder)?;"
       " ::wexel::Encode::encode(r#type, encoder)?;"},
      // The new name avoids the names of the variant's other fields.
      {"V { __binding_encoder: u8, encoder: u8, __binding_encoder_: u8 }",
       "Self::V { __binding_encoder, encoder: __binding_encoder__, __binding_encoder_ }",
       "::wexel::Encode::encode(__binding_encoder, encoder)?; ::wexel::Encode::encode(__binding_encoder__, encoder)?;"
       " ::wexel::Encode::encode(__binding_encoder_, encoder)?;"},
      // Names the body uses only as paths or types are not shadowed by a
      // binding.
      {"V { variant: u8, decoder: u8, u32: u8, __E: u8 }", "Self::V { variant, decoder, u32, __E }",
       "::wexel::Encode::encode(variant, encoder)?; ::wexel::Encode::encode(decoder, encoder)?;"
       " ::wexel::Encode::encode(u32, encoder)?; ::wexel::Encode::encode(__E, encoder)?;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    // Each case is an enum with a single variant, so the index is 0u32 every time.
    EXPECT_TRUE(tokens_match(expand(DeriveKind::Encode, std::string("enum E { ") + c.variant + " }"),
                             "#[automatically_derived] #[allow(deprecated)] impl ::wexel::Encode for E {" + kEncodeFn +
                                 "{ match self { " + c.pattern +
                                 " => { <::core::primitive::u32 as ::wexel::Encode>::encode(&(0u32), encoder)?; " +
                                 c.statements + " ::core::result::Result::Ok(()) }, } } }"));
  }
}

// The header of each impl: its trait and generic parameter lists and its
// where-clause, up to the brace group.
wexel::Vec<TokenStream> headers(const TokenStream& out) {
  wexel::Vec<TokenStream> headers;
  for (const TokenStream& block : impl_blocks(out)) {
    TokenStream header;
    // Everything but the last tree, which is the block's brace group. Writing `i + 1 < size`
    // rather than subtracting from the unsigned size keeps the loop right for an empty stream too.
    for (size_t i = 0; i + 1 < block.size(); ++i) header.push(block[i]);
    headers.push_back(std::move(header));
  }
  return headers;
}

TEST(EnumDerives, BoundSettingsAndContext) {
  // One row holds the settings put in front of the enum and the three headers expected from them.
  struct Case {
    const char* settings;
    const char* encode;
    const char* decode;
    const char* borrow_decode;
  };
  // Without settings the enum's own where-clause comes first and the derived bounds follow. A
  // bound setting replaces all of that, `T: Clone` and `'__de: 'a` included. The setting of one
  // trait goes before the general `bounds`: in the second case Encode gets `T: X` and both decode
  // impls `T: B`. A setting for another trait has no effect, so Encode keeps its defaults in the
  // third. With `decode_context` the `__Context` parameter disappears and the given type takes its
  // place in the trait and in the bounds.
  const Case cases[] = {
      {"",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize> ::wexel::Encode for E<'a, T, N> "
       "where T: Clone, T: ::wexel::Encode",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize, __Context> "
       "::wexel::Decode<__Context> for E<'a, T, N>"
       " where T: Clone, T: ::wexel::Decode<__Context>",
       "#[automatically_derived] #[allow(deprecated)] impl<'__de, 'a, T, const N: usize, __Context> "
       "::wexel::BorrowDecode<'__de, __Context> for E<'a, T, N>"
       " where T: Clone, T: ::wexel::de::BorrowDecode<'__de, __Context>, '__de: 'a"},
      {"#[wexel(bounds = \"T: B\", encode_bounds = \"T: X\")]",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize> ::wexel::Encode for E<'a, T, N> "
       "where T: X",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize, __Context> "
       "::wexel::Decode<__Context> for E<'a, T, N> where T: B",
       "#[automatically_derived] #[allow(deprecated)] impl<'__de, 'a, T, const N: usize, __Context> "
       "::wexel::BorrowDecode<'__de, __Context> for E<'a, T, N>"
       " where T: B"},
      {"#[wexel(decode_bounds = \"T: D\", borrow_decode_bounds = \"\")]",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize> ::wexel::Encode for E<'a, T, N> "
       "where T: Clone, T: ::wexel::Encode",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize, __Context> "
       "::wexel::Decode<__Context> for E<'a, T, N> where T: D",
       "#[automatically_derived] #[allow(deprecated)] impl<'__de, 'a, T, const N: usize, __Context> "
       "::wexel::BorrowDecode<'__de, __Context> for E<'a, T, N> where"},
      {"#[wexel(decode_context = \"my::Ctx\", crate = \"my::wx\")]",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize> my::wx::Encode for E<'a, T, N> where "
       "T: Clone, T: my::wx::Encode",
       "#[automatically_derived] #[allow(deprecated)] impl<'a, T, const N: usize> my::wx::Decode<my::Ctx> for E<'a, T, "
       "N>"
       " where T: Clone, T: my::wx::Decode<my::Ctx>",
       "#[automatically_derived] #[allow(deprecated)] impl<'__de, 'a, T, const N: usize> my::wx::BorrowDecode<'__de, "
       "my::Ctx> for E<'a, T, N>"
       " where T: Clone, T: my::wx::de::BorrowDecode<'__de, my::Ctx>, '__de: 'a"},
  };
  for (const Case& c : cases) {
    // The field type uses the lifetime, the type and the const parameter, so the one enum serves
    // for all rows.
    std::string input = std::string(c.settings) + " enum E<'a, T, const N: usize> where T: Clone { A(&'a [T; N]) }";
    SCOPED_TRACE(input);
    wexel::Vec<TokenStream> encode = headers(expand(DeriveKind::Encode, input));
    wexel::Vec<TokenStream> decode = headers(expand(DeriveKind::Decode, input));
    // Encode makes one impl and Decode two, the second of them BorrowDecode. That is why the third
    // header can be checked without a separate derive.
    ASSERT_EQ(encode.size(), 1u);
    ASSERT_EQ(decode.size(), 2u);
    EXPECT_TRUE(tokens_match(encode[0], c.encode));
    EXPECT_TRUE(tokens_match(decode[0], c.decode));
    EXPECT_TRUE(tokens_match(decode[1], c.borrow_decode));
  }
}

TEST(EnumDerives, LibraryPathAndContextReachEveryGeneratedName) {
  // The serde field brings the `Compat` and `BorrowCompat` paths into the output, so they are
  // checked against the custom library path along with the trait, error and decoder paths.
  const char* input = "#[wexel(crate = \"my::wx\", decode_context = \"Ctx\")] enum E { A(#[wexel(with_serde)] u8) }";
  // The shared method texts have the default path built in and cannot be used here. Paths into
  // `::core` do not depend on the setting and stay as they are.
  EXPECT_TRUE(tokens_match(
      expand(DeriveKind::Encode, input),
      "#[automatically_derived] #[allow(deprecated)] impl my::wx::Encode for E {"
      " fn encode<__E: my::wx::enc::Encoder>(&self, encoder: &mut __E)"
      "   -> ::core::result::Result<(), my::wx::error::EncodeError> {"
      "  match self { Self::A(field_0) => { <::core::primitive::u32 as my::wx::Encode>::encode(&(0u32), encoder)?;"
      "    my::wx::Encode::encode(&my::wx::serde::Compat(field_0), encoder)?; ::core::result::Result::Ok(()) }, } } "
      "}"));
  // The arm is the same in both decode impls. Its library paths change with the setting, but the
  // type name remains the plain enum name.
  const std::string catch_all =
      "variant => ::core::result::Result::Err(my::wx::error::DecodeError::UnexpectedVariant {"
      " found: variant, type_name: \"E\", allowed: &my::wx::error::AllowedEnumVariants::Range { min: 0, max: 0 } })";
  // The context `Ctx` appears in the trait, the decoder bound and the serde call. The index is
  // still read with `<__D::Context>`, which the decoder bound makes the same type. With no generic
  // context left, the Decode impl has no parameter list at all.
  EXPECT_TRUE(tokens_match(
      expand(DeriveKind::Decode, input),
      "#[automatically_derived] #[allow(deprecated)] impl my::wx::Decode<Ctx> for E {"
      " fn decode<__D: my::wx::de::Decoder<Context = Ctx>>(decoder: &mut __D)"
      "   -> ::core::result::Result<Self, my::wx::error::DecodeError> {"
      "  let variant_index = <::core::primitive::u32 as my::wx::Decode::<__D::Context>>::decode(decoder)?;"
      "  match variant_index { 0u32 => {"
      "    let __field_0: u8 = (<my::wx::serde::Compat<_> as my::wx::Decode::<Ctx>>::decode(decoder)?).0;"
      "    ::core::result::Result::Ok(Self::A { 0: __field_0, }) } " +
          catch_all +
          " } } }"
          "#[automatically_derived] #[allow(deprecated)] impl<'__de> my::wx::BorrowDecode<'__de, Ctx> for E {"
          " fn borrow_decode<__D: my::wx::de::BorrowDecoder<'__de, Context = Ctx>>(decoder: &mut __D)"
          "   -> ::core::result::Result<Self, my::wx::error::DecodeError> {"
          "  let variant_index = <::core::primitive::u32 as my::wx::Decode::<__D::Context>>::decode(decoder)?;"
          "  match variant_index { 0u32 => {"
          "    let __field_0: u8 ="
          "      (<my::wx::serde::BorrowCompat<_> as my::wx::BorrowDecode::<'_, Ctx>>::borrow_decode(decoder)?).0;"
          "    ::core::result::Result::Ok(Self::A { 0: __field_0, }) } " +
          catch_all + " } } }"));
  // An empty enum takes another route through the generator, with its own error, so the library
  // path is checked there separately. No context is set this time and `__Context` is back.
  EXPECT_TRUE(
      tokens_match(expand(DeriveKind::Decode, "#[wexel(crate = \"my::wx\")] enum Z {}"),
                   "#[automatically_derived] #[allow(deprecated)] impl<__Context> my::wx::Decode<__Context> for Z {"
                   " fn decode<__D: my::wx::de::Decoder<Context = __Context>>(decoder: &mut __D)"
                   "   -> ::core::result::Result<Self, my::wx::error::DecodeError> {"
                   "  ::core::result::Result::Err(my::wx::error::DecodeError::EmptyEnum { type_name: "
                   "::core::any::type_name::<Self>() })"
                   " } }"
                   "#[automatically_derived] #[allow(deprecated)] impl<'__de, __Context> my::wx::BorrowDecode<'__de, "
                   "__Context> for Z {"
                   " fn borrow_decode<__D: my::wx::de::BorrowDecoder<'__de, Context = __Context>>(decoder: &mut __D)"
                   "   -> ::core::result::Result<Self, my::wx::error::DecodeError> {"
                   "  ::core::result::Result::Err(my::wx::error::DecodeError::EmptyEnum { type_name: "
                   "::core::any::type_name::<Self>() })"
                   " } }"));
}

// An enum without a parameter list has its bound settings applied like a
// generic one: they are the impl's whole where-clause.
TEST(EnumDerives, BoundSettingsOfAnEnumWithoutParametersAreApplied) {
  // The enum's clause `u8: Clone` must be gone from every header, and `encode_bounds` must win
  // over `bounds` for Encode alone.
  const char* input = "#[wexel(bounds = \"u8: Copy\", encode_bounds = \"u16: Copy\")] enum E where u8: Clone { A }";
  const struct {
    DeriveKind kind;
    const char* header;
  } cases[] = {
      {DeriveKind::Encode, "impl ::wexel::Encode for E where u16: Copy"},
      {DeriveKind::Decode, "impl<__Context> ::wexel::Decode<__Context> for E where u8: Copy"},
      {DeriveKind::BorrowDecode, "impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for E where u8: Copy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    Result<TokenStream> out = run_derive(c.kind, lex_ok(input));
    ASSERT_TRUE(out.has_value()) << out.error().to_string();
    // Lexing the expected header and rendering it again gives it the same spacing as the rendered
    // output, so a plain text search can find it. The Decode output holds two impls, and the
    // header may match anywhere in it.
    EXPECT_NE(to_source(*out).find(to_source(lex_ok(c.header))), String::npos) << to_source(*out);
  }
}

TEST(EnumDerives, Failures) {
  struct Case {
    const char* input;
    DeriveKind kind;
    ErrorKind error;
    const char* message;  // the start of the error's text
    uint32_t column;      // where the error points on the first line; 0 for no span
  };
  // Columns count from 1. An unknown field attribute is reported at the offending name: `skipped`
  // starts at column 24 in the first case, and `x` at 37 in the third, past the valid
  // `with_serde`. Text that does not lex is reported where the setting's literal opens. A Decode
  // derive also fails on `borrow_decode_bounds`, because it generates that impl too. A repeated
  // index is reported at the number itself; where `C` and `D` both repeat one, the message starts
  // with that of `C`.
  const Case cases[] = {
      // A field setting error, in each derive, in each kind of field list.
      {"enum E { A(u8, #[wexel(skipped)] u8) }", DeriveKind::Encode, ErrorKind::Custom, "Unknown field attribute", 24},
      {"enum E { A { #[wexel(with_serde = \"x\")] a: u8 } }", DeriveKind::Decode, ErrorKind::Custom,
       "Unknown field attribute", 22},
      {"enum E { A, B { #[wexel(with_serde, x)] b: u8 } }", DeriveKind::BorrowDecode, ErrorKind::Custom,
       "Unknown field attribute", 37},
      // A bound text that does not lex points at its setting's literal.
      {"#[wexel(encode_bounds = \"T: )\")] enum E<T> { A(T) }", DeriveKind::Encode, ErrorKind::Custom,
       "Invalid code in `encode_bounds`", 25},
      {"#[wexel(bounds = \"T: ]\")] enum E<T> { A(T) }", DeriveKind::Decode, ErrorKind::Custom,
       "Invalid code in `bounds`", 18},
      {"#[wexel(borrow_decode_bounds = \"'\")] enum E<T> { A(T) }", DeriveKind::Decode, ErrorKind::Custom,
       "Invalid code in `borrow_decode_bounds`", 32},
      // Also without a parameter list.
      {"#[wexel(bounds = \"((\")] enum E { A }", DeriveKind::Encode, ErrorKind::Custom, "Invalid code in `bounds`", 18},
      {"#[wexel(decode_bounds = \")\")] enum E { A }", DeriveKind::Decode, ErrorKind::Custom,
       "Invalid code in `decode_bounds`", 25},
      // So does a library path that does not lex.
      {"#[wexel(crate = \"a::\\\"b\")] enum E { A(u8) }", DeriveKind::Encode, ErrorKind::Custom,
       "Invalid code in `crate`", 17},
      {"#[wexel(crate = \"(\")] enum E {}", DeriveKind::Decode, ErrorKind::Custom, "Invalid code in `crate`", 17},
      // Of several repeated indexes, each repeat is reported in source
      // order, with the variant that took its index first.
      {"enum E { #[wexel(index = 1)] A, #[wexel(index = 2)] B, #[wexel(index = 2)] C, #[wexel(index = 1)] D }",
       DeriveKind::Encode, ErrorKind::Custom, "Variant index 2 is already taken by `B`", 72},
      {"enum E { #[wexel(index = 5)] A, B, #[wexel(index = 5)] C, #[wexel(index = 5)] D }", DeriveKind::Decode,
       ErrorKind::Custom, "Variant index 5 is already taken by `A`", 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ::testing::internal::CaptureStderr();
    // Lexed here with a map of its own rather than through lex_ok, because the map is needed below
    // to turn the error's span into a column.
    SourceMap map;
    auto lexed = lex(c.input, map);
    ASSERT_TRUE(lexed.has_value());
    Result<TokenStream> out = run_derive(c.kind, std::move(lexed).value());
    ::testing::internal::GetCapturedStderr();
    // Should the derive succeed after all, the generated source is printed, which shows what was
    // accepted.
    ASSERT_FALSE(out.has_value()) << to_source(*out);
    EXPECT_EQ(out.error().kind(), c.error);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The rest of the message may change freely.
    EXPECT_EQ(out.error().to_string().rfind(c.message, 0), 0u) << out.error().to_string();
    // A missing span and a span that the map does not know both end as a null pointer, and so as
    // column 0. Every case above expects a column greater than 0, so an error that loses its
    // position fails the test.
    const SourceLocation* at = out.error().span() ? map.find(*out.error().span()) : nullptr;
    EXPECT_EQ(at ? at->column : 0u, c.column);
  }
}

}  // namespace
}  // namespace wexel

// Deep and huge derive inputs, and the faults that abuse of the core has
// shown: every derive ends as impl blocks or a clean compile error, with
// stack use independent of the input's nesting and work in proportion to
// its size. (The scale benchmark, fuzz/scale.cpp, prints the timings.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include "base/vec.h"

#include "abi/abi.h"
#include "abi/abi_records.h"
#include "src/lib.h"
#include "tests/cpp/replaced_new.h"
#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"
#include "tokens/render.h"
#include "tokens/token.h"
#include "tokens/walk.h"

namespace {

// Bytes asked of operator new by this thread while `counting` is set: the
// test binary's allocations go through here.
thread_local bool counting = false;
thread_local size_t counted_bytes = 0;

}  // namespace

void wexel::testing_support::on_allocation(size_t size) {
  if (counting) counted_bytes += size;
}

namespace wexel {
namespace {

using testing_support::lex_ok;

// The bytes `body()` allocates.
template <class Body>
size_t bytes_allocated_by(Body&& body) {
  counted_bytes = 0;
  counting = true;
  body();
  counting = false;
  return counted_bytes;
}
using testing_support::starts_with_impl;

// The depth the compiler bridge takes (abi/abi.cpp refuses deeper input).
constexpr uint32_t kBridgeDepth = 10000;

// Sanitized builds run many times slower: they take the huge inputs at a
// tenth of their size, which still shows a stack or memory fault.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kScale = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kScale = 10;
#else
constexpr size_t kScale = 1;
#endif
#else
constexpr size_t kScale = 1;
#endif

// `depth` parentheses around `u8`, built by hand: the lexer refuses such
// nesting, the compiler hands it over.
TokenTree nested(size_t depth) {
  TokenStream inner;
  inner.push(Ident("u8", Span::call_site()));
  for (size_t i = 0; i < depth; ++i) {
    TokenStream outer;
    outer.push(Group(Delimiter::Parenthesis, std::move(inner)));
    inner = std::move(outer);
  }
  return std::move(inner[0]);
}

// The lexed `text` with every identifier `HOLE` replaced by `hole`, at any
// depth.
TokenStream with_holes(std::string_view text, const TokenTree& hole) {
  TokenStream stream = lex_ok(text);
  wexel::Vec<TokenStream*> pending{&stream};
  while (!pending.empty()) {
    TokenStream* s = pending.back();
    pending.pop_back();
    for (TokenTree& t : *s) {
      if (t.is_ident("HOLE")) t = hole;
      else if (t.is_group()) pending.push_back(&t.as_group().stream());
    }
  }
  return stream;
}

bool is_compile_error(const TokenStream& out) { return out.size() == 3 && out[0].is_ident("compile_error"); }

std::string error_message(const TokenStream& out) {
  return is_compile_error(out) ? out[2].as_group().stream()[0].as_literal().to_string() : std::string();
}

// The derive input positions a deep tree can take: copied into the output
// (bounds, where-clause) or only read (types, discriminants, attributes).
const char* const kDeepPlaces[] = {
    "struct S<T: HOLE> { a: T }",
    "struct S<T> where T: HOLE { a: T }",
    "struct S { a: HOLE, b: [HOLE; 2] }",
    "struct S(HOLE, u8);",
    "enum E { A = HOLE, B(HOLE), C { x: HOLE } }",
    "struct S<T> { a: (T, HOLE), #[wexel(skip)] b: [T; 1], #[wexel(with = \"m\")] c: HOLE }",
    "#[doc = \"x\"] #[wexel(crate = \"::wexel\")] #[other HOLE] struct S { #[serde HOLE] a: u8 }",
};

TEST(DeepInput, TreesAMillionLevelsDeepAreCopiedAndFreedWithoutRecursion) {
  // Copying and freeing nested groups recursed once per level and overflowed
  // the stack (under AddressSanitizer already at the bridge's 10000).
  const size_t depth = 1000000 / kScale;
  TokenStream deep;
  deep.push(nested(depth));
  TokenStream copy = deep;
  EXPECT_EQ(max_depth(copy), depth);
  TokenTree assigned = Ident("x", Span::call_site());
  assigned = copy[0];
  EXPECT_TRUE(assigned.is_group());
  // Rendering walks with explicit stacks too.
  const std::string text = to_source(copy);
  EXPECT_EQ(text.size(), 2 * depth + 2);
  EXPECT_EQ(text, to_source(deep));
}

TEST(DeepInput, EveryDeriveTakesDeepNestingInEveryPosition) {
  const TokenTree hole = nested(100000 / kScale);
  for (const char* place : kDeepPlaces) {
    SCOPED_TRACE(place);
    const TokenStream input = with_holes(place, hole);
    for (TokenStream out : {derive_encode(input), derive_decode(input), derive_borrow_decode(input)}) {
      ASSERT_FALSE(out.is_empty());
      EXPECT_TRUE(starts_with_impl(out)) << error_message(out);
    }
  }
  // A bound is copied into the impl header, nesting and all.
  TokenStream bound = derive_encode(with_holes(kDeepPlaces[0], hole));
  EXPECT_GE(max_depth(bound), 100000 / kScale);
}

// Pre-order token records of a stream, as the compiler bridge makes them.
struct Records {
  wexel::Vec<WexelToken> tokens;
  std::string text;

  explicit Records(const TokenStream& stream) {
    struct Frame {
      const TokenStream* s;
      size_t next;
      size_t record;
    };
    wexel::Vec<Frame> stack{{&stream, 0, SIZE_MAX}};
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next == f.s->size()) {
        if (f.record != SIZE_MAX) tokens[f.record].group_len = static_cast<uint32_t>(tokens.size() - f.record - 1);
        stack.pop_back();
        continue;
      }
      const TokenTree& t = (*f.s)[f.next++];
      WexelToken r{};
      r.span = static_cast<uint32_t>(tokens.size() + 1);
      if (t.is_group()) {
        r.kind = WEXEL_TOKEN_GROUP;
        r.detail = static_cast<uint8_t>(t.as_group().delimiter());
        tokens.push_back(r);
        stack.push_back({&t.as_group().stream(), 0, tokens.size() - 1});
        continue;
      }
      if (t.is_punct()) {
        r.kind = WEXEL_TOKEN_PUNCT;
        r.punct = static_cast<uint8_t>(t.as_punct().as_char());
        r.detail = t.as_punct().spacing() == Spacing::Joint ? WEXEL_SPACING_JOINT : WEXEL_SPACING_ALONE;
      } else {
        const std::string& s = t.is_ident() ? t.as_ident().to_string() : t.as_literal().to_string();
        r.kind = t.is_ident() ? WEXEL_TOKEN_IDENT : WEXEL_TOKEN_LITERAL;
        r.text_offset = static_cast<uint32_t>(text.size());
        r.text_len = static_cast<uint32_t>(s.size());
        text += s;
      }
      tokens.push_back(r);
    }
  }

  WexelInput input() const { return WexelInput{tokens.data(), tokens.size(), text.data(), text.size()}; }
};

struct Output {
  WexelOutput raw{};
  ~Output() { wexel_output_free(&raw); }
  std::string message() const { return std::string(raw.message, raw.message_len); }
};

TEST(DeepInput, TheBridgeDerivesAtItsDepthLimitAndRefusesBeyondIt) {
  // The outermost group of the hole sits one level inside the item, or more.
  for (const char* place : kDeepPlaces) {
    SCOPED_TRACE(place);
    for (uint32_t kind : {WEXEL_DERIVE_ENCODE, WEXEL_DERIVE_DECODE, WEXEL_DERIVE_BORROW_DECODE}) {
      const Records within(with_holes(place, nested(kBridgeDepth - 4)));
      const WexelInput in = within.input();
      Output out;
      EXPECT_EQ(wexel_derive(kind, &in, &out.raw), WEXEL_STATUS_OK) << out.message();
      EXPECT_EQ(out.raw.message_len, 0u);
      EXPECT_GT(out.raw.token_count, 0u);

      const Records beyond(with_holes(place, nested(kBridgeDepth + 1)));
      const WexelInput too_deep = beyond.input();
      Output refused;
      EXPECT_EQ(wexel_derive(kind, &too_deep, &refused.raw), WEXEL_STATUS_ABORT);
      EXPECT_EQ(refused.message(), "the token stream nests groups more than 10000 levels deep");
    }
  }
}

TEST(DeepInput, LexedNestingBeyondTheLexersLimitIsACleanError) {
  // In a setting text the lexer's refusal becomes the derive's error.
  const std::string deep = std::string(5000, '(') + std::string(5000, ')');
  // The impls had been started: the generator's warning line is expected.
  ::testing::internal::CaptureStderr();
  const TokenStream outs[] = {derive_encode(lex_ok("#[wexel(bounds = \"T: Fn" + deep + "\")] struct S<T>(T);")),
                              derive_decode(lex_ok("#[wexel(crate = \"" + deep + "\")] struct S;"))};
  ::testing::internal::GetCapturedStderr();
  for (const TokenStream& out : outs) {
    ASSERT_TRUE(is_compile_error(out)) << to_source(out).substr(0, 200);
    EXPECT_NE(error_message(out).find("delimiters nested deeper than"), std::string::npos);
  }
}

// The statements (`;`-ended) of the first function body of the first impl.
size_t statements_of_first_body(const TokenStream& out) {
  for (const TokenTree& t : out) {
    if (!t.is_group() || t.as_group().delimiter() != Delimiter::Brace) continue;
    for (const TokenTree& item : t.as_group().stream()) {
      if (!item.is_group() || item.as_group().delimiter() != Delimiter::Brace) continue;
      size_t n = 0;
      for (const TokenTree& s : item.as_group().stream()) n += s.is_punct(';');
      return n;
    }
  }
  return 0;
}

TEST(HugeInput, HundredThousandFieldsAndVariantsAreEachHandled) {
  const size_t kCount = 100000 / kScale;
  std::string named = "struct Big<T> {";
  std::string tuple = "struct Row(";
  std::string variants = "enum Many {";
  for (size_t i = 0; i < kCount; ++i) {
    named += " f" + std::to_string(i) + ": Vec<T>,";
    tuple += "u8,";
    variants += " V" + std::to_string(i) + "(u8),";
  }
  named += " }";
  tuple += ");";
  variants += " }";

  for (const std::string* text : {&named, &tuple}) {
    const TokenStream input = lex_ok(*text);
    const TokenStream encode = derive_encode(input);
    ASSERT_TRUE(starts_with_impl(encode)) << error_message(encode);
    EXPECT_EQ(statements_of_first_body(encode), kCount);
    for (TokenStream out : {derive_decode(input), derive_borrow_decode(input)}) {
      ASSERT_TRUE(starts_with_impl(out)) << error_message(out);
      // One `?` per field read.
      size_t reads = 0;
      for (char c : to_source(out)) reads += c == '?';
      EXPECT_GE(reads, kCount);
    }
  }

  const TokenStream input = lex_ok(variants);
  const std::string decode = to_source(derive_decode(input));
  EXPECT_NE(decode.find(std::to_string(kCount - 1) + "u32 =>"), std::string::npos);
  EXPECT_NE(decode.find("max: " + std::to_string(kCount - 1)), std::string::npos);
  const TokenStream encode = derive_encode(input);
  EXPECT_TRUE(starts_with_impl(encode)) << error_message(encode);
}

TEST(HugeInput, TenMegabyteDocCommentsAreReadOverNotCopied) {
  const std::string doc(10 * 1024 * 1024 / kScale, 'x');
  const TokenStream input = lex_ok("/// " + doc + "\nstruct Doc {\n/** " + doc + " */\na: u8 }");
  for (auto derive : {derive_encode, derive_decode, derive_borrow_decode}) {
    TokenStream copy = input;
    TokenStream out;
    // The derive owns its input: what it allocates beyond that is not in
    // proportion to the comments (a copy of one would be megabytes).
    const size_t bytes = bytes_allocated_by([&] { out = derive(std::move(copy)); });
    ASSERT_TRUE(starts_with_impl(out)) << error_message(out);
    EXPECT_LT(to_source(out).size(), 10000u);
    EXPECT_LT(bytes, doc.size() / 4);
  }
}

TEST(HugeInput, MillionTokenBoundTextsReachTheWhereClauseOrFailAtTheirLiteral) {
  std::string bound = "T: Clone";
  for (size_t i = 0; i < 500000 / kScale; ++i) bound += " + Copy";
  SourceMap map;
  auto ok = lex("#[wexel(bounds = \"" + bound + "\")] struct S<T> { a: T }", map);
  ASSERT_TRUE(ok.has_value());
  for (TokenStream out : {derive_encode(*ok), derive_decode(*ok), derive_borrow_decode(*ok)}) {
    ASSERT_TRUE(starts_with_impl(out)) << error_message(out).substr(0, 200);
    EXPECT_GT(out.size(), 1000000 / kScale);
  }

  // The same text, unclosed at its very end.
  auto bad = lex("#[wexel(bounds = \"" + bound + " + Fn(\")] struct S<T> { a: T }", map);
  ASSERT_TRUE(bad.has_value());
  const Span literal = (*bad)[1].as_group().stream()[1].as_group().stream()[2].span();
  ::testing::internal::CaptureStderr();
  const TokenStream outs[] = {derive_encode(*bad), derive_decode(*bad), derive_borrow_decode(*bad)};
  ::testing::internal::GetCapturedStderr();
  for (const TokenStream& out : outs) {
    ASSERT_TRUE(is_compile_error(out));
    EXPECT_EQ(out[0].span(), literal);
    EXPECT_NE(error_message(out).find("unclosed delimiter"), std::string::npos);
  }
}

TEST(HugeInput, ALongLibraryPathOnALongBodyFailsInsteadOfBuildingTheirProduct) {
  // The library path is repeated for each field: a 50 KB input made a
  // 6 GB output.
  std::string path;
  for (int i = 0; i < 5000; ++i) path += "::m";
  const auto with_fields = [&](size_t n, const std::string& setting) {
    std::string text = "#[wexel(" + setting + ")] struct Long<T> {";
    for (size_t i = 0; i < n; ++i) text += " f" + std::to_string(i) + ": T,";
    return lex_ok(text + " }");
  };
  for (const std::string& setting : {"crate = \"" + path + "\"", "decode_context = \"m" + path + "\""}) {
    const TokenStream input = with_fields(1000, setting);
    ::testing::internal::CaptureStderr();
    const TokenStream encode = derive_encode(input);
    const TokenStream outs[] = {derive_decode(input), derive_borrow_decode(input)};
    // Refused before any impl is started: no warning line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Encode has no context type.
    if (setting[0] == 'd') EXPECT_TRUE(starts_with_impl(encode));
    else EXPECT_TRUE(is_compile_error(encode));
    for (const TokenStream& out : outs) {
      ASSERT_TRUE(is_compile_error(out)) << to_source(out).substr(0, 200);
      EXPECT_EQ(error_message(out),
                "\"Generated code too large: the library path and the context type, repeated for each field, "
                "variant and type parameter, would exceed 2000000 tokens\"");
    }
    // The same texts on a short body are fine.
    const TokenStream small = with_fields(10, setting);
    for (TokenStream out : {derive_encode(small), derive_decode(small), derive_borrow_decode(small)})
      EXPECT_TRUE(starts_with_impl(out)) << error_message(out).substr(0, 200);
  }
}

TEST(HugeInput, AppendingStreamByStreamGrowsStorageGeometrically) {
  // Each append reserved exactly the new size, so every one of them moved
  // the whole stream: generating an impl for n fields took time n^2.
  TokenStream out;
  std::set<const TokenTree*> buffers;
  for (int i = 0; i < 100000; ++i) {
    TokenStream piece;
    piece.push(Punct(';', Spacing::Alone));
    out.extend(std::move(piece));
    buffers.insert(out.trees().data());
  }
  EXPECT_EQ(out.size(), 100000u);
  EXPECT_LT(buffers.size(), 64u);
}

TEST(HugeInput, UnclosedAngleBracketsInManyExpressionsEachEndAtTheirComma) {
  // Each `<` was measured to the end of the whole list before it was taken
  // as an operator, once per expression: quadratic in the list.
  const size_t kCount = 20000 / kScale;
  std::string fields = "struct Defaults {";
  std::string variants = "enum Discriminants {";
  for (size_t i = 0; i < kCount; ++i) {
    fields += " f" + std::to_string(i) + ": u8 = x::<y,";
    variants += " V" + std::to_string(i) + " = x::<y,";
  }
  fields += " last: u8 }";
  variants += " Last }";
  for (const std::string* text : {&fields, &variants}) {
    const TokenStream input = lex_ok(*text);
    const TokenStream derived = derive_decode(input);
    const std::string out = to_source(derived);
    ASSERT_TRUE(starts_with_impl(derived)) << out.substr(0, 200);
    EXPECT_NE(out.find(text == &fields ? "last:" : "Self::Last"), std::string::npos);
  }
}

TEST(HugeInput, ManyFieldsNamedLikeTheEncoderAreRenamedOnce) {
  // Every field named `encoder` gathered the names of all fields of its
  // variant anew: quadratic in the fields of a variant.
  std::string text = "enum Shadow { V {";
  for (size_t i = 0; i < 20000 / kScale; ++i) text += " encoder: u8,";
  text += " __binding_encoder: u8 } }";
  const TokenStream derived = derive_encode(lex_ok(text));
  ASSERT_TRUE(starts_with_impl(derived));
  const std::string out = to_source(derived);
  EXPECT_NE(out.find("encoder: __binding_encoder_"), std::string::npos);
}

// The leaves (identifiers, puncts with their spacing, literals) of trees
// in order, groups looked into.
void add_leaves(const TokenStream& stream, wexel::Vec<std::string>& out) {
  wexel::Vec<std::pair<const TokenStream*, size_t>> stack{{&stream, 0}};
  while (!stack.empty()) {
    auto& [s, next] = stack.back();
    if (next == s->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& t = (*s)[next++];
    if (t.is_group()) stack.push_back({&t.as_group().stream(), 0});
    else if (t.is_punct())
      out.push_back(std::string(1, t.as_punct().as_char()) +
                    (t.as_punct().spacing() == Spacing::Joint ? " joint" : ""));
    else out.push_back(t.is_ident() ? t.as_ident().to_string() : t.as_literal().to_string());
  }
}

// The leaves that records stand for, text runs lexed as the compiler
// bridge lexes them.
wexel::Vec<std::string> leaves_of(const TokenRecords& records) {
  wexel::Vec<std::string> out;
  for (const WexelToken& t : records.tokens) {
    const std::string text = records.text.substr(t.text_offset, t.text_len);
    if (t.kind == WEXEL_TOKEN_TEXT) {
      auto lexed = lex(text);
      if (lexed) add_leaves(*lexed, out);
      else out.push_back("text that does not lex: " + text);
    } else if (t.kind == WEXEL_TOKEN_PUNCT) {
      out.push_back(std::string(1, static_cast<char>(t.punct)) + (t.detail == WEXEL_SPACING_JOINT ? " joint" : ""));
    } else if (t.kind != WEXEL_TOKEN_GROUP) {
      out.push_back(text);
    }
  }
  return out;
}

TEST(Bridge, TextRunsOfOddTokensLexBackIntoThem) {
  struct Case {
    const char* name;
    TokenStream stream;
  };
  wexel::Vec<Case> cases;
  // `"a\` LF CR CR LF `b"`: the lexer reads CR LF as LF, as the compiler
  // does, and the line continuation skips the CR that is left, so the
  // literal's own text holds CR LF, which lexing it as text reads as LF.
  cases.push_back({"literal holding CR LF", lex_ok("x = \"a\\\n\r\r\nb\";")});
  {
    // An invisible group ends one run, and the next begins with `#!`,
    // which lexing takes for a shebang line and drops.
    // (At the start of a text the lexer drops it too: hence the `x`.)
    TokenStream hash_bang = lex_ok("x #! b c ; d");
    TokenStream s;
    s.push(Group(Delimiter::None, lex_ok("a")));
    for (size_t i = 1; i < hash_bang.size(); ++i) s.push(hash_bang[i]);
    cases.push_back({"run starting with #!", std::move(s)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenRecords runs;
    stream_to_records(c.stream, runs, /*text_runs=*/true);
    wexel::Vec<std::string> expected;
    add_leaves(c.stream, expected);
    EXPECT_EQ(leaves_of(runs), expected);
  }
}

}  // namespace
}  // namespace wexel

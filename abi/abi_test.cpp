/*
 * Drives the C entry points with hand-built token records and with source text, then checks
 * status, message and output records. A `Records` builder collects tokens and their text and lends
 * them out as a `WexelInput`; an `Output` receives one result and releases it at scope end. Round
 * trips must return the records unchanged, while malformed, too deeply nested or deliberately
 * failing calls must come back as an abort with a message. The text run tests call
 * `stream_to_records` directly, with runs on and off, and require both forms to describe the same
 * trees.
 */
#include "abi/abi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include "base/vec.h"

#include "abi/abi_records.h"
#include "abi/testing.h"
#include "tests/cpp/records.h"
#include "tokens/lexer.h"
#include "tokens/token.h"
#include "toolkit/src/stream/stream_builder.h"

namespace wexel {
namespace {

using testing_support::describe;
using testing_support::kinds;

// Token records plus their text buffer, built the way the Rust side does.
struct Records {
  // Flat list in source order: a group's record stands directly before the records of its
  // contents, and no record closes it.
  wexel::Vec<WexelToken> tokens;
  std::string text;

  Records& ident(std::string_view s, uint32_t span) { return with_text(WEXEL_TOKEN_IDENT, s, span); }
  Records& literal(std::string_view s, uint32_t span) { return with_text(WEXEL_TOKEN_LITERAL, s, span); }
  Records& punct(char c, uint8_t spacing, uint32_t span) {
    WexelToken t{};
    t.kind = WEXEL_TOKEN_PUNCT;
    t.detail = spacing;
    t.punct = static_cast<uint8_t>(c);
    t.span = span;
    tokens.push_back(t);
    return *this;
  }
  // `group_len` is the number of following records that belong to the group, those of nested
  // groups included. The caller works it out in advance: for `(x: &'a str)` it is 6, counting x,
  // `:`, `&`, the quote, a and str.
  Records& group(uint8_t delimiter, uint32_t span, uint32_t group_len) {
    WexelToken t{};
    t.kind = WEXEL_TOKEN_GROUP;
    t.detail = delimiter;
    t.span = span;
    t.group_len = group_len;
    tokens.push_back(t);
    return *this;
  }
  // The offset is read before the append, so it marks where this text will start: after `pub`, the
  // identifier `fn` gets offset 3 and length 2. Being an offset and not a pointer, it stays right
  // when the whole `Records` is copied into a case list.
  Records& with_text(uint8_t kind, std::string_view s, uint32_t span) {
    WexelToken t{};
    t.kind = kind;
    t.span = span;
    t.text_offset = static_cast<uint32_t>(text.size());
    t.text_len = static_cast<uint32_t>(s.size());
    text.append(s);
    tokens.push_back(t);
    return *this;
  }
  // Lends pointers into `tokens` and `text`, so this object must outlive the input, and adding a
  // token afterwards may leave those pointers dangling.
  WexelInput input() const { return WexelInput{tokens.data(), tokens.size(), text.data(), text.size()}; }
};

// Owns one call's output.
struct Output {
  WexelOutput raw{};
  // Also runs when an ASSERT leaves the test early, and after an explicit free, so freeing an
  // output that was already reset has to be harmless.
  ~Output() { wexel_output_free(&raw); }
  // Borrows from `raw`, as `text_of` does: do not use either view after the output is freed.
  std::string_view message() const { return std::string_view(raw.message, raw.message_len); }
  std::string_view text_of(const WexelToken& t) const { return std::string_view(raw.text + t.text_offset, t.text_len); }
};

// Records compare equal when everything but the text offsets agrees.
void expect_same_records(const Records& in, const Output& out) {
  // A failed ASSERT returns from this helper, which keeps the loop from indexing past the shorter
  // array. The calling test still goes on with its next case.
  ASSERT_EQ(out.raw.token_count, in.tokens.size());
  for (size_t i = 0; i < in.tokens.size(); ++i) {
    const WexelToken& a = in.tokens[i];
    const WexelToken& b = out.raw.tokens[i];
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.detail, b.detail);
    EXPECT_EQ(a.punct, b.punct);
    EXPECT_EQ(a.span, b.span);
    EXPECT_EQ(a.group_len, b.group_len);
    EXPECT_EQ(std::string_view(in.text.data() + a.text_offset, a.text_len), out.text_of(b));
  }
}

TEST(Abi, RoundTripKeepsKindsTextsSpacingDelimitersAndSpans) {
  wexel::Vec<std::pair<const char*, Records>> cases;
  cases.push_back({"empty stream", Records()});
  {
    // pub fn r#match<'a>(x: &'a str) -> u8 { 0x1Fu8 }
    Records r;
    r.ident("pub", 1)
        .ident("fn", 2)
        .ident("r#match", 3)
        .punct('<', WEXEL_SPACING_ALONE, 4)
        .punct('\'', WEXEL_SPACING_JOINT, 5)
        .ident("a", 6)
        .punct('>', WEXEL_SPACING_ALONE, 7)
        .group(WEXEL_DELIMITER_PARENTHESIS, 8, 6)
        .ident("x", 9)
        .punct(':', WEXEL_SPACING_ALONE, 10)
        .punct('&', WEXEL_SPACING_ALONE, 11)
        .punct('\'', WEXEL_SPACING_JOINT, 12)
        .ident("a", 13)
        .ident("str", 14)
        .punct('-', WEXEL_SPACING_JOINT, 15)
        .punct('>', WEXEL_SPACING_ALONE, 16)
        .ident("u8", 17)
        .group(WEXEL_DELIMITER_BRACE, 18, 1)
        .literal("0x1Fu8", 19);
    cases.push_back({"function item", r});
  }
  {
    // Groups that end together, empty groups, an invisible group, and
    // literal texts kept byte for byte.
    Records r;
    // The lengths nest as follows: the outer bracket covers records 1 to 7, the invisible group 2
    // to 6, and the brace 4 and 5. The empty bracket is record 7 and the last thing in the outer
    // one, so the final identifier is back at top level.
    r.group(WEXEL_DELIMITER_BRACKET, 1, 7)
        .group(WEXEL_DELIMITER_NONE, 2, 5)
        .group(WEXEL_DELIMITER_PARENTHESIS, 3, 0)
        .group(WEXEL_DELIMITER_BRACE, 4, 2)
        .literal("r##\"a \"# b\"##", 5)
        .literal("'\\u{1F600}'", 6)
        .literal("\"gr\xc3\xbc\xc3\x9f\"", 7)
        .group(WEXEL_DELIMITER_BRACKET, 0, 0)
        .ident("\xc3\xa9t\xc3\xa9", 0);
    cases.push_back({"nested groups", r});
  }
  {
    Records r;  // every accepted punctuation character, both spacings
    const char puncts[] = "!#$%&'*+,-./:;<=>?@^|~";
    // `i % 2` alternates the two spacing values: `!` gets 0 with span 100, `#` gets 1 with span
    // 101, and so on. Distinct spans make a swapped record visible.
    for (size_t i = 0; puncts[i] != '\0'; ++i) {
      r.punct(puncts[i], static_cast<uint8_t>(i % 2), static_cast<uint32_t>(100 + i));
    }
    cases.push_back({"punctuation", r});
  }
  {
    // Deep nesting: the conversions use explicit stacks.
    Records r;
    const uint32_t depth = 10000;
    // The identifier at the centre counts too: group 0 holds 9999 groups and `x`, which makes
    // 10000, and the innermost group holds 1.
    for (uint32_t i = 0; i < depth; ++i) r.group(WEXEL_DELIMITER_PARENTHESIS, i, depth - i);
    r.ident("x", depth);
    cases.push_back({"deep nesting", r});
  }

  for (const auto& [name, records] : cases) {
    SCOPED_TRACE(name);
    WexelInput input = records.input();
    Output out;
    ASSERT_EQ(wexel_test_roundtrip(&input, &out.raw), WEXEL_STATUS_OK) << out.message();
    EXPECT_EQ(out.raw.status, WEXEL_STATUS_OK);
    EXPECT_EQ(out.raw.message_len, 0u);
    expect_same_records(records, out);
  }
}

TEST(Abi, MalformedRecordsAbortWithoutReadingOutOfBounds) {
  wexel::Vec<std::pair<const char*, Records>> cases;
  // The group claims 2 records, but a single one follows it.
  cases.push_back({"group longer than the stream", Records().group(WEXEL_DELIMITER_BRACE, 0, 2).ident("a", 0)});
  // The outer group ends after the inner group's own record, while the inner one claims the
  // identifier beyond that end. The stream as a whole is long enough, so a check against the
  // stream's end would not notice.
  cases.push_back({"inner group longer than its parent",
                   Records().group(WEXEL_DELIMITER_BRACE, 0, 1).group(WEXEL_DELIMITER_BRACE, 0, 1).ident("a", 0)});
  {
    Records r;
    r.ident("abc", 0);
    // Offset 2 plus length 3 ends at 5, while the text holds 3 bytes.
    r.tokens[0].text_offset = 2;  // runs one byte past the text
    cases.push_back({"text out of bounds", r});
  }
  {
    Records r;
    r.ident("a", 0);
    // In 32 bits UINT32_MAX + 1 wraps to 0, which a bounds check done in that width would accept.
    r.tokens[0].text_offset = UINT32_MAX;  // offset + length overflows 32 bits
    cases.push_back({"text offset overflow", r});
  }
  {
    Records r;
    r.ident("a", 0);
    r.tokens[0].kind = 4;
    cases.push_back({"unknown kind", r});
  }
  cases.push_back({"unknown delimiter", Records().group(4, 0, 0)});
  cases.push_back({"letter as punct", Records().punct('a', WEXEL_SPACING_ALONE, 0)});
  cases.push_back({"NUL as punct", Records().punct('\0', WEXEL_SPACING_ALONE, 0)});
  cases.push_back({"unknown spacing", Records().punct('+', 2, 0)});
  cases.push_back({"empty identifier", Records().ident("", 0)});
  cases.push_back({"empty literal", Records().literal("", 0)});

  for (const auto& [name, records] : cases) {
    SCOPED_TRACE(name);
    WexelInput input = records.input();
    // Both entries must refuse the records as such, before the derive can object to what the
    // tokens mean; the message prefix checked below tells the two apart.
    for (bool via_derive : {false, true}) {
      Output out;
      int32_t status =
          via_derive ? wexel_derive(WEXEL_DERIVE_ENCODE, &input, &out.raw) : wexel_test_roundtrip(&input, &out.raw);
      EXPECT_EQ(status, WEXEL_STATUS_ABORT);
      EXPECT_EQ(out.raw.status, WEXEL_STATUS_ABORT);
      // 24 is the length of the prefix; what follows it may differ from case to case. `substr`
      // from position 0 does not throw on a shorter message, so a wrong one shows up as an
      // ordinary mismatch.
      EXPECT_EQ(out.message().substr(0, 24), "malformed token records:") << out.message();
      EXPECT_EQ(out.raw.token_count, 0u);
    }
  }

  Output out;
  // A count of 3 with a null pointer has to be refused before a record is read.
  WexelInput null_tokens{nullptr, 3, nullptr, 0};
  EXPECT_EQ(wexel_test_roundtrip(&null_tokens, &out.raw), WEXEL_STATUS_ABORT);
  EXPECT_EQ(out.message(), "malformed token records: null buffer");
}

TEST(Abi, NestingBeyondTheLimitAbortsCleanly) {
  // The limit itself, one level past it, and a depth at which a conversion that recursed per level
  // could exhaust the stack.
  for (uint32_t depth : {10000u, 10001u, 1000000u}) {
    SCOPED_TRACE(depth);
    Records r;
    // Nothing but groups here, so the lengths run from depth - 1 down to 0 for the innermost.
    for (uint32_t i = 0; i < depth; ++i) r.group(WEXEL_DELIMITER_BRACKET, 0, depth - i - 1);
    WexelInput input = r.input();
    Output out;
    int32_t status = wexel_test_roundtrip(&input, &out.raw);
    if (depth <= 10000) {
      EXPECT_EQ(status, WEXEL_STATUS_OK) << out.message();
      EXPECT_EQ(out.raw.token_count, depth);
    } else {
      EXPECT_EQ(status, WEXEL_STATUS_ABORT);
      EXPECT_EQ(out.message(), "the token stream nests groups more than 10000 levels deep");
    }
  }
}

TEST(Abi, UnknownDeriveKindAborts) {
  Records r;
  // Well-formed records for `struct A;`, which leaves the derive kind as the reason for the abort.
  r.ident("struct", 1).ident("A", 2).punct(';', WEXEL_SPACING_ALONE, 3);
  WexelInput input = r.input();
  Output out;
  EXPECT_EQ(wexel_derive(3, &input, &out.raw), WEXEL_STATUS_ABORT);
  EXPECT_EQ(out.message(), "unknown derive kind 3");
}

TEST(Abi, EveryFailureBecomesAnAbortWithItsMessage) {
  struct Case {
    uint32_t failure;
    std::string message;
    std::string expected;
  };
  // An internal abort hands its message through unchanged, with quotes, line break or no text at
  // all. The bad_alloc and foreign cases report a fixed text in place of the one passed in, and 7
  // is a failure number the entry does not know.
  const Case cases[] = {
      {WEXEL_TEST_INTERNAL_ABORT, "field `x`: \"quoted\"\nsecond line", "field `x`: \"quoted\"\nsecond line"},
      {WEXEL_TEST_INTERNAL_ABORT, "", ""},
      {WEXEL_TEST_BAD_ALLOC, "ignored", "the derive core ran out of memory"},
      {WEXEL_TEST_FOREIGN, "ignored", "the derive core failed with an unknown exception"},
      {7, "", "unknown test failure 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Output out;
    EXPECT_EQ(wexel_test_abort(c.failure, c.message.data(), c.message.size(), &out.raw), WEXEL_STATUS_ABORT);
    EXPECT_EQ(out.raw.status, WEXEL_STATUS_ABORT);
    EXPECT_EQ(out.message(), c.expected);
    EXPECT_EQ(out.raw.token_count, 0u);
  }
}

TEST(Abi, OutputFreeResetsAndToleratesEmptyOutputs) {
  Output out;
  Records r;
  r.ident("a", 1);
  WexelInput input = r.input();
  ASSERT_EQ(wexel_test_roundtrip(&input, &out.raw), WEXEL_STATUS_OK);
  wexel_output_free(&out.raw);
  EXPECT_EQ(out.raw.storage, nullptr);
  EXPECT_EQ(out.raw.tokens, nullptr);
  EXPECT_EQ(out.raw.token_count, 0u);
  // The first call cleared the fields, so this one finds nothing to release. The destructor of
  // `out` depends on the same behaviour.
  wexel_output_free(&out.raw);
  wexel_output_free(nullptr);
  // The static out-of-memory message owns no storage.
  ASSERT_EQ(wexel_test_abort(WEXEL_TEST_BAD_ALLOC, nullptr, 0, &out.raw), WEXEL_STATUS_ABORT);
  EXPECT_EQ(out.raw.storage, nullptr);
}

// Walks the core's lexed trees and the records side by side.
void expect_records_of(const TokenStream& stream, const Output& out, size_t& index) {
  for (const TokenTree& tree : stream) {
    // A failed ASSERT leaves this level of the recursion but not the outer ones, which carry on
    // from the index reached. The bound is therefore checked before the read at each step.
    ASSERT_LT(index, out.raw.token_count);
    const WexelToken& t = out.raw.tokens[index++];
    EXPECT_EQ(t.span, tree.span().id);
    switch (tree.kind()) {
      case TokenTree::Kind::Group: {
        ASSERT_EQ(t.kind, WEXEL_TOKEN_GROUP);
        EXPECT_EQ(t.detail, static_cast<uint8_t>(tree.as_group().delimiter()));
        size_t start = index;
        expect_records_of(tree.as_group().stream(), out, index);
        // For `a ( b c ) d` the group is record 1, `start` is 2 and the index is 4 after the
        // contents, giving a length of 2.
        EXPECT_EQ(t.group_len, index - start);
        break;
      }
      case TokenTree::Kind::Ident:
        ASSERT_EQ(t.kind, WEXEL_TOKEN_IDENT);
        EXPECT_EQ(out.text_of(t), tree.as_ident().to_string());
        break;
      case TokenTree::Kind::Punct:
        ASSERT_EQ(t.kind, WEXEL_TOKEN_PUNCT);
        EXPECT_EQ(static_cast<char>(t.punct), tree.as_punct().as_char());
        EXPECT_EQ(t.detail, tree.as_punct().spacing() == Spacing::Joint ? WEXEL_SPACING_JOINT : WEXEL_SPACING_ALONE);
        break;
      case TokenTree::Kind::Literal:
        ASSERT_EQ(t.kind, WEXEL_TOKEN_LITERAL);
        EXPECT_EQ(out.text_of(t), tree.as_literal().to_string());
        break;
    }
  }
}

// A text run stands for several trees as source text in one record. The test checks that the
// descriptions with and without runs agree, and `kinds` pins where the runs were cut, with a
// letter per record: T for a run, and I, P, L and G for an identifier, punct, literal and group.
TEST(Abi, TextRunsLexBackIntoTheTreesTheyReplace) {
  struct Case {
    const char* name;
    TokenStream stream;
    const char* kinds;  // of the records with text runs
  };
  wexel::Vec<Case> cases;
  auto built = [](auto fill) {
    StreamBuilder b;
    fill(b);
    return b.take_stream();
  };
  cases.push_back({"plain text", *lex("impl < T > Foo for Bar { fn f ( & self ) -> u8 { 0 } }"), "T"});
  cases.push_back({"lifetimes and joint puncts", *lex("'__de: 'a, x => y, a::b, ..=, &&x"), "T"});
  // A Joint punct before a non-punct has no text form: `:` before `b`.
  cases.push_back({"joint before an identifier",
                   built([](StreamBuilder& b) { b.ident_str("a").puncts("::").ident_str("b"); }), "IPPI"});
  // The last punct is joint with nothing after it, which text cannot express. `x y` still becomes
  // a run, and `=` and `>` keep their records.
  cases.push_back(
      {"joint at the end", built([](StreamBuilder& b) { b.ident_str("x").ident_str("y").puncts("=>"); }), "TPP"});
  // The literal -1 is one tree, but its text would lex as a `-` punct and a literal 1. It keeps
  // its record, which cuts the run into `x =` before it and a single `;` after it.
  cases.push_back({"negative literal", built([](StreamBuilder& b) {
                     b.ident_str("x").punct('=').push(TokenTree(Literal::i64_unsuffixed(-1))).punct(';');
                   }),
                   "TLP"});
  cases.push_back({"comment openers", built([](StreamBuilder& b) {
                     b.ident_str("a").puncts("/").punct('/').ident_str("b").puncts("/").punct('*').ident_str("c");
                   }),
                   "IPTPT"});
  // In text the quote could be read as the start of a lifetime or a character literal, so it keeps
  // its record and `b c` forms the run.
  cases.push_back({"a lone quote",
                   built([](StreamBuilder& b) { b.ident_str("a").punct('\'').ident_str("b").ident_str("c"); }), "IPT"});
  cases.push_back({"lifetime before a raw identifier", *lex("x 'r#a y z"), "IPT"});
  {
    // A group without delimiters cannot be written as text, so it keeps its record, and a run may
    // start again inside it with `b c`. The single identifiers on either side stay records.
    TokenStream s;
    s.push(TokenTree(Ident("a", Span::call_site())));
    s.push(TokenTree(Group(Delimiter::None, *lex("b c"))));
    s.push(TokenTree(Ident("d", Span::call_site())));
    cases.push_back({"invisible group", std::move(s), "IGTI"});
  }
  {
    // An input token (span 7) keeps its record, and so does every group
    // around it; call-site trees beside it still form runs.
    TokenStream inner = *lex("x : u8 ,");
    // Expected order: run `struct S`, the brace group, run `x : u8 ,`, the record for `y`, then
    // run `: u16 , { z }`. The inner braces can join the last run because nothing in them comes
    // from the input.
    inner.push(TokenTree(Ident("y", Span{7})));
    inner.extend(*lex(": u16 , { z }"));
    TokenStream s = *lex("struct S");
    s.push(TokenTree(Group(Delimiter::Brace, std::move(inner))));
    cases.push_back({"input token inside", std::move(s), "TGTIT"});
  }
  {
    // So does a token located at an input token: its span is not the call
    // site's.
    TokenStream inner = *lex("a b");
    inner.push(TokenTree(Ident("y", Span::located_at_call_site(Span{7}))));
    Group braces(Delimiter::Brace, *lex("c d"));
    // Here the group's own span rules out a run, not its contents: the braces keep a record while
    // `c d` inside them is still a run.
    braces.set_span(Span::located_at_call_site(Span{7}));
    inner.push(TokenTree(std::move(braces)));
    TokenStream s = *lex("x z");
    s.push(TokenTree(Group(Delimiter::Parenthesis, std::move(inner))));
    cases.push_back({"located tokens inside", std::move(s), "TGTIGT"});
  }

  // A run that starts with `#` joint to `!` and no `[` after them would be
  // read as a shebang line and dropped; `#![z]` is an inner attribute.
  for (const char* text : {"[#!= y]", "[#! y]", "[#!]", "[#![z]]", "[# ! y]"}) {
    // The brackets keep this call to `lex` from seeing `#!` at the start of its text. Taking the
    // group's contents then yields a stream that does begin with `#`, which the writer has to put
    // into a single run.
    TokenStream s = lex(text)->trees()[0].as_group().stream();
    cases.push_back({text, std::move(s), "T"});
  }

  {
    // Groups nested more than 64 levels deep stay records, down to the
    // level where the text's nesting fits.
    std::string text = std::string(100, '(') + "x" + std::string(100, ')');
    // Static because `Case` stores a bare pointer that is read in the loop below, after this block
    // has ended. Of the 100 levels the inner 64 fit into text, which leaves 100 - 64 = 36 group
    // records before the run.
    static std::string deep_kinds = std::string(36, 'G') + "T";
    cases.push_back({"deep nesting", *lex(text), deep_kinds.c_str()});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenRecords plain, runs;
    stream_to_records(c.stream, plain, false);
    stream_to_records(c.stream, runs, true);
    EXPECT_EQ(describe(runs), describe(plain));
    EXPECT_EQ(kinds(runs), c.kinds);
  }
  // A located span crosses as its index with the located flag.
  TokenStream located;
  located.push(TokenTree(Ident("y", Span::located_at_call_site(Span{7}))));
  TokenRecords records;
  stream_to_records(located, records, true);
  ASSERT_EQ(records.tokens.size(), 1u);
  // With the flag combined in, the value differs from a plain span 7, so a located token is not
  // mistaken for the input token itself.
  EXPECT_EQ(records.tokens[0].span, 7u | WEXEL_SPAN_LOCATED);
}

// The minimum is compared with the number of trees a run would replace, not with the length of its
// text.
TEST(Abi, RunsShorterThanTheMinimumStayRecords) {
  struct Case {
    const char* text;
    size_t min_run_trees;
    const char* kinds;
  };
  // `a b ( x y ) c` has six trees: a, b, the group, x, y and c. A minimum of 6 gives one run,
  // while 7 leaves six records, since the two trees inside the group are too few as well.
  const Case cases[] = {
      {"a b", 2, "T"},
      {"a b", 3, "II"},
      {"a , b", 3, "T"},
      {"( x )", 2, "T"},
      {"( x )", 3, "GI"},
      // Trees at every depth count: a group and the two inside it.
      {"( x y )", 3, "T"},
      {"a b ( x y ) c", 6, "T"},
      {"a b ( x y ) c", 7, "IIGIII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " with at least " + std::to_string(c.min_run_trees));
    TokenStream stream = *lex(c.text);
    TokenRecords plain, runs;
    stream_to_records(stream, plain, false);
    stream_to_records(stream, runs, true, c.min_run_trees);
    EXPECT_EQ(describe(runs), describe(plain));
    EXPECT_EQ(kinds(runs), c.kinds);
  }
}

TEST(Abi, LexEntryHandsOutWhatTheLexerMakes) {
  const char* texts[] = {
      "",
      "struct A<'a, T: ?Sized> where T: 'a { x: &'a T, y: [u8; 4] }",
      "/// doc\nfn f() -> r#type { a::<b>(1.5e3f64, b\"\\x00\", 'c') }",
      "(((([[{}]]))))",
      "a ] b",
      "\"unterminated",
  };
  // The list does not mark which texts are valid. The core's lexer is asked first, and the entry
  // has to agree with it, giving either the same trees or the same error at the same position.
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto lexed = lex(text);
    Output out;
    int32_t status = wexel_test_lex(text, std::strlen(text), &out.raw);
    if (lexed) {
      ASSERT_EQ(status, WEXEL_STATUS_OK) << out.message();
      size_t index = 0;
      expect_records_of(*lexed, out, index);
      // Catches surplus records after the last tree, which the walk itself would not notice.
      EXPECT_EQ(index, out.raw.token_count);
    } else {
      ASSERT_EQ(status, WEXEL_STATUS_LEX_ERROR);
      EXPECT_EQ(out.message(), lexed.error().message);
      EXPECT_EQ(out.raw.line, lexed.error().line);
      EXPECT_EQ(out.raw.column, lexed.error().column);
      EXPECT_EQ(out.raw.token_count, 0u);
    }
  }
}

}  // namespace
}  // namespace wexel

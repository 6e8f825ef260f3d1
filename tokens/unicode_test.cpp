// Unicode classes, NFC and UTF-8 decoding. The expectations about
// identifiers and normalization are what rustc 1.95 (Unicode 17) does with
// the same characters in `TokenStream::from_str`; those about escaping are
// what Rust's char::escape_debug does.
#include "tokens/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace wexel {
namespace {

// Spells out the encoding instead of calling append_utf8, which builds the output of
// nfc_normalize. A slip in append_utf8 therefore shows up as a mismatch in the Nfc tests rather
// than appearing on both sides. Nothing here rejects surrogates or values past U+10FFFF, so
// callers must pass valid scalars.
std::string utf8(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+1EA1 gives E1 BA A1: the top four bits are 1, the middle six 0x3A and the low six 0x21.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // U+16D63 gives F0 96 B5 A3; the lead byte carries no payload bits until U+40000.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

struct DecodeCase {
  // A view rather than a C string, so a row can hold a NUL byte. That row passes its length
  // explicitly, because conversion from a plain literal would stop at the NUL and leave an empty
  // input, which decodes to 0.
  std::string_view bytes;
  unsigned length;  // 0: rejected
  // Compared only when `length` is nonzero; in rejected rows the 0 is a filler.
  char32_t value;
  const char* why;
};

// The rejected rows reach different checks in decode_utf8. C0, C1, F5, FF and lone continuation
// bytes fail on the lead byte. E0 9F BF has a good shape but decodes to 0x7FF, below the
// three-byte minimum of 0x800. ED A0 80 decodes to the surrogate 0xD800, and F4 90 80 80 to
// 0x110000, just over the limit.
TEST(DecodeUtf8, AcceptsScalarsAndRejectsEverythingElse) {
  const DecodeCase cases[] = {
      {std::string_view("\x00", 1), 1, 0, "NUL is a scalar"},
      {"\x7F", 1, 0x7F, "last one-byte"},
      {"\xC2\x80", 2, 0x80, "first two-byte"},
      {"\xDF\xBF", 2, 0x7FF, "last two-byte"},
      {"\xE0\xA0\x80", 3, 0x800, "first three-byte"},
      {"\xED\x9F\xBF", 3, 0xD7FF, "just below the surrogates"},
      {"\xEE\x80\x80", 3, 0xE000, "just above the surrogates"},
      {"\xEF\xBF\xBF", 3, 0xFFFF, "last three-byte"},
      {"\xF0\x90\x80\x80", 4, 0x10000, "first four-byte"},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF, "last scalar"},
      {"\xE2\x82\xAC"
       "rest",
       3, 0x20AC, "stops after one scalar"},
      {"\x80", 0, 0, "lone continuation byte"},
      {"\xBF", 0, 0, "lone continuation byte"},
      {"\xC0\x80", 0, 0, "overlong NUL"},
      {"\xC1\xBF", 0, 0, "overlong two-byte"},
      {"\xE0\x80\x80", 0, 0, "overlong three-byte"},
      {"\xE0\x9F\xBF", 0, 0, "overlong three-byte, highest"},
      {"\xF0\x80\x80\x80", 0, 0, "overlong four-byte"},
      {"\xF0\x8F\xBF\xBF", 0, 0, "overlong four-byte, highest"},
      {"\xED\xA0\x80", 0, 0, "first surrogate"},
      {"\xED\xBF\xBF", 0, 0, "last surrogate"},
      {"\xF4\x90\x80\x80", 0, 0, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", 0, 0, "lead byte past U+10FFFF"},
      {"\xFF", 0, 0, "never a UTF-8 byte"},
      {"\xC3", 0, 0, "truncated two-byte"},
      {"\xE2\x82", 0, 0, "truncated three-byte"},
      {"\xF0\x9F\x98", 0, 0, "truncated four-byte"},
      {"\xE2\x28\xA1", 0, 0, "second byte not a continuation"},
      {"\xF0\x9F\x98\x41", 0, 0, "last byte not a continuation"},
  };
  for (const DecodeCase& c : cases) {
    // Starts as a value no row expects, so a decoder that returned the right length without
    // storing the scalar would fail the comparison below.
    char32_t value = 0xFFFFFFFF;
    unsigned n = decode_utf8(c.bytes.data(), c.bytes.data() + c.bytes.size(), &value);
    EXPECT_EQ(n, c.length) << c.why;
    if (c.length != 0) {
      EXPECT_EQ(value, c.value) << c.why;
    }
  }
}

TEST(DecodeUtf8, ReadsNothingPastTheEnd) {
  // A valid three-byte sequence cut by `end` is truncated, whatever follows.
  const char bytes[] = "\xE2\x82\xAC";
  char32_t value;
  // The lead byte E2 asks for three bytes and only two are available, so the length check must
  // refuse before the loop reads AC. A decoder that ignored `end` would return 3 here.
  EXPECT_EQ(decode_utf8(bytes, bytes + 2, &value), 0u);
  // With an empty range even the lead byte is out of bounds, so the result must be 0 before
  // anything is read.
  EXPECT_EQ(decode_utf8(bytes, bytes, &value), 0u);
}

struct IdentCase {
  char32_t c;
  bool start;
  bool cont;
  const char* why;
};

// The first five rows are ASCII, which both functions answer by direct comparison; the remaining
// rows go through the range tables. A new row needs `cont` true wherever `start` is true, as the
// next test requires.
TEST(Xid, ClassesMatchTheCompiler) {
  const IdentCase cases[] = {
      {U'a', true, true, "ASCII letter"},
      {U'Z', true, true, "ASCII letter"},
      {U'_', false, true, "underscore starts identifiers only by the lexer's own rule"},
      {U'0', false, true, "digit"},
      {U'$', false, false, "ASCII punctuation"},
      {0xE9, true, true, "e with acute"},
      {0xB7, false, true, "middle dot continues only"},
      {0x300, false, true, "combining grave accent continues only"},
      {0x2118, true, true, "script P, an Other_ID_Start character"},
      {0x309B, false, false, "katakana voiced mark, excluded by NFKC closure"},
      {0x200C, false, true, "ZWNJ continues since Unicode 15.1"},
      {0x200D, false, true, "ZWJ continues since Unicode 15.1"},
      {0x30FB, false, true, "katakana middle dot continues since Unicode 15.1"},
      {0x10D4A, true, true, "a Garay letter, Unicode 16"},
      {0x10940, true, true, "a Sidetic letter, Unicode 17"},
      {0x323B0, true, true, "a CJK Extension J ideograph, Unicode 17"},
      {0xE0100, false, true, "variation selector 17"},
      {0x1F602, false, false, "emoji"},
      {0x2028, false, false, "line separator"},
      {0xD7A4, false, false, "unassigned, after the Hangul syllables"},
      {0x10FFFF, false, false, "last code point"},
  };
  for (const IdentCase& c : cases) {
    EXPECT_EQ(is_xid_start(c.c), c.start) << c.why;
    EXPECT_EQ(is_xid_continue(c.c), c.cont) << c.why;
  }
}

TEST(Xid, EveryStartContinues) {
  // Walks the whole code space, surrogates included, because the two classes come from separate
  // tables that could disagree at any point.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_xid_start(c)) {
      // ASSERT stops at the first offending code point instead of reporting a whole range. The
      // cast makes it print as a hex number, since C++20 deletes streaming a char32_t to a narrow
      // stream.
      ASSERT_TRUE(is_xid_continue(c)) << std::hex << static_cast<uint32_t>(c);
    }
  }
}

// The two flags are independent: U+0301 has both, U+0378 neither, and U+E0020 extends without
// being printable.
struct EscapeCase {
  char32_t c;
  bool printable;
  bool extended;
  const char* why;
};

TEST(EscapeClasses, MatchCharEscapeDebug) {
  const EscapeCase cases[] = {
      {U' ', true, false, "the space is the one separator shown as itself"},
      {U'~', true, false, "ASCII graphic"},
      {0x7F, false, false, "DEL is a control"},
      {0x85, false, false, "NEL is a control"},
      {0xA0, false, false, "no-break space is a separator"},
      {0xAD, false, false, "soft hyphen is a format character"},
      {0xE9, true, false, "letter"},
      {0x301, true, true, "combining acute: printable, yet escaped as grapheme extender"},
      {0x200B, false, false, "zero-width space is a format character"},
      {0x200C, false, true, "ZWNJ"},
      {0x2028, false, false, "line separator"},
      {0x2029, false, false, "paragraph separator"},
      {0x3000, false, false, "ideographic space"},
      {0x378, false, false, "unassigned"},
      {0xE000, false, false, "private use"},
      {0xFEFF, false, false, "BOM is a format character"},
      {0x10D4A, true, false, "assigned in Unicode 16"},
      {0x1F602, true, false, "emoji"},
      {0x1F3FB, true, false, "emoji modifier: Grapheme_Cluster_Break=Extend, yet not Grapheme_Extend"},
      {0x1171E, true, false, "Ahom medial ra, no longer an extender since Unicode 16"},
      {0xE0020, false, true, "tag space: a format character that extends graphemes"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(is_printable(c.c), c.printable) << c.why;
    EXPECT_EQ(is_grapheme_extended(c.c), c.extended) << c.why;
  }
}

// The views point at string literals, which live for the whole program; a row built from a
// temporary std::u32string would dangle.
struct NfcCase {
  std::u32string_view in;
  std::u32string_view out;
  const char* why;
};

// Jamo: U+1100 and U+1161 make U+AC00, then U+11A8 adds 0x11A8 - 0x11A7 = 1, giving U+AC01. In the
// two-step vowel rows the characters are starters, which may join only while nothing stands
// between them and the last starter. In the blocked row U+0305 stays behind the base with class
// 230, so U+0301, also 230, may not reach the `a`.
TEST(Nfc, NormalizesAsTheCompilerStoresIdentifiers) {
  const NfcCase cases[] = {
      {U"plain_ascii", U"plain_ascii", "ASCII is left alone"},
      {U"caf\u00E9", U"caf\u00E9", "already composed"},
      {U"cafe\u0301", U"caf\u00E9", "base and mark compose"},
      {U"\u212B", U"\u00C5", "singleton decomposition (angstrom sign)"},
      {U"\u1100\u1161\u11A8", U"\uAC01", "Hangul jamo compose arithmetically"},
      {U"\uAC00\u11A8", U"\uAC01", "LV syllable and trailing consonant compose"},
      {U"\u0958", U"\u0915\u093C", "composition exclusion stays decomposed"},
      {U"e\u0323\u0302", U"\u1EC7", "two marks, in canonical order"},
      {U"e\u0302\u0323", U"\u1EC7", "two marks, reordered by class first"},
      {U"a\u0305\u0301", U"a\u0305\u0301", "a mark of the same class blocks composition"},
      {U"a\u0897\u0334", U"a\u0334\u0897", "a Unicode 16 mark takes part in canonical ordering"},
      {U"a\U0001611E\U0001611E\U0001611F", U"a\U00016126", "Gurung Khema vowels compose in two steps"},
      {U"a\U00016D63\U00016D67\U00016D67", U"a\U00016D6A", "Kirat Rai vowels compose in two steps"},
      {U"\u0301e", U"\u0301e", "a leading mark has no starter to join"},
  };
  for (const NfcCase& c : cases) {
    EXPECT_EQ(nfc_normalize(utf8(c.in)), utf8(c.out)) << c.why;
  }
}

TEST(Nfc, LongRunOfMarksIsSortedStably) {
  // Marks of classes 230 and 220 alternating: the run sorts into all 220s
  // then all 230s, each group in its original order, and the first 220
  // (dot below) composes with the base.
  std::u32string in = U"a";
  // Already holds the base joined with the first dot below, which is why the loop adding the
  // others starts at 1 and appends 4999.
  std::u32string out = U"\u1EA1";
  // Makes one unbroken run of 10000 marks, so the sort gets them all in a single call.
  for (int i = 0; i < 5000; ++i) in += U"\u0301\u0323";
  for (int i = 1; i < 5000; ++i) out += U"\u0323";
  for (int i = 0; i < 5000; ++i) out += U"\u0301";
  EXPECT_EQ(nfc_normalize(utf8(in)), utf8(out));
}

TEST(Nfc, InvalidUtf8IsReturnedUnchanged) {
  // The first three bytes are valid and would compose to U+00E9. The FF comes after them, so the
  // test shows that a late decoding failure discards the work done and returns the original bytes,
  // not a half-normalized string.
  const std::string bad = "e\xCC\x81\xFF";
  EXPECT_EQ(nfc_normalize(bad), bad);
}

}  // namespace
}  // namespace wexel

// The lexer against the compiler's own lexer. Each row is a text and the
// token-tree events that rustc 1.95's `TokenStream::from_str` gives for it
// under edition 2021, in the `wexel-expand tokens` line format, or kRejected
// where the compiler rejects the text: `from_str` fails, or it hands back
// tokens and reports an error (an unknown escape, a reserved prefix, ...).
// The expectations were taken from the compiler, not from this lexer.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tokens/events.h"
#include "tokens/lexer.h"
#include "tokens/token.h"

namespace wexel {
namespace {

using namespace std::string_view_literals;

// Lexes small Rust texts and compares the result, printed as event text, with a fixed expectation.
// Rows of a table go from a TEST through check_all to check, which lexes the text and either
// compares the events or looks at the error. The last three tests build or spell out their texts
// in place and call check directly. Each call lexes afresh and shares no state with another, so
// rows and tests may run in any order. Rejection is a null pointer, which keeps it apart from the
// empty string: that one means the text is accepted and gives no tokens.
constexpr const char* kRejected = nullptr;

// The rows are filled by position, so the order of these fields must match every table. A row owns
// nothing: it points at string literals, which live as long as the program. Text built at run time
// would have to outlive the row.
struct Case {
  // A view with its own length, since some texts hold a NUL. "a\000b"sv is three characters long;
  // read as a plain C string it would end after `a` and lex without error. The NUL is written in
  // octal because an octal escape stops after three digits, whereas \x00b would swallow the `b`
  // and mean 0x0b.
  std::string_view text;
  // Every expected line ends in a newline, the last one too, as in "ident _\n". Being a C string,
  // this cannot hold a raw NUL, which is no obstacle for the doc comment row with one: its literal
  // is expected as a backslash and a 0.
  const char* events;  // one line per event, or kRejected
  // Failures are reported at the lines of check, not at the row, so this text and the lexed text
  // are what lead back to the table. Several rows share the same words, so these alone may not
  // single one out.
  const char* why;
};

// Takes the rejection path when `events` is null and the comparison path otherwise. It must return
// void, because the ASSERT macro below leaves the function with a plain return. Both arguments are
// read only during the call, so temporaries of the calling expression will do.
void check(std::string_view text, const char* events, const char* why) {
  // This overload gives every token the call-site span, and the event lines show no positions, so
  // the tables say nothing about where a token starts. Positions matter here only for errors.
  auto lexed = lex(text);
  // Compares the pointer, not the characters. An expectation of "" is not null, so the row for the
  // empty text goes on to the comparison below and must lex to zero events.
  if (events == kRejected) {
    // The streamed operands are evaluated only when the expectation fails, which here means that
    // `lexed` holds a value. That is what makes the `*lexed` in the message valid; moved out in
    // front of the macro, it would run for properly rejected texts too.
    EXPECT_FALSE(lexed.has_value()) << why << "\n  text: " << text << "\n  lexed to:\n" << events_of(*lexed);
    // EXPECT_FALSE records a failure and carries on, so a text that was wrongly accepted still
    // gets here. Without this test, error() would be called on a result that holds a value.
    if (!lexed) {
      const LexError& e = lexed.error();
      // The wording itself is not compared, so messages can be reworded without touching the
      // tables. What must hold is that each rejection says something.
      EXPECT_FALSE(e.message.empty()) << why;
      EXPECT_GE(e.line, 1u) << why;
      // Columns count from 1 as well, so an error at the very first character, such as a lone `)`,
      // must give 1 and not 0.
      EXPECT_GE(e.column, 1u) << why;
    }
    // Leaving here is needed: the code below demands a successful result and would use the null
    // `events` as text.
    return;
  }
  // ASSERT, not EXPECT, because the next line dereferences `lexed`. A failure leaves only this
  // call of check, and the remaining rows still run. As above, the error() in the message is
  // evaluated only on failure, when there is an error to read.
  ASSERT_TRUE(lexed.has_value()) << why << "\n  text: " << text << "\n  error: " << lexed.error().message;
  // The whole text is compared at once, so a missing, extra or reordered event fails, and so does
  // a wrong joint or alone. Literals appear as written apart from CR LF turning into LF, so one
  // that contains a newline spreads over two lines of the text: "a\r\nb" in quotes gives `literal
  // "a`, a line break, then `b"`.
  EXPECT_EQ(events_of(*lexed), events) << why << "\n  text: " << text;
}

// Taking the array by reference lets the compiler work out N, so a table can grow without a count
// to maintain. A bare pointer to rows would not compile here.
template <size_t N>
void check_all(const Case (&cases)[N]) {
  // A failing row does not end the loop, so one run shows all the rows of a table that disagree.
  for (const Case& c : cases) check(c.text, c.events, c.why);
}

// Identifiers.
const Case kIdentifiers[] = {
    {"_"sv, "ident _\n", "a lone underscore is an identifier token"},
    {"__ _a a1"sv, "ident __\nident _a\nident a1\n", "underscores and digits after the first character"},
    {"r#type r#fn r#async r#dyn"sv, "ident r#type\nident r#fn\nident r#async\nident r#dyn\n",
     "raw identifiers keep their r# prefix"},
    {"r#_"sv, kRejected, "r#_ is rejected: `_` cannot be raw"},
    {"r#self"sv, kRejected, "path keywords cannot be raw"},
    {"r#Self"sv, kRejected, "path keywords cannot be raw"},
    {"r#super"sv, kRejected, "path keywords cannot be raw"},
    {"r#crate"sv, kRejected, "path keywords cannot be raw"},
    {"r#"sv, kRejected, "r# needs a name"},
    {"r#1"sv, kRejected, "a raw identifier cannot start with a digit"},
    {"r #a"sv, "ident r\npunct # alone\nident a\n", "r, then #, then a: the prefix must be written together"},
    {"r#a#"sv, "ident r#a\npunct # alone\n", "a raw identifier directly before # is no reserved prefix"},
    {"r##a"sv, kRejected, "two hashes start a raw string, not a raw identifier"},
    {"br#x"sv, kRejected, "br# starts a raw byte string"},
    {"r#é"sv, "ident r#é\n", "raw identifiers may be Unicode"},
    {"e\u0301"sv, "ident é\n", "identifiers are stored in NFC"},
    {"Å"sv, "ident Å\n", "the angstrom sign normalizes to A with ring"},
    {"_\u0301"sv, "ident _\u0301\n", "a combining mark may follow an underscore"},
    {"\u0301"sv, kRejected, "a combining mark cannot start an identifier"},
    {"·"sv, kRejected, "middle dot continues identifiers but cannot start one"},
    {"a·"sv, "ident a·\n", "middle dot inside an identifier"},
    {"a\u200Db"sv, "ident a\u200Db\n", "ZWJ continues identifiers (Unicode 15.1)"},
    {"℘x"sv, "ident ℘x\n", "script P is an Other_ID_Start character"},
    {"a゛"sv, kRejected, "katakana voiced mark is not XID_Continue"},
    {"\U00010D4A \U00010940 \U000323B0"sv, "ident \U00010D4A\nident \U00010940\nident \U000323B0\n",
     "Unicode 16 and 17 letters"},
    {"a😂"sv, kRejected, "emoji in identifiers are rejected"},
    {"😂"sv, kRejected, "an emoji alone is rejected"},
    {"a\u00A0b"sv, kRejected, "no-break space is not whitespace in Rust"},
    {"a\u3000b"sv, kRejected, "ideographic space is not whitespace in Rust"},
    {"a\uFEFFb"sv, kRejected, "a BOM inside the text is not whitespace"},
    {"a\000b"sv, kRejected, "NUL is not a token"},
    {"x\\y"sv, kRejected, "a backslash outside literals"},
    {"a`b"sv, kRejected, "a backtick is not punctuation"},
    {"a\u00ADb"sv, kRejected, "soft hyphen is not whitespace"},
};

// Reserved prefixes and literal prefixes.
const Case kReservedPrefixesAndLiteralPrefixes[] = {
    {"foo\"x\""sv, kRejected, "an identifier directly before a string is a reserved prefix"},
    {"foo'x'"sv, kRejected, "an identifier directly before a char literal is a reserved prefix"},
    {"foo#bar"sv, kRejected, "an identifier directly before # is a reserved prefix"},
    {"a #"sv, "ident a\npunct # alone\n", "with a space, # is just a punct"},
    {"z\"x\""sv, kRejected, "an unknown one-letter prefix is reserved"},
    {"B\"x\""sv, kRejected, "prefixes are case-sensitive"},
    {"rb\"x\""sv, kRejected, "rb is not a prefix (br is)"},
    {"bc\"x\""sv, kRejected, "bc is not a prefix"},
    {"a'b"sv, kRejected, "an identifier directly before a quote is a reserved prefix, even for a lifetime"},
    {"k#x"sv, kRejected, "k# is a reserved prefix"},
    {"b#x"sv, kRejected, "b# is a reserved prefix"},
    {"r#r\"x\""sv, "ident r#r\nliteral \"x\"\n", "a raw identifier directly before a string is no reserved prefix"},
    {"#\"x\"#"sv, "punct # alone\nliteral \"x\"\npunct # alone\n", "guarded strings are not reserved in edition 2021"},
    {"##\"x\"##"sv, "punct # joint\npunct # alone\nliteral \"x\"\npunct # joint\npunct # alone\n",
     "guarded strings are not reserved in edition 2021"},
    {"é\"x\""sv, kRejected, "a Unicode identifier directly before a string is a reserved prefix"},
    {"b'ab'"sv, kRejected, "a byte literal holds one byte"},
};

// Lifetimes, labels and char literals.
const Case kLifetimesLabelsAndCharLiterals[] = {
    {"'a"sv, "punct ' joint\nident a\n", "a lifetime: a joint quote then the name"},
    {"'a'"sv, "literal 'a'\n", "a char literal"},
    {"'ab"sv, "punct ' joint\nident ab\n", "a lifetime with a longer name"},
    {"'ab'"sv, kRejected, "a char literal holds one character"},
    {"'_ 'static"sv, "punct ' joint\nident _\npunct ' joint\nident static\n", "anonymous and static lifetimes"},
    {"'r#a"sv, "punct ' joint\nident r#a\n", "raw lifetime"},
    {"'r#"sv, kRejected, "a raw lifetime needs a name"},
    {"'r#self"sv, kRejected, "path keywords cannot be raw lifetimes"},
    {"'1"sv, kRejected, "a lifetime cannot start with a digit"},
    {"''"sv, kRejected, "an empty char literal"},
    {"'''"sv, kRejected, "a quote must be escaped in a char literal"},
    {"'\\''"sv, "literal '\\''\n", "escaped quote"},
    {"'\\x7f'"sv, "literal '\\x7f'\n", "the highest \\x escape in a char"},
    {"'\\x80'"sv, kRejected, "\\x escapes stop at 7f outside byte literals"},
    {"'\\x7'"sv, kRejected, "\\x needs two digits"},
    {"'\\u{0}' '\\u{10FFFF}' '\\u{1_F600}'"sv, "literal '\\u{0}'\nliteral '\\u{10FFFF}'\nliteral '\\u{1_F600}'\n",
     "unicode escapes: bounds and underscores"},
    {"'\\u{D800}'"sv, kRejected, "a surrogate is no char"},
    {"'\\u{110000}'"sv, kRejected, "above U+10FFFF"},
    {"'\\u{}'"sv, kRejected, "an empty unicode escape"},
    {"'\\u{_1}'"sv, kRejected, "a unicode escape cannot start with an underscore"},
    {"'\\u{1234567}'"sv, kRejected, "more than six hex digits"},
    {"'\\u{0000001}'"sv, kRejected, "more than six digits even with leading zeros"},
    {"'\\u1234'"sv, kRejected, "a unicode escape needs braces"},
    {"'\\u{41'"sv, kRejected, "an unclosed unicode escape"},
    {"'\\q'"sv, kRejected, "an unknown escape"},
    {"'\t'"sv, kRejected, "a tab must be escaped in a char literal"},
    {"'\n'"sv, kRejected, "a newline must be escaped"},
    {"'\r'"sv, kRejected, "a bare CR"},
    {"'é' 'é"sv, "literal 'é'\npunct ' joint\nident é\n", "Unicode char literal and lifetime"},
    {"'e\u0301"sv, "punct ' joint\nident é\n", "lifetime names are NFC too"},
    {"'a\u0301'"sv, kRejected, "two code points are two chars"},
    {"'😂'"sv, "literal '😂'\n", "an emoji char literal is fine"},
    {"'😂"sv, kRejected, "an emoji lifetime is not"},
    {"&'a T <'a> 'a: 'b"sv,
     "punct & alone\npunct ' joint\nident a\nident T\npunct < alone\npunct ' joint\nident a\npunct > alone\npunct ' "
     "joint\nident a\npunct : alone\npunct ' joint\nident b\n",
     "lifetimes among puncts"},
    {"'a'b'"sv, kRejected, "a char literal with the suffix b, then an unterminated char"},
    {"'a'x"sv, "literal 'a'x\n", "a char literal with a suffix"},
    {"'a'_"sv, kRejected, "the suffix _ is not allowed"},
    {"'\\"sv, kRejected, "an unterminated escape"},
    {"'"sv, kRejected, "a lone quote"},
    {"' '"sv, "literal ' '\n", "a space char"},
    {"'a,"sv, "punct ' joint\nident a\npunct , alone\n", "a lifetime before a comma"},
    {"'r#a'"sv, kRejected, "a char literal of three characters"},
    {"'\u0301'"sv, "literal '\u0301'\n", "a combining mark as a char literal"},
    {"'\u0301"sv, kRejected, "a lifetime cannot start with a combining mark"},
    {"'\"'"sv, "literal '\"'\n", "a double quote needs no escape in a char"},
};

// Byte literals.
const Case kByteLiterals[] = {
    {"b'a' b'\\xff' b'\\0' b'\\'' b'\"'"sv,
     "literal b'a'\nliteral b'\\xff'\nliteral b'\\0'\nliteral b'\\''\nliteral b'\"'\n", "byte literals"},
    {"b'é'"sv, kRejected, "a byte literal must be ASCII"},
    {"b'\\u{41}'"sv, kRejected, "no unicode escapes in byte literals"},
    {"b'\n'"sv, kRejected, "a newline must be escaped"},
    {"b''"sv, kRejected, "an empty byte literal"},
    {"b'a"sv, kRejected, "an unterminated byte literal"},
    {"b'a'u8"sv, "literal b'a'u8\n", "a byte literal with a suffix"},
};

// Strings.
const Case kStrings[] = {
    {"\"\\q\""sv, kRejected, "an unknown escape"},
    {"\"\\ \""sv, kRejected, "backslash-space is no escape"},
    {"\"\\x7f\""sv, "literal \"\\x7f\"\n", "the highest hex escape in a string"},
    {"\"\\xFf\""sv, kRejected, "mixed-case hex digits, above 7f"},
    {"\"\\x80\""sv, kRejected, "\\x escapes stop at 7f in strings"},
    {"\"\\x8\""sv, kRejected, "\\x needs two digits"},
    {"\"\\u{D800}\""sv, kRejected, "a surrogate"},
    {"\"\\u{110000}\""sv, kRejected, "above U+10FFFF"},
    {"\"\\u{0041_}\""sv, "literal \"\\u{0041_}\"\n", "underscores after the first digit"},
    {"\"\\u{_41}\""sv, kRejected, "an underscore first"},
    {"\"\\u{ 41}\""sv, kRejected, "no spaces inside the braces"},
    {"\"a\rb\""sv, kRejected, "a bare CR in a string"},
    {"\"a\r\nb\""sv, "literal \"a\nb\"\n", "CR LF reads as LF"},
    {"\"\\\r\nb\""sv, "literal \"\\\nb\"\n", "a line continuation over CR LF"},
    {"\"\\\n   b\""sv, "literal \"\\\n   b\"\n", "a line continuation"},
    {"\"abc"sv, kRejected, "an unterminated string"},
    {"\"\\\""sv, kRejected, "the escaped quote leaves the string open"},
    {"\"x\"suffix \"x\"é"sv, "literal \"x\"suffix\nliteral \"x\"é\n", "strings may carry a suffix"},
    {"\"x\"_"sv, kRejected, "the suffix _ is not allowed"},
    {"\"x\"r#a"sv, "literal \"x\"r\npunct # alone\nident a\n", "the suffix r stops at the hash"},
    {"\"x\"1"sv, "literal \"x\"\nliteral 1\n", "a number after a string is a token of its own"},
    {"\"\\U{41}\""sv, kRejected, "\\U is unknown"},
    {"\"\\0\" \"\\01\""sv, "literal \"\\0\"\nliteral \"\\01\"\n", "\\0 then a digit"},
    {"\"a\"\"b\""sv, "literal \"a\"\nliteral \"b\"\n", "two strings back to back"},
    {"\"\n\""sv, "literal \"\n\"\n", "newlines may be written inside strings"},
    {"\"\\u\""sv, kRejected, "a unicode escape without braces"},
    {"\"\\x\""sv, kRejected, "a hex escape without digits"},
};

// Byte strings.
const Case kByteStrings[] = {
    {"b\"\\xff\\x80\\x00\""sv, "literal b\"\\xff\\x80\\x00\"\n", "any byte by escape"},
    {"b\"é\""sv, kRejected, "a byte string must be ASCII"},
    {"b\"\\u{41}\""sv, kRejected, "no unicode escapes in byte strings"},
    {"b\"a\rb\""sv, kRejected, "a bare CR"},
    {"b\"x\"suffix"sv, "literal b\"x\"suffix\n", "byte strings may carry a suffix"},
    {"br\"é\""sv, kRejected, "raw byte strings must be ASCII too"},
    {"br\"\\q\" br#\"a\"b\"#"sv, "literal br\"\\q\"\nliteral br#\"a\"b\"#\n", "raw byte strings have no escapes"},
    {"br\"a\rb\""sv, kRejected, "a bare CR in a raw byte string"},
    {"br#\"x\""sv, kRejected, "an unterminated raw byte string"},
};

// C strings.
const Case kCStrings[] = {
    {"c\"x\" c\"é\" c\"\\u{1F600}\" c\"a\\x80\" c\"\\xff\""sv,
     "literal c\"x\"\nliteral c\"é\"\nliteral c\"\\u{1F600}\"\nliteral c\"a\\x80\"\nliteral c\"\\xff\"\n",
     "C strings take Unicode and any byte escape"},
    {"c\"\\0\""sv, kRejected, "no NUL in a C string"},
    {"c\"\\x00\""sv, kRejected, "no NUL in a C string"},
    {"c\"\\u{0}\""sv, kRejected, "no NUL in a C string"},
    {"c\"a\000b\""sv, kRejected, "no NUL in a C string"},
    {"cr\"\\0\""sv, "literal cr\"\\0\"\n", "a raw C string has no escapes"},
    {"cr\"a\000b\""sv, kRejected, "no NUL in a raw C string"},
    {"c\"a\rb\""sv, kRejected, "a bare CR"},
    {"c\"\\q\""sv, kRejected, "an unknown escape"},
    {"c\"x\"suffix"sv, "literal c\"x\"suffix\n", "C strings may carry a suffix"},
};

// Raw strings.
const Case kRawStrings[] = {
    {"r\"\\n\" r#\"a\"b\"# r##\"a\"#\"##"sv, "literal r\"\\n\"\nliteral r#\"a\"b\"#\nliteral r##\"a\"#\"##\n",
     "raw strings with and without hashes"},
    {"r#\"a\"##"sv, "literal r#\"a\"#\npunct # alone\n", "a raw string, then a # punct"},
    {"r##\"a\"#"sv, kRejected, "too few closing hashes"},
    {"r#a\""sv, kRejected, "r#a, then an unterminated string"},
    {"r\"a\rb\""sv, kRejected, "a bare CR in a raw string"},
    {"r\"a\r\nb\""sv, "literal r\"a\nb\"\n", "CR LF reads as LF in a raw string"},
    {"r#\"x\"#suffix"sv, "literal r#\"x\"#suffix\n", "raw strings may carry a suffix"},
    {"r# \"x\"#"sv, kRejected, "a space after the hashes"},
};

// Numbers.
const Case kNumbers[] = {
    {"0 00 1_000 1__ 0x_ff_u8 0b_1 0XFF"sv,
     "literal 0\nliteral 00\nliteral 1_000\nliteral 1__\nliteral 0x_ff_u8\nliteral 0b_1\nliteral 0XFF\n",
     "integers: separators and the uppercase base prefix"},
    {"_1"sv, "ident _1\n", "an underscore first makes an identifier"},
    {"0x"sv, kRejected, "a base prefix needs digits"},
    {"0x_"sv, kRejected, "a base prefix needs digits, not only underscores"},
    {"0b2"sv, kRejected, "2 is no binary digit"},
    {"0o8"sv, kRejected, "8 is no octal digit"},
    {"0b12"sv, kRejected, "a binary literal with a non-binary digit"},
    {"0b1e3"sv, kRejected, "0b1e3 reads as a binary float, which is rejected"},
    {"0x1e3"sv, "literal 0x1e3\n", "e is a hex digit"},
    {"1e"sv, kRejected, "an exponent without digits"},
    {"1e+"sv, kRejected, "an exponent without digits"},
    {"1e_"sv, kRejected, "an exponent of only an underscore"},
    {"1e_3 1e+_3"sv, "literal 1e_3\nliteral 1e+_3\n", "exponent digits may follow underscores"},
    {"1.0e"sv, kRejected, "an exponent without digits"},
    {"1.0E-3 1.0e-3f32 1f32 1f64"sv, "literal 1.0E-3\nliteral 1.0e-3f32\nliteral 1f32\nliteral 1f64\n",
     "floats with exponents and suffixes"},
    {"1.0u8 1u7 1x 1_x 1é"sv, "literal 1.0u8\nliteral 1u7\nliteral 1x\nliteral 1_x\nliteral 1é\n",
     "any identifier is a suffix to the lexer"},
    {"1.0é 1e3é"sv, "literal 1.0é\nliteral 1e3é\n", "Unicode suffixes"},
    {"0x1.0"sv, kRejected, "a hexadecimal float"},
    {"0x1."sv, kRejected, "a hexadecimal integer then a dot"},
    {"0b1.0"sv, kRejected, "a binary float"},
    {"0o7.5"sv, kRejected, "an octal float"},
    {"1.0.0"sv, "literal 1.0\npunct . alone\nliteral 0\n", "1.0, a dot, 0"},
    {"1.e3"sv, "literal 1\npunct . alone\nident e3\n", "1, a dot, e3: a dot before an identifier ends the number"},
    {"1..2 1...2 1..=2"sv,
     "literal 1\npunct . joint\npunct . alone\nliteral 2\nliteral 1\npunct . joint\npunct . joint\npunct . "
     "alone\nliteral 2\nliteral 1\npunct . joint\npunct . joint\npunct = alone\nliteral 2\n",
     "ranges: the dots are puncts"},
    {"1."sv, "literal 1.\n", "a float ending in a dot"},
    {"(1.)"sv, "open paren\nliteral 1.\nclose paren\n", "a float ending in a dot, then a paren"},
    {"1._"sv, "literal 1\npunct . alone\nident _\n", "1, a dot, _"},
    {"1.1.1"sv, "literal 1.1\npunct . alone\nliteral 1\n", "1.1, a dot, 1"},
    {".5"sv, "punct . alone\nliteral 5\n", "a dot then an integer"},
    {"1e3.5"sv, "literal 1e3\npunct . alone\nliteral 5\n", "an exponent float, a dot, 5"},
    {"1.foo x.0.1 t.0"sv,
     "literal 1\npunct . alone\nident foo\nident x\npunct . alone\nliteral 0.1\nident t\npunct . alone\nliteral 0\n",
     "field access after numbers"},
    {"1.f32"sv, "literal 1\npunct . alone\nident f32\n", "1, a dot, f32"},
    {"1.0_f32 1.0_ 1_e3"sv, "literal 1.0_f32\nliteral 1.0_\nliteral 1_e3\n",
     "underscores before suffixes and exponents"},
    {"1._0"sv, "literal 1\npunct . alone\nident _0\n", "1, a dot, _0"},
    {"1.0e_3"sv, "literal 1.0e_3\n", "exponent digits after an underscore"},
    {"1e3e3"sv, "literal 1e3e3\n", "e3 is the suffix"},
    {"99999999999999999999999999999999999999999999"sv, "literal 99999999999999999999999999999999999999999999\n",
     "the lexer does not check the value"},
    {"0e0 0.0"sv, "literal 0e0\nliteral 0.0\n", "zeros"},
    {"0x1p3"sv, "literal 0x1p3\n", "p3 is a suffix of a hex literal"},
    {"0b 0o"sv, kRejected, "base prefixes without digits"},
    {"1.0E"sv, kRejected, "an exponent without digits"},
    {"0xE+1"sv, "literal 0xE\npunct + alone\nliteral 1\n", "a hex literal, a plus, 1"},
    {"1.é"sv, "literal 1\npunct . alone\nident é\n", "1, a dot, an identifier"},
    {"1.'a"sv, "literal 1.\npunct ' joint\nident a\n", "a float, then a lifetime"},
    {"1.\"x\""sv, "literal 1.\nliteral \"x\"\n", "a float, then a string"},
    {"1.r#a"sv, "literal 1\npunct . alone\nident r#a\n", "1, a dot, a raw identifier"},
};

// Punctuation and spacing.
const Case kPunctuationAndSpacing[] = {
    {"+ + ++ +\n+"sv, "punct + alone\npunct + alone\npunct + joint\npunct + alone\npunct + alone\npunct + alone\n",
     "spacing follows the next character"},
    {"+/* c */+"sv, "punct + alone\npunct + alone\n", "a comment between puncts makes the first alone"},
    {"+// c\n+"sv, "punct + alone\npunct + alone\n", "a line comment between puncts"},
    {"+/// d\n"sv,
     "punct + alone\npunct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" d\"\nclose bracket\n",
     "a punct before a doc comment is alone"},
    {"#[x] #![x]"sv,
     "punct # alone\nopen bracket\nident x\nclose bracket\npunct # joint\npunct ! alone\nopen bracket\nident x\nclose "
     "bracket\n",
     "attributes"},
    {"-1 -'a -'a'"sv, "punct - alone\nliteral 1\npunct - alone\npunct ' joint\nident a\npunct - alone\nliteral 'a'\n",
     "a punct before a literal or lifetime is alone"},
    {"a: a::"sv, "ident a\npunct : alone\nident a\npunct : joint\npunct : alone\n", "spacing at the end of the text"},
    {"! # $ @ ~ ?"sv, "punct ! alone\npunct # alone\npunct $ alone\npunct @ alone\npunct ~ alone\npunct ? alone\n",
     "single puncts"},
    {"-> => <<= ...= &&& |||"sv,
     "punct - joint\npunct > alone\npunct = joint\npunct > alone\npunct < joint\npunct < joint\npunct = alone\npunct . "
     "joint\npunct . joint\npunct . joint\npunct = alone\npunct & joint\npunct & joint\npunct & alone\npunct | "
     "joint\npunct | joint\npunct | alone\n",
     "runs of puncts are joint but the last"},
    {"+' 'a+"sv, "punct + alone\nliteral ' 'a\npunct + alone\n", "quotes among puncts"},
    {"*/"sv, "punct * joint\npunct / alone\n", "a comment end outside a comment is two puncts"},
    {"#/// x\n"sv,
     "punct # alone\npunct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" x\"\nclose bracket\n",
     "a punct before a doc comment"},
    {"+\"x\" +b'x' +1 +a +()"sv,
     "punct + alone\nliteral \"x\"\npunct + alone\nliteral b'x'\npunct + alone\nliteral 1\npunct + alone\nident "
     "a\npunct + alone\nopen paren\nclose paren\n",
     "a punct before non-puncts is alone"},
    {"=\t= =\u200E= =\302\205="sv,
     "punct = alone\npunct = alone\npunct = alone\npunct = alone\npunct = alone\npunct = alone\n",
     "Unicode whitespace breaks joints too"},
};

// Comments and doc comments.
const Case kCommentsAndDocComments[] = {
    {"/* unterminated"sv, kRejected, "an unterminated block comment"},
    {"/* /* */"sv, kRejected, "block comments nest"},
    {"/* /* */ */ x"sv, "ident x\n", "a nested block comment"},
    {"/*/"sv, kRejected, "/*/ does not close itself"},
    {"/**/ /***/ //// x"sv, "", "not doc comments"},
    {"/** */ /*!*/ /*! */"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" \"\nclose bracket\npunct # alone\npunct ! "
     "alone\nopen bracket\nident doc\npunct = alone\nliteral \"\"\nclose bracket\npunct # alone\npunct ! alone\nopen "
     "bracket\nident doc\npunct = alone\nliteral \" \"\nclose bracket\n",
     "block doc comments, empty ones included"},
    {"//!\n///"sv,
     "punct # alone\npunct ! alone\nopen bracket\nident doc\npunct = alone\nliteral \"\"\nclose bracket\npunct # "
     "alone\nopen bracket\nident doc\npunct = alone\nliteral \"\"\nclose bracket\n",
     "empty line doc comments"},
    {"/// a\rb"sv, kRejected, "a bare CR in a doc comment"},
    {"/// a\r\nb"sv, "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" a\"\nclose bracket\nident b\n",
     "CR LF ends a doc comment"},
    {"/** a\rb */"sv, kRejected, "a bare CR in a block doc comment"},
    {"// a\rb /* a\rb */"sv, "", "a bare CR in a plain comment is fine"},
    {"/// \"q\" \\ \t x\n"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" \\\"q\\\" \\\\ \\t x\"\nclose bracket\n",
     "the doc string escapes quotes, backslashes and tabs"},
    {"/// \u0301x"sv, "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" \\u{301}x\"\nclose bracket\n",
     "combining marks are escaped in doc strings"},
    {"/// \u200B \uE000 \u00A0 \302\205 \177 \001"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" \\u{200b} \\u{e000} \\u{a0} \\u{85} \\u{7f} "
     "\\u{1}\"\nclose bracket\n",
     "unprintable characters are escaped in doc strings"},
    {"/// é\n"sv, "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" é\"\nclose bracket\n",
     "printable Unicode stays as it is"},
    {"/** multi\n * line\n */"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" multi\\n * line\\n \"\nclose bracket\n",
     "a block doc comment keeps its lines"},
    {"/** x **/ /**x*/"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" x *\"\nclose bracket\npunct # alone\nopen "
     "bracket\nident doc\npunct = alone\nliteral \"x\"\nclose bracket\n",
     "block doc comment texts"},
    {"/*!/"sv, kRejected, "an unterminated inner block doc comment"},
    {"/**/*/"sv, "punct * joint\npunct / alone\n", "an empty comment, then */"},
    {"/// x\n/// y\nfn f(){}"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" x\"\nclose bracket\npunct # alone\nopen "
     "bracket\nident doc\npunct = alone\nliteral \" y\"\nclose bracket\nident fn\nident f\nopen paren\nclose "
     "paren\nopen brace\nclose brace\n",
     "each line is its own attribute"},
    {"fn f() { //! x\n }"sv,
     "ident fn\nident f\nopen paren\nclose paren\nopen brace\npunct # alone\npunct ! alone\nopen bracket\nident "
     "doc\npunct = alone\nliteral \" x\"\nclose bracket\nclose brace\n",
     "inner doc comments anywhere"},
    {"/*! x\r\n y */"sv,
     "punct # alone\npunct ! alone\nopen bracket\nident doc\npunct = alone\nliteral \" x\\n y \"\nclose bracket\n",
     "CR LF inside a block doc comment"},
    {"//\u2028x"sv, "", "a line separator does not end a line comment"},
    {"/// x\u2028y"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" x\\u{2028}y\"\nclose bracket\n",
     "nor a doc comment"},
    {"/// \\u{41} /// '"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" \\\\u{41} /// \\'\"\nclose bracket\n",
     "backslashes and quotes in doc strings"},
    {"/** /* nested */ */"sv,
     "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" /* nested */ \"\nclose bracket\n",
     "a nested comment inside a block doc comment"},
    {"/** /* unterminated */"sv, kRejected, "an unterminated block doc comment"},
    {"/** "sv, kRejected, "an unterminated block doc comment"},
    {"/// \000"sv, "punct # alone\nopen bracket\nident doc\npunct = alone\nliteral \" \\0\"\nclose bracket\n",
     "NUL in a doc comment"},
};

// Whitespace, BOM, shebang and delimiters.
const Case kWhitespaceBomShebangAndDelimiters[] = {
    {""sv, "", "empty text"},
    {"\t\n\r\n \013 \014"sv, "", "ASCII whitespace"},
    {"\r"sv, "", "a lone CR is whitespace"},
    {"a\302\205b a\u200Eb a\u200Fb a\u2028b a\u2029b"sv,
     "ident a\nident b\nident a\nident b\nident a\nident b\nident a\nident b\nident a\nident b\n",
     "Unicode pattern whitespace"},
    {"\uFEFFx"sv, "ident x\n", "a leading BOM is dropped"},
    {"\uFEFF\uFEFFx"sv, kRejected, "only one BOM is dropped"},
    {"x\uFEFF"sv, kRejected, "a BOM after text is an error"},
    {"#!/bin/sh\nx"sv, "ident x\n", "a shebang line is dropped"},
    {"#![x]"sv, "punct # joint\npunct ! alone\nopen bracket\nident x\nclose bracket\n",
     "#![ starts an inner attribute, not a shebang"},
    {"#!\nx"sv, "ident x\n", "an empty shebang line"},
    {"#!//c\n[x]"sv, "punct # joint\npunct ! alone\nopen bracket\nident x\nclose bracket\n",
     "comments between #! and [ keep it an attribute"},
    {"#!/*c*/[x]"sv, "punct # joint\npunct ! alone\nopen bracket\nident x\nclose bracket\n",
     "comments between #! and [ keep it an attribute"},
    {" #!/x\ny"sv, "punct # joint\npunct ! joint\npunct / alone\nident x\nident y\n",
     "a shebang must be at the very start"},
    {"\uFEFF#!/x\ny"sv, "ident y\n", "a shebang after the BOM"},
    {"#!"sv, "", "a shebang line alone"},
    {"#!x"sv, "", "a shebang line alone"},
    {"#!/x\r\ny"sv, "ident y\n", "a shebang line ending in CR LF"},
    {")"sv, kRejected, "an unopened closer"},
    {"(]"sv, kRejected, "a mismatched closer"},
    {"{"sv, kRejected, "an unclosed opener"},
    {"(()"sv, kRejected, "an unclosed opener"},
    {"())"sv, kRejected, "an unopened closer"},
    {"{[}]"sv, kRejected, "crossed delimiters"},
    {"([{}])"sv, "open paren\nopen bracket\nopen brace\nclose brace\nclose bracket\nclose paren\n", "nested groups"},
};

// Names are compared byte for byte after normalization, so a text and its expectation can look the
// same and still differ. `e` followed by U+0301 is three bytes going in, and the composed é coming
// out is two. Editing this source with a tool that normalizes text could therefore change what a
// row tests.
TEST(LexerConformance, Identifiers) { check_all(kIdentifiers); }
// What counts is whether the characters touch: `foo#bar` is rejected, while `a #` is an identifier
// and a punct. The expectations depend on the edition, as 2018 code would read `foo#bar` as three
// tokens. Even a valid prefix is refused before the wrong character, so `b#x` fails although
// `b"x"` is a byte string.
TEST(LexerConformance, ReservedPrefixesAndLiteralPrefixes) { check_all(kReservedPrefixesAndLiteralPrefixes); }
TEST(LexerConformance, LifetimesLabelsAndCharLiterals) { check_all(kLifetimesLabelsAndCharLiterals); }
// The prefix changes the range of escapes: `\xff` is fine here, since 255 fits in a byte, but a
// plain char stops at 7f. Prefix, body and suffix form a single event, so `b'a'u8` must not split
// into a literal and an identifier.
TEST(LexerConformance, ByteLiterals) { check_all(kByteLiterals); }
// Mind the two layers of escaping when editing rows. "\\n" in C++ hands the lexer a backslash and
// an n, an escape of Rust, while "\n" hands it a real line break. Likewise "\\01" is the Rust
// escape `\0` followed by the digit 1, not an octal number.
TEST(LexerConformance, Strings) { check_all(kStrings); }
// Raw form switches off escapes and nothing else: `br"\q"` passes, yet a non-ASCII character or a
// bare CR is still refused. In `br#"a"b"#` the quote after `a` has no hash behind it, so the
// literal runs on to the final `"#`.
TEST(LexerConformance, ByteStrings) { check_all(kByteStrings); }
TEST(LexerConformance, CStrings) { check_all(kCStrings); }
// A raw string closes at the first quote followed by as many hashes as opened it. In `r##"a"#"##`
// the quote after `a` has one hash, so reading goes on to the last `"##`. In `r#"a"##` one hash is
// enough to close, and the second becomes a punct.
TEST(LexerConformance, RawStrings) { check_all(kRawStrings); }
// Most of the subtle rows turn on what follows a dot. A digit continues the number, so `1.0.0`
// takes `1.0` and leaves a dot and `0`. A second dot or the start of an identifier leaves the
// integer alone, as in `1..2` and `1.e3`. Before a quote, a paren or the end, the dot belongs to
// the number, giving `1.`. Hexadecimal has no exponent, so `0xE+1` is three tokens.
TEST(LexerConformance, Numbers) { check_all(kNumbers); }
TEST(LexerConformance, PunctuationAndSpacing) { check_all(kPunctuationAndSpacing); }
TEST(LexerConformance, CommentsAndDocComments) { check_all(kCommentsAndDocComments); }
// The byte order mark goes before the shebang is looked for, so a marked text may still begin with
// `#!`, while a leading space rules a shebang out. The search for `[` after `#!` skips comments
// and line breaks: `#!//c` with `[x]` on the next line is an attribute, but `#!` with `x` on the
// next line loses its first line.
TEST(LexerConformance, WhitespaceBomShebangAndDelimiters) { check_all(kWhitespaceBomShebangAndDelimiters); }
// These literals are built at run time and differ in nothing but the number of hashes, so the pair
// fixes the limit from both sides.
TEST(LexerConformance, RawStringHashLimit) {
  // The compiler allows up to 255 hashes around a raw string.
  const std::string hashes(255, '#');
  // The joined strings are temporaries that last until the end of this statement, which covers the
  // whole call. The view and the c_str() pointer would dangle if they were kept in a Case first.
  check("r" + hashes + "\"x\"" + hashes, ("literal r" + hashes + "\"x\"" + hashes + "\n").c_str(), "255 hashes");
  // One more hash is added on both sides, 1 + 255 = 256. The literal stays balanced, so the count
  // is the only reason left to reject it.
  check("r#" + hashes + "\"x\"#" + hashes, kRejected, "256 hashes");
}

// Depth is the point here, not length. The stream is lexed, printed and then destroyed as check
// returns, so each of these steps has to cope with a thousand groups inside one another.
TEST(LexerConformance, NestedGroups) {
  std::string text, events;
  // The comma joins both appends into one loop body. With a semicolon in its place the second
  // would run once after the loop, giving one event for a thousand parentheses.
  for (int i = 0; i < 1000; ++i) text += '(', events += "open paren\n";
  // The closers need a loop of their own. Adding `(` and `)` in the same pass would give `()()`, a
  // thousand groups side by side and only one level deep.
  for (int i = 0; i < 1000; ++i) text += ')', events += "close paren\n";
  check(text, events.c_str(), "a thousand levels of parentheses");
}

// The bad bytes sit between tokens, in a string, in a comment and at the end of the text, so
// checking the encoding of token text alone would not be enough.
TEST(LexerConformance, InvalidUtf8IsRejected) {
  // Texts reach the lexer as bytes; the compiler only ever sees UTF-8.
  check("a \xFF b"sv, kRejected, "an invalid byte");
  // The payload bits of C0 80 are all zero, so it spells U+0000 in two bytes where UTF-8 demands
  // the one-byte form. A decoder that merely adds up the bits would let it through.
  check("\"\xC0\x80\""sv, kRejected, "an overlong NUL inside a string");
  // ED A0 80 works out as 0xD000 + 0x800 = U+D800, which UTF-8 does not allow. The contents of a
  // plain comment produce no token, so a lexer that skipped to the newline unchecked would return
  // `ident x`.
  check("// \xED\xA0\x80\nx"sv, kRejected, "a surrogate inside a comment");
  // E2 announces three bytes and the view ends after two. The length has to be checked before the
  // third byte is read, as it lies outside the text.
  check("x\xE2\x82"sv, kRejected, "a truncated sequence at the end");
}

}  // namespace
}  // namespace wexel

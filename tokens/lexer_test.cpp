// Lexer cases, one a line. The expected tokens are written compactly:
// tokens separated by spaces, a joint punct followed by `j`, groups as their
// delimiters. The accepted and rejected texts agree with what the compiler's
// TokenStream::from_str makes of them for edition 2021.
#include "tokens/lexer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include "base/vec.h"

#include "tokens/render.h"

namespace wexel {
namespace {

// Renders a stream in the notation that the expected token strings use, so that a case compares
// two plain strings. Nesting is walked with an explicit stack, one Level for each open group. The
// text `a(b)c` comes out as `a ( b ) c`. A group without visible delimiters is shown as `<<` and
// `>>`, which cannot be mistaken for puncts, since those are written one character at a time.
std::string compact(const TokenStream& stream) {
  struct Level {
    // Borrowed from the tree being walked, so the caller's stream has to stay alive and unchanged
    // until the walk ends.
    const TokenStream* stream;
    size_t index;
    // Kept so that the matching closer can be written once the level runs out. The root level's
    // None is not written.
    Delimiter delimiter;
  };
  std::string out;
  // The separator goes in front of a piece and only when something was written before it, so an
  // empty stream gives an empty string with no stray space.
  auto add = [&out](const std::string& piece) {
    if (!out.empty()) out += ' ';
    out += piece;
  };
  wexel::Vec<Level> stack{{&stream, 0, Delimiter::None}};
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.index == top.stream->size()) {
      // Copied out first, because `top` refers to the element that pop_back destroys.
      Delimiter d = top.delimiter;
      stack.pop_back();
      // An empty stack here means that the level just popped was the root, which has no closer of
      // its own. For a nested level its parent is still on the stack.
      if (!stack.empty())
        add(d == Delimiter::Parenthesis ? ")" : d == Delimiter::Brace ? "}" : d == Delimiter::Bracket ? "]" : ">>");
      continue;
    }
    // The index moves on before a group is entered, so that the parent resumes with the tree after
    // the group once the nested level is popped.
    const TokenTree& t = (*top.stream)[top.index++];
    switch (t.kind()) {
      case TokenTree::Kind::Group: {
        Delimiter d = t.as_group().delimiter();
        add(d == Delimiter::Parenthesis ? "(" : d == Delimiter::Brace ? "{" : d == Delimiter::Bracket ? "[" : "<<");
        // This push can move the stack's storage and leave `top` dangling, so nothing after it in
        // the iteration may use `top`.
        stack.push_back({&t.as_group().stream(), 0, d});
        break;
      }
      case TokenTree::Kind::Ident: add(t.as_ident().to_string()); break;
      case TokenTree::Kind::Literal: add(t.as_literal().to_string()); break;
      case TokenTree::Kind::Punct:
        // The `j` is attached without a space: `->` reads `-j >`, while `- >` reads `- >`. This
        // makes spacing part of what each case checks.
        add(std::string(1, t.as_punct().as_char()) + (t.as_punct().spacing() == Spacing::Joint ? "j" : ""));
        break;
    }
  }
  return out;
}

// A text that must lex, with the output of compact that it must produce.
struct Accepted {
  std::string text;
  std::string tokens;
};

// Lexes each text and compares its compact form. Failures are recorded without stopping the test,
// so one run reports every case of the table that goes wrong.
void expect_accepted(const wexel::Vec<Accepted>& cases) {
  for (const Accepted& c : cases) {
    auto lexed = lex(c.text);
    if (!lexed) {
      ADD_FAILURE() << "rejected: " << c.text << "\n  " << lexed.error().message;
      // A rejected text has no stream to dereference, so the comparison below must be skipped.
      continue;
    }
    EXPECT_EQ(compact(*lexed), c.tokens) << "text: " << c.text;
  }
}

// A raw identifier is one token that keeps its `r#`, which is why `r#foo` is expected back as a
// single word and not as `r`, `#` and `foo`.
TEST(Lexer, Identifiers) {
  expect_accepted({
      {"foo _ _x x1 Foo_Bar", "foo _ _x x1 Foo_Bar"},
      {"r#foo r#fn r#r", "r#foo r#fn r#r"},
      {"r#foo\"x\"", "r#foo \"x\""},                         // no prefix check after a raw identifier
      {"café ℝ Åb", "café ℝ Åb"},                            // XID_Start / XID_Continue
      {"a\u00B7b x\u200D", "a\u00B7b x\u200D"},              // U+00B7 and ZWJ continue an identifier
      {"\U00010940 a\U00011DB0", "\U00010940 a\U00011DB0"},  // scripts new in Unicode 17
      {"e\u0301 \u212B", "\u00E9 \u00C5"},                   // stored in NFC
      {"r#e\u0301", "r#\u00E9"},
      {"crate self super Self", "crate self super Self"},
      {"bread crab rust", "bread crab rust"},  // b, c, r prefixes that are just identifiers
  });
}

// A lifetime is two tokens, a joint `'` and an identifier, while a char literal is a single
// literal token. So `'a` is expected as `'j a` but `'a'` as itself, and the closing quote decides
// between them.
TEST(Lexer, LifetimesAndChars) {
  expect_accepted({
      {"'a", "'j a"},
      {"'static '_ '__de", "'j static 'j _ 'j __de"},
      {"'r#a 'r#fn", "'j r#a 'j r#fn"},  // raw lifetimes
      {"'e\u0301", "'j \u00E9"},
      {"'a'", "'a'"},  // a char literal, not a lifetime
      {"'a' 'b", "'a' 'j b"},
      {"' ' '\"' '\\''", "' ' '\"' '\\''"},
      {"&'a T", "& 'j a T"},
      {"+'a", "+ 'j a"},  // a lifetime is not punctuation: `+` stays alone
      {"<'a,'b>", "< 'j a , 'j b >"},
      {"'a:", "'j a :"},
      {"'é' '😀'", "'é' '😀'"},
  });
}

// A punct is joint when another operator character follows it directly. In `+=` the `+` is joint
// and the `=` is alone, because a space or the end comes next. An identifier, a literal, a
// delimiter, a lifetime or a comment after a punct leaves it alone.
TEST(Lexer, Punctuation) {
  expect_accepted({
      {"+= -> => :: ..= ... <<= >>=", "+j = -j > =j > :j : .j .j = .j .j . <j <j = >j >j ="},
      {"a - -b", "a - - b"},
      {"a--b", "a -j - b"},
      {"+ +", "+ +"},
      {"+()", "+ ( )"},  // a delimiter is not an operator
      {"(+)", "( + )"},
      {"+/**/+", "+ +"},  // a comment separates like whitespace
      {"+//x\n+", "+ +"},
      {"+/", "+j /"},
      {"#!x", ""},  // a first line starting with #! is skipped
      {"x #!y", "x #j ! y"},
      {"#\"x\" ##", "# \"x\" #j #"},  // reserved guarded strings split in 2021
      {"$x ? ~ @ ^ % | &", "$ x ? ~ @ ^ % | &"},
      {"+1 -a", "+ 1 - a"},
      {"a.b", "a . b"},
      {"x?;", "x ?j ;"},
  });
}

// Most cases here settle where a number ends. A `.` belongs to the number when a digit follows, as
// in `1.0`, or when no second dot and no identifier follows, as in `1.` or `1.;`. In `1..2` and
// `1.foo` the number is just `1`. After `x.` the text `0.1` is still one float token, so a nested
// tuple index arrives unsplit.
TEST(Lexer, Numbers) {
  expect_accepted({
      {"1 1u8 123i128 1_000", "1 1u8 123i128 1_000"},
      {"1.", "1."},
      {"1..2", "1 .j . 2"},
      {"1...2", "1 .j .j . 2"},
      {"1.0e-3f32 1e5 1E+5 1e-5", "1.0e-3f32 1e5 1E+5 1e-5"},
      {"0x_ff_u8 0Xff", "0x_ff_u8 0Xff"},  // an upper-case X starts a suffix
      {"1.foo", "1 . foo"},
      {"1._x", "1 . _x"},
      {"1.e5", "1 . e5"},
      {"1.0.0", "1.0 . 0"},
      {"x.0.1", "x . 0.1"},
      {"1foo 0b1f32 1.0_f32", "1foo 0b1f32 1.0_f32"},  // any suffix lexes; the parser judges it
      {"0b1111_0000u8 0o777i32", "0b1111_0000u8 0o777i32"},
      {"00 0_ 1__2", "00 0_ 1__2"},
      {"1. .", "1. ."},
      {"1.;", "1. ;"},
      {"(1.)", "( 1. )"},
      {"9e99999999999999999999", "9e99999999999999999999"},
      {"1é", "1é"},  // a Unicode suffix
  });
}

// Literals keep their source spelling, so the expected side repeats the escapes undecoded. The C++
// raw strings pass each backslash through to the lexer as written, while the ordinary ones are
// used where a real newline, tab or CR has to be in the text.
TEST(Lexer, CharsBytesAndStrings) {
  expect_accepted({
      {R"('\n' '\t' '\\' '\'' '\"' '\0' '\x7f' '\u{1F600}' '\u{10_FFFF}')",
       R"('\n' '\t' '\\' '\'' '\"' '\0' '\x7f' '\u{1F600}' '\u{10_FFFF}')"},
      {R"(b'a' b'\xff' b'\0' b'"')", R"(b'a' b'\xff' b'\0' b'"')"},
      {R"("" "a\nb" "\u{1F600}" "é" "\"" "\\")", R"("" "a\nb" "\u{1F600}" "é" "\"" "\\")"},
      {"\"a\nb\" \"a\tb\"", "\"a\nb\" \"a\tb\""},    // raw newlines and tabs are fine in strings
      {"\"a\\\n   b\"", "\"a\\\n   b\""},            // line continuation
      {"\"a\\\n\u00A0b\"", "\"a\\\n\u00A0b\""},      // only a warning: unskipped whitespace
      {R"("a"x 'a'x b"a"x)", R"("a"x 'a'x b"a"x)"},  // suffixes on quoted literals lex
      {R"(b"a" b"\xff" b"\0")", R"(b"a" b"\xff" b"\0")"},
      {R"(c"a" c"é" c"\xff" c"\u{1F600}")", R"(c"a" c"é" c"\xff" c"\u{1F600}")"},
      {"\"a\r\nb\"", "\"a\nb\""},  // CR LF reads as LF
      {"\"a\" \"b\"", "\"a\" \"b\""},
  });
}

// The literal ends at the first quote followed by as many hashes as opened it. In `r##"a"#"##` the
// inner `"#` has one hash too few and stays content. The last case has 255 hashes on each side,
// and LargeInputs has the rejected counterpart with 300.
TEST(Lexer, RawStrings) {
  expect_accepted({
      {R"(r"a" r#"a"# r##"a"#"##)", R"(r"a" r#"a"# r##"a"#"##)"},
      {R"(r#"a"## )", R"(r#"a"# #)"},      // extra closing hashes are puncts
      {R"(r"\q" r"\")", R"(r"\q" r"\")"},  // no escapes in raw strings
      {R"(br"a" br#"a"# cr"a" cr#"é"#)", R"(br"a" br#"a"# cr"a" cr#"é"#)"},
      {R"(r#"a"#x)", R"(r#"a"#x)"},
      {"r\"a\r\nb\"", "r\"a\nb\""},
      {"r" + std::string(255, '#') + "\"x\"" + std::string(255, '#'),
       "r" + std::string(255, '#') + "\"x\"" + std::string(255, '#')},
  });
}

// A doc comment turns into the tokens of an attribute: `#`, a `!` for the inner forms, and a
// bracket group with `doc`, `=` and the text as a string literal. The text keeps its leading
// space, so `/// a` gives `" a"`.
TEST(Lexer, CommentsAndDocComments) {
  expect_accepted({
      {"a /* b /* c */ d */ e", "a e"},  // block comments nest
      {"/**/ /***/ //// x", ""},         // not doc comments
      {"/// a", "# [ doc = \" a\" ]"},
      {"//! a", "# ! [ doc = \" a\" ]"},
      {"/** a */", "# [ doc = \" a \" ]"},
      {"/*! a */", "# ! [ doc = \" a \" ]"},
      {"///", "# [ doc = \"\" ]"},
      {"/** x */ y", "# [ doc = \" x \" ] y"},
      {"/// a\r\n", "# [ doc = \" a\" ]"},
      // The text is escaped as char::escape_debug does: quotes, backslashes,
      // controls, combining marks and invisible characters.
      {"/// \"q\" \\ 'x' \t é \u0301 \u200B \u00AD \u2028 \u007F \u0001 😀",
       R"(# [ doc = " \"q\" \\ \'x\' \t é \u{301} \u{200b} \u{ad} \u{2028} \u{7f} \u{1} 😀" ])"},
      {"/**\n * x\n */", R"(# [ doc = "\n * x\n " ])"},
      {"x /// a\ny", "x # [ doc = \" a\" ] y"},
  });
}

TEST(Lexer, DocCommentTokensAreAlone) {
  auto lexed = lex("+//! d\n");
  ASSERT_TRUE(lexed);
  // The four trees are `+`, `#`, `!` and the bracket group. What is inside the group does not
  // count at this level.
  ASSERT_EQ(lexed->size(), 4u);
  // The `+` before a doc comment, and the `#` and `!` of the comment itself,
  // are all alone, as the compiler makes them.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*lexed)[i].as_punct().spacing(), Spacing::Alone) << i;
  const TokenStream& inside = (*lexed)[3].as_group().stream();
  // The contents are `doc`, `=` and the string literal.
  ASSERT_EQ(inside.size(), 3u);
  EXPECT_TRUE(inside[0].is_ident("doc"));
  EXPECT_EQ(inside[1].as_punct().spacing(), Spacing::Alone);
}

// The `#!` cases depend on what follows: if the next token after whitespace and plain comments is
// `[`, the text starts an attribute, otherwise the whole first line is dropped. The whitespace
// case is split before its final `e` because a C++ hex escape takes all hex digits that follow, so
// `\x0Ce` would be read as one character.
TEST(Lexer, GroupsAndWhitespace) {
  expect_accepted({
      {"() [] {}", "( ) [ ] { }"},
      {"a(b)c", "a ( b ) c"},
      {"((()))", "( ( ( ) ) )"},
      {"{ a [b; 3] (c, d) }", "{ a [ b ; 3 ] ( c , d ) }"},
      {"\uFEFFa", "a"},  // a leading BOM is dropped
      {"a\u2028b\u200Ec\u0085d\x0B"
       "\x0C"
       "e",
       "a b c d e"},    // Pattern_White_Space
      {"x\ry", "x y"},  // a lone CR is whitespace outside literals
      {"#!/usr/bin/env run\nfn", "fn"},
      {"#![x]", "#j ! [ x ]"},  // an inner attribute, not a shebang
      {"#!//c\n[x]", "#j ! [ x ]"},
      {"#!///d\n[x]", "[ x ]"},  // a doc comment is a token: shebang
      {"", ""},
  });
}

// A text that must fail to lex, with the error expected for it. Lines and columns both start at 1.
struct Rejected {
  std::string text;
  std::string message;  // start of LexError::message
  uint32_t line;
  uint32_t column;
};

// The position is part of each case. An unterminated literal, comment or group is reported at its
// opener, a bad escape at its backslash, and a wrong digit at the digit itself: `0b102` fails at
// column 5, where the `2` stands.
TEST(Lexer, Rejections) {
  // Texts with a NUL byte are built with an explicit length, since a std::string made from a plain
  // C string would end at that byte. The length counts the NUL: `c`, quote, NUL, quote is 4.
  const Rejected cases[] = {
      // Identifiers and prefixes.
      {"r#_", "`_` cannot be a raw identifier", 1, 1},
      {"x r#crate", "`crate` cannot be a raw identifier", 1, 3},
      {"r#self", "`self` cannot be a raw identifier", 1, 1},
      {"foo\"x\"", "prefix `foo` is unknown", 1, 1},  // reserved prefixes of edition 2021
      {"a#", "prefix `a` is unknown", 1, 1},
      {"a'b'", "prefix `a` is unknown", 1, 1},
      {"c'x'", "prefix `c` is unknown", 1, 1},
      {"rb\"x\"", "prefix `rb` is unknown", 1, 1},
      {"b#x", "prefix `b` is unknown", 1, 1},
      {"€", "unknown start of token: \\u{20ac}", 1, 1},
      {"a😀", "unknown start of token: \\u{1f600}", 1, 2},
      {"a\u00A0b", "unknown start of token: \\u{a0}", 1, 2},
      {"\\", "unknown start of token: \\", 1, 1},
      {"`", "unknown start of token: `", 1, 1},
      {"a\u200Bb", "unknown start of token: \\u{200b}", 1, 2},
      {std::string("x\0y", 3), "unknown start of token", 1, 2},
      // Lifetimes and chars.
      {"'1a", "lifetimes cannot start with a number", 1, 1},
      {"'a#", "prefix `'a` is unknown", 1, 1},
      {"'r#_", "`_` cannot be a raw lifetime", 1, 1},
      {"'r#a'", "character literal may only contain one codepoint", 1, 1},
      {"'ab'", "character literal may only contain one codepoint", 1, 1},
      {"''", "empty character literal", 1, 1},
      {"'''", "character constant must be escaped: `'`", 1, 2},
      {"'\t'", "character constant must be escaped: `\\t`", 1, 2},
      {"'\n'", "character constant must be escaped: `\\n`", 1, 2},
      {"'", "unterminated character literal", 1, 1},
      {"'\\q'", "unknown character escape: `q`", 1, 2},
      {"'\\x80'", "out of range hex escape", 1, 2},
      {"'\\x1'", "numeric character escape is too short", 1, 2},
      {"'\\xg0'", "invalid character in numeric character escape: `g`", 1, 4},
      {"'\\u{110000}'", "invalid unicode character escape: must be at most 10FFFF", 1, 2},
      {"'\\u{D800}'", "invalid unicode character escape: must not be a surrogate", 1, 2},
      {"'\\u{}'", "empty unicode escape", 1, 2},
      {"'\\u{1234567}'", "overlong unicode escape", 1, 2},
      {"'\\u{_1}'", "invalid start of unicode escape: `_`", 1, 5},
      {"'\\u1234'", "incorrect unicode escape sequence", 1, 2},
      {"'\\u{12'", "unterminated unicode escape", 1, 2},
      {"'a'_", "underscore literal suffix is not allowed", 1, 4},
      {"b'é'", "non-ASCII character in byte literal", 1, 3},
      {"b'\\u{41}'", "unicode escape in byte literal", 1, 3},
      {"b'", "unterminated byte constant", 1, 1},
      // Strings.
      {"\"a", "unterminated double quote string", 1, 1},
      {"x\n  \"a\\\"", "unterminated double quote string", 2, 3},
      {"\"\\q\"", "unknown character escape: `q`", 1, 2},
      {"\"\\x80\"", "out of range hex escape", 1, 2},
      {"\"a\rb\"", "bare CR not allowed in string", 1, 3},
      {"\"a\"_", "underscore literal suffix is not allowed", 1, 4},
      {"b\"é\"", "non-ASCII character in byte string literal", 1, 3},
      {"b\"\\u{41}\"", "unicode escape in byte string literal", 1, 3},
      {"b\"a", "unterminated double quote byte string", 1, 1},
      {"c\"\\0\"", "null characters in C string literals are not supported", 1, 3},
      {"c\"\\x00\"", "null characters in C string literals are not supported", 1, 3},
      {"c\"\\u{0}\"", "null characters in C string literals are not supported", 1, 3},
      {std::string("c\"\0\"", 4), "null characters in C string literals are not supported", 1, 3},
      {"c\"a", "unterminated C string", 1, 1},
      // Raw strings.
      {"r\"a", "unterminated raw string", 1, 1},
      {"r#\"a\"", "unterminated raw string", 1, 1},
      {"r##a", "found invalid character; only `#` is allowed in raw string delimitation: a", 1, 4},
      {"r#", "found invalid character; only `#` is allowed in raw string delimitation: end of input", 1, 3},
      {"br#a", "found invalid character; only `#` is allowed in raw string delimitation: a", 1, 4},
      {"r\"a\rb\"", "bare CR not allowed in raw string", 1, 4},
      {"br\"é\"", "non-ASCII character in raw byte string literal", 1, 4},
      {std::string("cr\"\0\"", 5), "null characters in C string literals are not supported", 1, 4},
      {"br\"a", "unterminated raw byte string", 1, 1},
      {"cr\"a", "unterminated raw C string", 1, 1},
      {"r#\"a\"#_", "underscore literal suffix is not allowed", 1, 7},
      // Numbers.
      {"1e", "expected at least one digit in exponent", 1, 1},
      {"1e+", "expected at least one digit in exponent", 1, 1},
      {"1em", "expected at least one digit in exponent", 1, 1},
      {"x 2.5E_", "expected at least one digit in exponent", 1, 3},
      {"0x", "no valid digits found for number", 1, 1},
      {"0b_", "no valid digits found for number", 1, 1},
      {"0b102", "invalid digit for a base 2 literal", 1, 5},
      {"0o8", "invalid digit for a base 8 literal", 1, 3},
      {"0b1.5", "binary float literal is not supported", 1, 1},
      {"0x1.5", "hexadecimal float literal is not supported", 1, 1},
      {"0o1e5", "octal float literal is not supported", 1, 1},
      // Comments.
      {"/*", "unterminated block comment", 1, 1},
      {"a /* /* */", "unterminated block comment", 1, 3},
      {"/** a", "unterminated block doc-comment", 1, 1},
      {"/// a\rb", "bare CR not allowed in doc-comment", 1, 6},
      {"/** a\r */", "bare CR not allowed in block doc-comment", 1, 6},
      // Delimiters.
      {"(", "unclosed delimiter `(`", 1, 1},
      {"a\n  {[]", "unclosed delimiter `{`", 2, 3},
      {")", "unexpected closing delimiter: `)`", 1, 1},
      {"(]", "mismatched closing delimiter: `]` closes `(` opened at 1:1", 1, 2},
      {"{(})", "mismatched closing delimiter: `}` closes `(` opened at 1:2", 1, 3},
      // Columns count characters, not bytes.
      {"é ü \"\\q\"", "unknown character escape: `q`", 1, 6},
      // Invalid UTF-8.
      {"ab\xC3(", "invalid UTF-8", 1, 3},
      {"\xC0\x80", "invalid UTF-8", 1, 1},      // overlong
      {"\xED\xA0\x80", "invalid UTF-8", 1, 1},  // a surrogate
  };
  for (const Rejected& c : cases) {
    auto lexed = lex(c.text);
    if (lexed) {
      // Shows what the lexer made of the text, which tells more than the bare fact that it was
      // accepted.
      ADD_FAILURE() << "accepted: " << c.text << " as " << compact(*lexed);
      continue;
    }
    const LexError& e = lexed.error();
    // A search that may match only at position 0 is a prefix test. It lets the table leave out the
    // position at the end of each message.
    EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << "text: " << c.text << "\n  message: " << e.message;
    EXPECT_EQ(e.line, c.line) << "text: " << c.text << "\n  message: " << e.message;
    EXPECT_EQ(e.column, c.column) << "text: " << c.text << "\n  message: " << e.message;
    // The message itself tells where.
    String where = " at " + to_decimal(e.line) + ":" + to_decimal(e.column);
    // The suffix is built from the error's own line and column, not from the table, so this checks
    // that the message and the fields agree even where the expected position is wrong.
    EXPECT_TRUE(e.message.ends_with(where)) << e.message;
  }
}

// Deep nesting, a long doc comment and a million tokens all lex; the depth
// limit keeps the consumers that walk trees recursively safe.
TEST(Lexer, LargeInputs) {
  // Exactly at the depth limit, which is still accepted. The next text goes one level further.
  std::string deep = std::string(1024, '(') + std::string(1024, ')');
  EXPECT_TRUE(lex(deep));
  auto too_deep = lex(std::string(1025, '[') + std::string(1025, ']'));
  ASSERT_FALSE(too_deep);
  // The 1025th opener is the first one too many, and on a single line its column is its ordinal.
  EXPECT_EQ(too_deep.error().message, "delimiters nested deeper than 1024 levels at 1:1025");
  // None of these groups is closed, yet the column expected below is that of the first opener past
  // the limit, so the depth error comes before any complaint about missing closers.
  auto unclosed = lex(std::string(1000000, '{'));
  ASSERT_FALSE(unclosed);
  EXPECT_EQ(unclosed.error().column, 1025u);

  std::string doc = "/// " + std::string(10 * 1024 * 1024, 'x') + "\nstruct";
  auto lexed_doc = lex(doc);
  ASSERT_TRUE(lexed_doc);
  // The doc comment gives `#` and a bracket group, and `struct` is the third tree.
  ASSERT_EQ(lexed_doc->size(), 3u);
  // Tree 1 is the bracket group and its tree 2 the string literal. The 3 extra characters are the
  // space after `///` and the two quotes; an `x` needs no escape, so nothing else grows.
  EXPECT_EQ((*lexed_doc)[1].as_group().stream()[2].as_literal().to_string().size(), 10u * 1024 * 1024 + 3);

  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "a+";
  auto lexed_many = lex(many);
  ASSERT_TRUE(lexed_many);
  // Each `a+` gives one identifier and one punct, hence twice the number of rounds.
  EXPECT_EQ(lexed_many->size(), 2000000u);
  // An `a` follows this `+` directly, and an identifier does not make a punct joint.
  EXPECT_EQ((*lexed_many)[1].as_punct().spacing(), Spacing::Alone);

  // This literal opens with no hashes, so the first quote closes it and the millions of hashes are
  // content. They must not count towards the limit on delimiter hashes that the next text exceeds.
  std::string raw = "r\"" + std::string(5 * 1024 * 1024, '#') + "\"";
  EXPECT_TRUE(lex(raw));
  std::string hashes = "r" + std::string(300, '#') + "\"x\"" + std::string(300, '#');
  auto too_many = lex(hashes);
  ASSERT_FALSE(too_many);
  // Only the reported count is checked, so the wording around it may change.
  EXPECT_NE(too_many.error().message.find("found 300"), std::string::npos);
}

// Arbitrary bytes never crash the lexer: each result is tokens or an error
// that points into the text.
TEST(Lexer, ArbitraryInputIsHandled) {
  // Weighted towards characters that open, close or escape something. Bytes are picked one at a
  // time, so the multi-byte characters at the end are mostly torn apart, and 0xFF does not occur
  // in UTF-8 at all; invalid encodings are therefore common.
  const char alphabet[] = "ab_r#'\"\\/*!.0e9x{}()[]<>=+-:;,\n \t\rcu{}\xC3\xA9\xF0\x9F\x98\x80\xFF";
  // A fixed seed gives the same texts in every run, so a failure can be reproduced.
  uint32_t seed = 7;
  auto next = [&seed]() {
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^32 by definition. The low
    // bits of such a generator repeat after a short period, so the shift below discards the lowest
    // eight.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Lengths run from 0 to 23, so the empty text is among them.
    size_t n = next() % 24;
    // The array's size includes the terminating NUL, and subtracting 1 keeps that byte out of the
    // choice.
    for (size_t i = 0; i < n; ++i) text.push_back(alphabet[next() % (sizeof alphabet - 1)]);
    auto lexed = lex(text);
    // For an accepted text it is enough that lex returned; only errors have a position to check.
    if (!lexed) {
      uint32_t lines = 1;
      // Each newline adds one line to the first, so this is the highest line an error can name.
      for (char ch : text) lines += ch == '\n';
      EXPECT_GE(lexed.error().line, 1u) << text;
      EXPECT_LE(lexed.error().line, lines) << text;
      EXPECT_GE(lexed.error().column, 1u) << text;
      // One past the end is allowed, because an error may lie at the end of the input: `r#` is
      // reported at column 3. The size is in bytes, which is at least the number of characters and
      // so still an upper bound.
      EXPECT_LE(lexed.error().column, text.size() + 1) << text;
    }
  }
}

TEST(Lexer, SourceMapSpans) {
  SourceMap map;
  auto lexed = lex("fn f<'a>() {\n\t\"é\" é /// d\n  1.0 }", map, 10);
  ASSERT_TRUE(lexed);
  struct Expect {
    const char* token;
    uint32_t line, column;
  };
  // Listed in the order of the walk below: a group's opener, then its contents. Closers have no
  // entry. All tokens made from the doc comment share column 8, where its `///` starts.
  const Expect expected[] = {
      {"fn", 10, 1},  {"f", 10, 4},  {"<", 10, 5},      {"'", 10, 6},   {"a", 10, 7}, {">", 10, 8},
      {"(", 10, 9},   {"{", 10, 12}, {"\"é\"", 11, 2},  {"é", 11, 6},   {"#", 11, 8}, {"[", 11, 8},
      {"doc", 11, 8}, {"=", 11, 8},  {"\" d\"", 11, 8}, {"1.0", 12, 3},
  };
  wexel::Vec<std::pair<std::string, SourceLocation>> seen;
  struct Level {
    const TokenStream* stream;
    size_t index;
  };
  wexel::Vec<Level> stack{{&*lexed, 0}};
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.index == top.stream->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& t = (*top.stream)[top.index++];
    const SourceLocation* loc = map.find(t.span());
    // The lookup gives null for a span that the map does not hold. Stopping here keeps the
    // dereference below valid.
    ASSERT_NE(loc, nullptr);
    std::string text;
    switch (t.kind()) {
      case TokenTree::Kind::Group:
        text = t.as_group().delimiter() == Delimiter::Parenthesis ? "("
               : t.as_group().delimiter() == Delimiter::Brace     ? "{"
                                                                  : "[";
        break;
      case TokenTree::Kind::Ident: text = t.as_ident().to_string(); break;
      case TokenTree::Kind::Punct: text = std::string(1, t.as_punct().as_char()); break;
      case TokenTree::Kind::Literal: text = t.as_literal().to_string(); break;
    }
    // The location is copied, so `seen` does not depend on pointers into the map.
    seen.push_back({text, *loc});
    // Done after the group itself is recorded, which puts it ahead of its contents. `top` may
    // dangle from here on.
    if (t.is_group()) stack.push_back({&t.as_group().stream(), 0});
  }
  // Has to stop the test on a mismatch, because the loop below indexes `expected` by the size of
  // `seen`.
  ASSERT_EQ(seen.size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, expected[i].token) << i;
    EXPECT_EQ(seen[i].second.line, expected[i].line) << seen[i].first;
    EXPECT_EQ(seen[i].second.column, expected[i].column) << seen[i].first;
  }

  // Errors count from the first line too; without a map every span is the
  // call site.
  SourceMap other;
  auto bad = lex("a\n \"b", other, 5);
  ASSERT_FALSE(bad);
  // The string opens on the second line of a text whose first line is 5, behind one space.
  EXPECT_EQ(bad.error().line, 6u);
  EXPECT_EQ(bad.error().column, 2u);
  auto plain = lex("a (b)");
  ASSERT_TRUE(plain);
  EXPECT_TRUE((*plain)[0].span().is_call_site());
  EXPECT_TRUE((*plain)[1].span().is_call_site());
  // The contents of a group are checked as well as the group, since each tree carries a span of
  // its own.
  EXPECT_TRUE((*plain)[1].as_group().stream()[0].span().is_call_site());
}

// lex_append_offsets against lex with a SourceMap: the same trees, each
// span id 1 + the offset that the map records for the token; appended after
// what the stream held, which a rejected text leaves as it was.
TEST(Lexer, OffsetSpansAreTheMappedOffsets) {
  // Chosen to cover multi-character operators, every kind of literal, doc comments, nested groups
  // and multi-byte characters. The last text has a BOM and CR LF line ends, which the lexer drops
  // or reads as LF, so an offset count could slip there. It is split after the BOM because the `a`
  // would otherwise extend the hex escape.
  const char* const texts[] = {
      "{}::Decode::decode(decoder)?,",
      "impl<'__de, T> ::wexel::BorrowDecode<'__de> for r#Type<T> where T: 'static {}",
      "x -> y => z :: w ::<u8>() != a <<= b.0.1 1u32 0x1F_u8 1e3f64 1.0 'c' b'x' '\\\\'",
      "r#\"raw \" str\"# br\"b\" c\"c\" \"é\" é /// doc é\n /** block */ //! inner\n#[a]",
      "fn f() { let __field = self.{0}; [(a, (b, [c]))] }",
      ("\xEF\xBB\xBF"
       "a\r\nb /* c\r\n */ \"d\r\ne\""),
  };
  for (const char* text : texts) {
    SourceMap map;
    auto mapped = lex(text, map);
    ASSERT_TRUE(mapped) << text;
    TokenStream appended;
    // Something is in the stream beforehand, so the test would notice if the call replaced the
    // contents instead of appending to them.
    appended.push(Ident("before", Span::call_site()));
    ASSERT_TRUE(lex_append_offsets(text, appended)) << text;
    ASSERT_EQ(appended.size(), mapped->size() + 1) << text;
    EXPECT_TRUE(appended[0].is_ident("before"));
    TokenStream offsets;
    // Leaves out the tree that was there before, so that index i means the same token in `offsets`
    // and in `*mapped`.
    for (size_t i = 1; i < appended.size(); ++i) offsets.push(appended[i]);
    // The debug rendering leaves out spans, so the two can be equal although their span ids come
    // from different schemes. The spans are compared separately below.
    EXPECT_EQ(debug_string(offsets), debug_string(*mapped)) << text;
    EXPECT_EQ(compact(offsets), compact(*mapped)) << text;

    // Both walked in the same order, spans compared tree by tree.
    wexel::Vec<std::pair<const TokenTree*, const TokenTree*>> pending;
    // The pointers lead into `offsets` and `*mapped`, neither of which changes during the walk.
    for (size_t i = 0; i < mapped->size(); ++i) pending.push_back({&offsets[i], &(*mapped)[i]});
    while (!pending.empty()) {
      // The pair is copied, not bound by reference, because the next line removes it from the
      // vector.
      auto [a, b] = pending.back();
      pending.pop_back();
      const SourceLocation* location = map.find(b->span());
      ASSERT_NE(location, nullptr) << text;
      // In `x -> y` the `x` at offset 0 has id 1 and the `-` at offset 2 has id 3.
      EXPECT_EQ(a->span().id, location->offset + 1) << text << " at " << location->offset;
      // Contents are queued pairwise, so every nested token is compared too. The order of the
      // visits does not matter, as each pair is checked on its own.
      if (a->is_group()) {
        for (size_t i = 0; i < a->as_group().stream().size(); ++i) {
          pending.push_back({&a->as_group().stream()[i], &b->as_group().stream()[i]});
        }
      }
    }
  }

  TokenStream kept;
  kept.push(Ident("kept", Span::call_site()));
  // The string that does not end comes after `a`, an opened group and `b`, so the failure happens
  // with tokens already read, none of which may show up in `kept`.
  auto bad = lex_append_offsets("a (b \"c", kept);
  ASSERT_FALSE(bad);
  // The message ends with the position, so this also checks that both entry points report the same
  // place, 1:6.
  EXPECT_EQ(bad.error().message, lex("a (b \"c").error().message);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].is_ident("kept"));
}

}  // namespace
}  // namespace wexel

/*
 * Tests the definition parser at two levels. The first tests call Parse::new_ directly, on lexed
 * text and on token streams shaped like macro output, and inspect the resulting model or the error
 * with its position. The later ones run the expand program's `parse` command on files and compare
 * its printed lines and exit status. Cases that should succeed go through parse_ok, which records
 * a failure and hands back a small valid definition so that the test can go on.
 */
#include "toolkit/src/parse/parse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/cpp/test_files.h"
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
using parse_test::trees_match;

Parse parse_ok(TokenStream input) {
  auto got = Parse::new_(std::move(input));
  if (!got) {
    ADD_FAILURE() << got.error().to_string();
    // A Parse can be made only by parsing, as its constructor is private, so the fallback is
    // itself parsed from text known to be valid. Later checks may then fail on the name `Failed`,
    // after the real error has been recorded.
    return std::move(Parse::new_(lex_ok("struct Failed;")).value());
  }
  return std::move(got).value();
}

// The first definition has every optional part and the second has none, so both outcomes of each
// optional step are covered.
TEST(ParseNew, ReadsAWholeDefinition) {
  Parse p = parse_ok(lex_ok("#[a] pub(crate) struct S<T: Clone> where T: Copy { pub x: T }"));
  EXPECT_TRUE(p.is_struct());
  EXPECT_EQ(p.attributes().size(), 1u);
  EXPECT_EQ(p.attributes()[0].location, AttributeLocation::Container);
  // `pub(crate)` counts as Public; the restriction in parentheses does not show in the value.
  EXPECT_EQ(p.visibility(), Visibility::Public);
  EXPECT_EQ(p.name().to_string(), "S");
  ASSERT_TRUE(p.generics().has_value());
  ASSERT_EQ(p.generics()->params().size(), 1u);
  EXPECT_TRUE(trees_match(p.generics()->params()[0].constraints(), "Clone"));
  ASSERT_TRUE(p.generic_constraints().has_value());
  EXPECT_TRUE(trees_match(p.generic_constraints()->constraints(), "T: Copy"));
  ASSERT_TRUE(p.body().as_struct().fields.has_value());
  EXPECT_TRUE(p.body().as_struct().fields->is_named());
  EXPECT_EQ(p.body().as_struct().fields->len(), 1u);

  Parse e = parse_ok(lex_ok("enum E { A, B(u8) }"));
  EXPECT_TRUE(e.is_enum());
  EXPECT_TRUE(e.attributes().empty());
  EXPECT_EQ(e.visibility(), Visibility::Inherited);
  // Missing generics are an absent Optional, which is distinct from the empty list that `<>`
  // gives.
  EXPECT_FALSE(e.generics().has_value());
  EXPECT_FALSE(e.generic_constraints().has_value());
  EXPECT_EQ(e.body().as_enum().variants.size(), 2u);
}

// One line per definition the compiler accepts: its shape as parsed.
TEST(ParseNew, AcceptsDefinitionsOfEveryShape) {
  struct Case {
    const char* source;
    const char* name;
    const char* where;  // the where-clause, or null when absent
    int fields;         // struct field count (-1: unit struct) or enum variant count
  };
  // The cases cover punctuation that must not end a part too early. The `;` in `[T; N]` is inside
  // a bracket group, and the comma in `foo::<u8, u16>()` belongs to a discriminant, so that enum
  // has four variants, not five. Tuple structs carry their clause after the fields, and a trailing
  // comma in it is kept.
  const Case cases[] = {
      {"struct S(u8);", "S", nullptr, 1},
      {"struct S(u8); trailing tokens are not read", "S", nullptr, 1},
      {"struct S;", "S", nullptr, -1},
      {"struct S {}", "S", nullptr, 0},
      {"enum E {}", "E", nullptr, 0},
      {"#[repr(u8)] enum E { A = 1, }", "E", nullptr, 1},
      {"struct S<T> where T: Copy;", "S", "T: Copy", -1},
      {"struct S<T>(T) where T: Copy;", "S", "T: Copy", 1},
      {"pub struct S<F>(pub F, u8) where F: Fn(u8) -> u8,;", "S", "F: Fn(u8) -> u8,", 2},
      {"struct S<F> where F: Fn(u8) -> u8 { f: F }", "S", "F: Fn(u8) -> u8", 1},
      {"struct S<A, B> where (A, B): Trait { a: A, b: B }", "S", "(A, B): Trait", 2},
      {"enum E<T> where T: Fn() -> (u8, u16) { A(T), B }", "E", "T: Fn() -> (u8, u16)", 2},
      {"struct S<T> where for<'a> &'a T: IntoIterator { t: T }", "S", "for<'a> &'a T: IntoIterator", 1},
      {"struct S<T: ?Sized>(Box<T>);", "S", nullptr, 1},
      {"struct S<T: Clone = u8, const N: usize = { 1 + 1 }>([T; N]);", "S", nullptr, 1},
      {"struct S<'a: 'b + 'c, 'b, 'c, #[cfg(x)] T>(&'a &'b &'c T);", "S", nullptr, 1},
      {"struct S { f: Box<dyn Fn(u8) -> u8 + Send> }", "S", nullptr, 1},
      {"pub(in crate::a) struct S { pub(in crate::a) r#type: u8 }", "S", nullptr, 1},
      {"/// doc\n#[derive(Encode)]\n/** more */ pub struct r#Type {\n    /// field doc\n    a: u8,\n}", "r#Type",
       nullptr, 1},
      {"enum E { /// doc\n A = 1 + 2, B = -CONST, C = foo::<u8, u16>(), D }", "E", nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parse p = parse_ok(lex_ok(c.source));
    EXPECT_EQ(p.name().to_string(), c.name);
    if (c.where == nullptr) {
      EXPECT_FALSE(p.generic_constraints().has_value());
    } else {
      // Fatal when absent, because the next line dereferences the Optional.
      ASSERT_TRUE(p.generic_constraints().has_value());
      EXPECT_TRUE(trees_match(p.generic_constraints()->constraints(), c.where));
    }
    if (p.is_enum()) {
      EXPECT_EQ(static_cast<int>(p.body().as_enum().variants.size()), c.fields);
    } else {
      const wexel::Optional<Fields>& fields = p.body().as_struct().fields;
      // The -1 separates a unit struct, which has no fields value at all, from `struct S {}`,
      // whose fields exist and number 0. The casts to int make that comparison possible.
      EXPECT_EQ(fields ? static_cast<int>(fields->len()) : -1, c.fields);
    }
  }
}

// Each source breaks a different step, and the position shows which token stopped it. In `#[a] pub
// union U { a: u8 }` the attribute and visibility are read first, so the error is at `union`,
// column 10.
TEST(ParseNew, FirstFailureEndsTheParse) {
  struct Case {
    const char* source;
    ErrorKind kind;
    std::string message;
    const char* where;
  };
  // When the body is missing there is no token to point at, and the error falls back to the call
  // site.
  const Case cases[] = {
      {"union U { a: u8 }", ErrorKind::UnknownDataType, "Unknown data type, only enum and struct are supported", "1:1"},
      {"#[a] pub union U { a: u8 }", ErrorKind::UnknownDataType,
       "Unknown data type, only enum and struct are supported", "1:10"},
      {"#(a) struct S;", ErrorKind::InvalidRustSyntax, "Invalid rust syntax, expected [] bracket, got Parenthesis",
       "1:2"},
      {"struct S<1> {}", ErrorKind::InvalidRustSyntax,
       "Invalid rust syntax, expected ', > or an ident, got Some(" + debug_string(lex_ok("1")[0]) + ")", "1:10"},
      {"struct S { a u8 }", ErrorKind::InvalidRustSyntax,
       "Invalid rust syntax, expected :, got Some(" + debug_string(lex_ok("u8")[0]) + ")", "1:14"},
      {"struct S", ErrorKind::InvalidRustSyntax, "Invalid rust syntax, expected group or punct, got None", "call site"},
      {"enum E", ErrorKind::InvalidRustSyntax, "Invalid rust syntax, expected group or ;, got None", "call site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Located src(c.source);
    auto got = Parse::new_(src.tokens);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), c.kind);
    EXPECT_EQ(got.error().to_string(), c.message);
    EXPECT_EQ(src.where(got.error().span()), c.where);
  }
}

// Definitions written by `macro_rules!` macros, in the token shapes the
// compiler hands to a derive: `ty`, `path`, `expr`, `lifetime`, `meta` and
// `vis` fragments each arrive in an invisible group (an empty `vis` as an
// empty one); `ident` fragments arrive bare.
TEST(ParseNew, MacroGeneratedDefinitionsParseLikeHandWrittenOnes) {
  {
    // ($(#[$m:meta])* $vis:vis struct $name:ident <$l:lifetime, $t:ident: $b:path>
    //  where $wt:ty: $wb:path { $fvis:vis $f:ident: $ft:ty })
    TokenStream input =
        build({"#", group_of(Delimiter::Bracket, {none_group("doc = \"x\"")}), none_group("pub"), "struct A <",
               none_group("'a"), ", T :", none_group("Clone"), "> where", none_group("T"), ":", none_group("Copy"),
               group_of(Delimiter::Brace, {none_group("pub"), "x :", none_group("&'a T")})});
    Parse p = parse_ok(input);
    EXPECT_EQ(p.name().to_string(), "A");
    // The `pub` is wrapped in an invisible group, which the visibility step has to look into.
    EXPECT_EQ(p.visibility(), Visibility::Public);
    ASSERT_EQ(p.attributes().size(), 1u);
    EXPECT_TRUE(tokens_match(p.attributes()[0].tokens.stream(), "doc = \"x\""));
    ASSERT_TRUE(p.generics().has_value());
    EXPECT_EQ(to_source(p.generics()->type_generics()), to_source(lex_ok("<'a, T>")));
    ASSERT_TRUE(p.generic_constraints().has_value());
    // The wrapped `T`, the colon and the wrapped `Copy` are one tree each.
    EXPECT_EQ(p.generic_constraints()->constraints().size(), 3u);
    const Fields& fields = *p.body().as_struct().fields;
    ASSERT_EQ(fields.len(), 1u);
    EXPECT_EQ(fields.field(0).visibility, Visibility::Public);
    // The type `&'a T` stays a single invisible group; written out by hand it would be four trees.
    EXPECT_EQ(fields.field(0).type_tokens.size(), 1u);
  }
  {
    // ($vis:vis $name:ident $v:ident = $e:expr, $w:ident($t:ty)) with an
    // empty vis.
    TokenStream input = build({none_group(""), "enum E1",
                               group_of(Delimiter::Brace, {"A =", none_group("1 + 2"), ", B",
                                                           group_of(Delimiter::Parenthesis, {none_group("u8")})})});
    Parse p = parse_ok(input);
    // An empty `vis` fragment still leaves a group in the stream. It has to be consumed as
    // inherited visibility, or the next step would meet it instead of `enum`.
    EXPECT_EQ(p.visibility(), Visibility::Inherited);
    const EnumBody& body = p.body().as_enum();
    ASSERT_EQ(body.variants.size(), 2u);
    EXPECT_TRUE(body.variants[0].discriminant.has_value());
    EXPECT_EQ(body.variants[1].fields->len(), 1u);
  }
  {
    // struct $name<$l, X = $t>(&$l X); and a tuple struct with a trailing
    // where-clause over a lifetime fragment.
    TokenStream input =
        build({"struct G <", none_group("'a"), ", X =", none_group("u8"), ">",
               group_of(Delimiter::Parenthesis, {"&", none_group("'a"), "X"}), "where X :", none_group("'a"), ";"});
    Parse p = parse_ok(input);
    ASSERT_EQ(p.generics()->params().size(), 2u);
    EXPECT_TRUE(p.generics()->params()[0].is_lifetime());
    EXPECT_EQ(p.generics()->params()[1].default_value().size(), 1u);
    // The default `u8` is dropped in impl position, and the wrapped lifetime is rendered like a
    // plain one.
    EXPECT_EQ(to_source(p.generics()->impl_generics_with_additional({}, {})), to_source(lex_ok("<'a, X>")));
    ASSERT_TRUE(p.generic_constraints().has_value());
    // The clause comes after the fields, so it is found only by the second attempt. Its three
    // trees are `X`, the colon and the group around `'a`; the final `;` is not part of it.
    EXPECT_EQ(p.generic_constraints()->constraints().size(), 3u);
  }
}

// The command-line front end over a fixture file.
struct RunResult {
  std::string out;
  int exit_code;
};

// Runs the program at WEXEL_EXPAND_PATH as a process of its own, so the tests see only its output
// and exit status.
RunResult run_expand(const std::vector<std::string>& args) {
  testing_support::ProgramRun run = testing_support::run_program(WEXEL_EXPAND_PATH, args);
  return RunResult{run.out, run.status};
}

// A definition that fails does not stop the command: `Tuple` comes after both errors and is still
// reported. One failure is enough to make the exit code 1.
TEST(ParseCommand, ReportsEveryTopLevelDefinition) {
  const std::string fixture = std::string(WEXEL_SOURCE_DIR) + "/toolkit/src/parse/testdata/fail_mixed_items.rs";
  RunResult r = run_expand({"parse", fixture});
  // The positions 45:1 and 51:7 are lines and columns of the fixture, so adding or removing lines
  // above those definitions means updating them here.
  const std::string expected =
      "ok struct Plain\n"
      "ok enum Shape\n" +
      fixture + ":45:1: error: Unknown data type, only enum and struct are supported\n" + fixture +
      ":51:7: error: Invalid rust syntax, expected :, got Some(" + debug_string(lex_ok("u8")[0]) + ")\n" +
      "ok struct Tuple\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.exit_code, 1);
}

// Every definition in this fixture compiles (checked with rustc when it was
// written).
TEST(ParseCommand, AcceptsWhatTheCompilerAccepts) {
  const std::string fixture = std::string(WEXEL_SOURCE_DIR) + "/toolkit/src/parse/testdata/accepted_definitions.rs";
  RunResult r = run_expand({"parse", fixture});
  // One line per definition, in fixture order. A definition added to the fixture needs its line at
  // the same place in this text.
  EXPECT_EQ(r.out,
            "ok struct Unit\nok struct UnitWhere\nok struct Empty\nok struct EmptyTuple\nok struct Tuple\n"
            "ok struct TupleTrailingComma\nok struct TupleTypes\nok struct Documented\nok struct Bounds\n"
            "ok struct Defaults\nok struct WhereParens\nok struct TupleWhereParens\nok struct Fields\n"
            "ok struct ConstArgs\nok enum EmptyEnum\nok enum Simple\nok enum TrailingComma\nok enum Shapes\n"
            "ok enum Discriminants\n");
  EXPECT_EQ(r.exit_code, 0);
}

// Three runs: a good file alone, a file that cannot be lexed followed by the good one, and a file
// that does not exist.
TEST(ParseCommand, ExitsZeroWhenEverythingParsesAndReportsLexErrors) {
  testing_support::ScratchDir scratch;
  const std::string good = scratch.file("good.rs");
  const std::string bad = scratch.file("bad.rs");
  // The string opened in the second struct is never closed, so lexing fails for the file as a
  // whole and even its valid first struct goes unreported.
  const std::string bad_text = "struct S { a: u8 }\nstruct T { b: \"open }\n";
  // Starts with a UTF-8 byte order mark and a `#!` line and uses CR LF line ends, none of which
  // may disturb the two definitions that follow.
  scratch.write("good.rs",
                "\xEF\xBB\xBF#!/usr/bin/env run\r\n"
                "struct S<T>(T) where T: Copy;\r\n/// CR LF line ends\r\nenum E { A = 1 << 2, B }\r\n");
  scratch.write("bad.rs", bad_text);

  RunResult ok = run_expand({"parse", good});
  EXPECT_EQ(ok.out, "ok struct S\nok enum E\n");
  EXPECT_EQ(ok.exit_code, 0);

  // Lexes the same text in this process to obtain the expected line, column and message, so the
  // test does not repeat the lexer's wording.
  SourceMap map;
  auto lexed = lex(bad_text, map);
  ASSERT_FALSE(lexed.has_value());
  RunResult failed = run_expand({"parse", bad, good});
  // The `struct S` reported here comes from the good file, which is still processed after the bad
  // one fails.
  EXPECT_EQ(failed.out, bad + ":" + std::to_string(lexed.error().line) + ":" + std::to_string(lexed.error().column) +
                            ": error: " + lexed.error().message + "\nok struct S\nok enum E\n");
  EXPECT_EQ(failed.exit_code, 1);

  // The path is made but nothing is written to it, so the command has no file to read: it prints
  // no result lines and exits with 1.
  RunResult missing = run_expand({"parse", scratch.file("missing.rs")});
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.exit_code, 1);
}

}  // namespace
}  // namespace wexel

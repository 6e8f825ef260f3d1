// Runs `wexel-expand expand` as a process on small sources and crates
// written for each test: which items get which derives and under which
// header, how module files are found, what is reported and the exit status.
// The generated code itself is checked by the golden tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "base/vec.h"

#include "tests/cpp/test_files.h"
#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"
#include "tokens/walk.h"

namespace wexel {
namespace {

using testing_support::ScratchDir;

// What one run of the tool left behind. The status starts at -1, which no test here expects, so a
// result that was never filled in cannot pass for a finished run.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `wexel-expand expand ARGUMENTS` (words split at spaces) in `dir`,
// with nothing on its standard input.
ToolRun run_expand(const std::string& dir, const std::string& arguments) {
  std::vector<std::string> argv = testing_support::words_of(arguments);
  // The subcommand goes in front of the caller's words, so a test passes only what follows
  // `expand`. Since the words are split at spaces, a path or value with a space in it cannot be
  // passed this way.
  argv.insert(argv.begin(), "expand");
  testing_support::ProgramRun done = testing_support::run_program(WEXEL_EXPAND_PATH, argv, dir);
  ToolRun run;
  run.status = done.status;
  run.out = std::move(done.out);
  run.err = std::move(done.err);
  return run;
}

// The `// PATH: Trait` lines of an output.
wexel::Vec<std::string> headers(const std::string& out) {
  wexel::Vec<std::string> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    // A last line without a newline ends at the end of the text. The step below then puts `pos`
    // one past the size, which ends the loop.
    if (end == std::string::npos) end = out.size();
    // The marker counts only at the very start of a line, so an indented comment is not a header.
    // For `// A: Encode` at position 0, `end` is 12 and the 9 characters from position 3 are kept:
    // `A: Encode`. The marker holds no newline, so a match means `end` is at least `pos + 3` and
    // the length cannot wrap around.
    if (out.compare(pos, 3, "// ") == 0) lines.push_back(out.substr(pos + 3, end - pos - 3));
    pos = end + 1;
  }
  return lines;
}

// One run of the tool over a small source tree, with all that it must print and return. The paths
// in `arguments` and in the expected messages are relative to the scratch directory, so the
// expectations do not depend on where that directory lies.
struct Case {
  const char* what;
  // Files of the scratch directory, by path relative to it.
  std::map<std::string, std::string> files;
  const char* arguments;
  // In these tests 0 also covers runs that only warn, and 1 means that an error was reported, even
  // when other items were still expanded.
  int status;
  // Compared as a whole, so the order of the headers matters as well as their text.
  wexel::Vec<std::string> headers;
  // Standard error, exactly.
  std::string err;
};

void run_cases(const wexel::Vec<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, as the cases reuse names such as `a.rs` and `src/lib.rs` and some
    // depend on a file being absent.
    ScratchDir scratch;
    // A fatal check returns from this function only: the remaining cases are skipped, but the
    // calling test carries on after the call.
    ASSERT_FALSE(scratch.path().empty());
    for (const auto& [path, text] : c.files) scratch.write(path, text);
    ToolRun run = run_expand(scratch.path(), c.arguments);
    // These three checks are not fatal, so a failing case shows its status, headers and messages
    // together and the later cases still run.
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(headers(run.out), c.headers);
    EXPECT_EQ(run.err, c.err);
  }
}

// The message without its position. Each expectation puts `FILE:LINE:COLUMN: error: ` in front and
// a newline behind.
const std::string kUnion = "Unknown data type, only enum and struct are supported";

// Without `--crate`, header paths start at the file itself, so they carry no `crate::` prefix. An
// item gets one header per derive of ours, in the order written: `derive(Decode)` followed by
// `derive(Debug, wexel::Encode)` gives `A: Decode` and `A: Encode`, and `Debug` leaves nothing.
TEST(ExpandCli, EachItemGetsTheDerivesItNames) {
  run_cases({
      {"attributes in order, lists from the left, any path",
       {{"a.rs",
         "#[derive(Decode)]\n#[derive(Debug, wexel::Encode)]\nstruct A;\n"
         "#[derive(::wexel::BorrowDecode)] struct B<'a>(&'a str);\n"}},
       "a.rs",
       0,
       {"A: Decode", "A: Encode", "B: BorrowDecode"},
       ""},
      {"derives of others, a hand-written impl and no derive at all are not expanded",
       {{"a.rs",
         "#[derive(Clone, serde::Serialize)] struct Geo;\nstruct Limits;\n"
         "impl<C> wexel::Decode<C> for Limits { }\nenum Bare { X }\n"}},
       "a.rs",
       0,
       {},
       ""},
      {"lists inside cfg_attr count, however nested",
       {{"a.rs", "#[cfg_attr(feature = \"x\", derive(Clone), cfg_attr(all(), derive(Encode)))] struct C;\n"}},
       "a.rs",
       0,
       {"C: Encode"},
       ""},
      {"items of inline modules, where the module is declared",
       {{"a.rs",
         "#[derive(Encode)] struct First;\nmod inner {\n  #[derive(Decode)] pub enum E { X }\n"
         "  pub(crate) mod deeper { #[derive(Encode)] struct F; }\n}\n#[derive(Encode)] struct Last;\n"}},
       "a.rs",
       0,
       {"First: Encode", "inner::E: Decode", "inner::deeper::F: Encode", "Last: Encode"},
       ""},
      {"--derive runs on every struct and enum, whatever it derives",
       {{"a.rs", "#[derive(Clone)] struct A;\n#[derive(Decode)] enum B { X }\n"}},
       "--derive Encode a.rs",
       0,
       {"A: Encode", "B: Encode"},
       ""},
      {"a plain file does not load the files of its modules",
       {{"a.rs", "mod m;\n#[derive(Encode)] struct A;\n"}, {"m.rs", "#[derive(Encode)] struct M;\n"}},
       "a.rs",
       0,
       {"A: Encode"},
       ""},
  });
}

TEST(ExpandCli, UnionsGetTheDerivesError) {
  run_cases({
      {"a union naming one of our derives",
       {{"a.rs", "#[derive(Clone, Encode)]\npub union U { a: u8 }\n#[derive(Encode)] struct S;\n"}},
       "a.rs",
       1,
       {"S: Encode"},
       "a.rs:2:5: error: " + kUnion + "\n"},
      {"a union under --derive",
       {{"a.rs", "union U { a: u8 }\n"}},
       "--derive Decode a.rs",
       1,
       {},
       "a.rs:1:1: error: " + kUnion + "\n"},
      {"a union naming none of ours", {{"a.rs", "#[derive(Clone, Copy)] union U { a: u8 }\n"}}, "a.rs", 0, {}, ""},
  });
}

TEST(ExpandCli, MacroInvocationsAtItemPositionAreReportedOncePerFile) {
  const std::string warning =
      "!` and any other macro invoked at item position in this file are not expanded: the types they make are "
      "not shown\n";
  run_cases({
      {"the first invocation of a file is named",
       {{"a.rs",
         "macro_rules! m { () => {} }\n#[derive(Encode)] struct A;\nm!();\nmod inner { other::make! { X } }\n"}},
       "a.rs",
       0,
       {"A: Encode"},
       "a.rs:3:1: warning: `m" + warning},
      {"a macro definition alone is no invocation",
       {{"a.rs", "macro_rules! m { () => { #[derive(Encode)] struct A; } }\n"}},
       "a.rs",
       0,
       {},
       ""},
      {"one warning per module file",
       {{"src/lib.rs", "mod a;\nmake!(X);\nmake!(Y);\n"}, {"src/a.rs", "#[allow(unused)] other! {}\n"}},
       "--crate src/lib.rs",
       0,
       {},
       "src/a.rs:1:18: warning: `other" + warning + "src/lib.rs:2:1: warning: `make" + warning},
  });
}

// Headers follow the declarations: the items of a module file come where its `mod` line stands.
// `src/a.rs` declares `c` before `A`, so `crate::a::c::C` precedes `crate::a::A`, and `Root`,
// written after both modules, comes last.
TEST(ExpandCli, CrateModuleFilesAreFoundAsTheCompilerFindsThem) {
  // In the `#[path]` case, `x` is declared outside an inline module and resolves beside
  // `src/a.rs`, to `src/x.rs`. `y` stands inside `mod i` and resolves to `src/a/i/y.rs`. As `x.rs`
  // counts as a mod.rs file, its `sibling` is sought in `src/`, not `src/x/`. In the failing cases
  // a bad module is reported at its declaration, past any attributes but at its `pub`, and items
  // elsewhere are still expanded.
  run_cases({
      {"name.rs, name/mod.rs, and submodules of a non-mod.rs file in its own directory",
       {{"src/main.rs", "mod a;\nmod b;\n#[derive(Encode)] struct Root;\n"},
        {"src/a.rs", "pub mod c;\n#[derive(Encode)] pub struct A;\n"},
        {"src/a/c.rs", "#[derive(Encode)] pub struct C;\n"},
        {"src/b/mod.rs", "mod d;\n#[derive(Encode)] struct B;\n"},
        {"src/b/d.rs", "#[derive(Encode)] struct D;\n"}},
       "--crate src/main.rs",
       0,
       {"crate::a::c::C: Encode", "crate::a::A: Encode", "crate::b::d::D: Encode", "crate::b::B: Encode",
        "crate::Root: Encode"},
       ""},
      {"#[path] from a non-mod.rs file, outside and inside an inline module; a #[path] file counts as mod.rs",
       {{"src/lib.rs", "mod a;\n"},
        {"src/a.rs", "#[path = \"x.rs\"] mod x;\nmod i { #[path = \"y.rs\"] mod y; mod z; }\n"},
        {"src/x.rs", "mod sibling;\n#[derive(Encode)] struct X;\n"},
        {"src/sibling.rs", "#[derive(Encode)] struct S;\n"},
        {"src/a/i/y.rs", "#[derive(Encode)] struct Y;\n"},
        {"src/a/i/z.rs", "#[derive(Encode)] struct Z;\n"}},
       "--crate src/lib.rs",
       0,
       {"crate::a::x::sibling::S: Encode", "crate::a::x::X: Encode", "crate::a::i::y::Y: Encode",
        "crate::a::i::z::Z: Encode"},
       ""},
      {"#[path] on an inline module names the directory of its submodules; raw string values",
       {{"src/lib.rs", "#[path = r\"dir\"] mod i { mod j; }\n"}, {"src/dir/j.rs", "#[derive(Encode)] struct J;\n"}},
       "--crate src/lib.rs",
       0,
       {"crate::i::j::J: Encode"},
       ""},
      {"a module named by a raw identifier has files without the r#",
       {{"src/lib.rs", "mod r#type;\nmod r#match { mod inner; }\n"},
        {"src/type.rs", "#[derive(Encode)] struct T;\n"},
        {"src/match/inner.rs", "#[derive(Encode)] struct M;\n"}},
       "--crate src/lib.rs",
       0,
       {"crate::r#type::T: Encode", "crate::r#match::inner::M: Encode"},
       ""},
      {"a missing file is an error at its declaration, unless a #[cfg] may leave it out",
       {{"src/lib.rs", "#[cfg(feature = \"x\")] mod optional;\n\n  pub mod gone;\n#[derive(Encode)] struct A;\n"}},
       "--crate src/lib.rs",
       1,
       {"crate::A: Encode"},
       "src/lib.rs:3:3: error: file not found for module `gone`: no `src/gone.rs` or `src/gone/mod.rs`\n"},
      {"a missing #[path] file",
       {{"src/lib.rs", "#[path = \"../elsewhere.rs\"] mod e;\n"}},
       "--crate src/lib.rs",
       1,
       {},
       "src/lib.rs:1:29: error: file not found for module `e`: no `src/../elsewhere.rs`\n"},
      {"two candidate files",
       {{"src/lib.rs", "mod two;\n"}, {"src/two.rs", ""}, {"src/two/mod.rs", ""}},
       "--crate src/lib.rs",
       1,
       {},
       "src/lib.rs:1:1: error: file for module `two` found at both `src/two.rs` and `src/two/mod.rs`\n"},
      {"a #[path] without a string",
       {{"src/lib.rs", "#[path(\"x.rs\")] mod x;\n"}, {"src/x.rs", ""}},
       "--crate src/lib.rs",
       1,
       {},
       "src/lib.rs:1:17: error: malformed `path` attribute: expected `#[path = \"file\"]`\n"},
      {"a module that includes its own file",
       {{"src/lib.rs", "mod a;\n"}, {"src/a.rs", "#[derive(Encode)] struct A;\n#[path = \"lib.rs\"] mod again;\n"}},
       "--crate src/lib.rs",
       1,
       {"crate::a::A: Encode"},
       "src/a.rs:2:20: error: circular modules: src/lib.rs -> src/a.rs -> src/lib.rs\n"},
      {"a module file that does not lex; the rest is still expanded",
       {{"src/lib.rs", "mod bad;\n#[derive(Encode)] struct A;\n"}, {"src/bad.rs", "struct B { s: \"open }\n"}},
       "--crate src/lib.rs",
       1,
       {"crate::A: Encode"},
       "src/bad.rs:1:15: error: unterminated double quote string at 1:15\n"},
      {"a crate root that cannot be read",
       {},
       "--crate src/lib.rs",
       1,
       {},
       "src/lib.rs: error: cannot read file: No such file or directory\n"},
  });
}

TEST(ExpandCli, ModulesNestedTooDeeplyAreCutOffWithAnError) {
  // A file with `Top`, then `Deep` inside `levels` nested modules `a`.
  auto nested = [](int levels) {
    std::string text = "#[derive(Encode)] struct Top;\n";
    // Each opening is 8 characters long, the space at its end included. The expected column of the
    // error rests on this length.
    for (int i = 0; i < levels; ++i) text += "mod a { ";
    text += "#[derive(Encode)] struct Deep; " + std::string(levels, '}') + "\n";
    return text;
  };
  std::string path;
  // One segment per level, for the header of the `Deep` that lies inside 999 modules.
  for (int i = 0; i < 999; ++i) path += "a::";
  // The two cases stand on either side of the limit. With 1001 levels the module at level 1000 is
  // skipped with all it holds, so there is one error and no `Deep`. `After` shows that the walk
  // goes on behind the skipped module.
  run_cases({{"999 levels are walked", {{"a.rs", nested(999)}}, "a.rs", 0, {"Top: Encode", path + "Deep: Encode"}, ""},
             // The 1000th module starts at column 8 * 999 + 1 of line 2.
             {"the 1000th level is not",
              {{"a.rs", nested(1001) + "mod b { #[derive(Encode)] struct After; }\n"}},
              "a.rs",
              1,
              {"Top: Encode", "b::After: Encode"},
              "a.rs:2:7993: error: module `a` is nested more than 1000 levels deep; its items are not shown\n"}});
}

TEST(ExpandCli, ItemSelectsAnItemOrAModule) {
  // This test reads a crate kept in the source tree instead of writing one. The expected messages
  // name lines in its files, such as 65 in `src/lib.rs` and 12 in `src/net/wire.rs`, so an edit
  // that moves those lines has to be matched here.
  const std::string crate = std::string(WEXEL_SOURCE_DIR) + "/tests/expand_crate";
  // Expected in every case, even when the selected items lie in other files: `--item` narrows what
  // is shown, not what is warned about.
  const std::string warning =
      "src/lib.rs:65:1: warning: `id_type!` and any other macro invoked at item position in this file are not "
      "expanded: the types they make are not shown\n";
  struct ItemCase {
    const char* arguments;
    int status;
    wexel::Vec<std::string> headers;
    std::string err;
  };
  // The leading `crate::` may be left out, a module selects the items of its submodules too, and
  // several `--item` options add up. Names match whole: `crate::net::Mess` does not find
  // `Message`, and a path that finds nothing gives status 1, not the 2 of a usage error.
  const ItemCase cases[] = {
      {"--item crate::net::Message", 0, {"crate::net::Message: Encode", "crate::net::Message: Decode"}, warning},
      {"--item net::frames",
       0,
       {"crate::net::frames::checksum::Checksum: Encode", "crate::net::frames::checksum::Checksum: Decode",
        "crate::net::frames::Frame: Encode", "crate::net::frames::Frame: Decode"},
       warning},
      {"--item crate::disk::Block --item crate::Session",
       0,
       {"crate::disk::Block: Decode", "crate::Session: Encode"},
       warning},
      {"--item crate::net::wire::Bits", 1, {}, "src/net/wire.rs:12:5: error: " + kUnion + "\n" + warning},
      {"--item crate::net::Mess", 1, {}, warning + "wexel-expand: no struct, enum or union at `crate::net::Mess`\n"},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    // `--crate` is added here, so the cases hold only the selection.
    ToolRun run = run_expand(crate, std::string(c.arguments) + " --crate src/lib.rs");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(headers(run.out), c.headers);
    EXPECT_EQ(run.err, c.err);
  }
}

// The identifiers and literals of a stream, groups flattened.
wexel::Vec<std::string> words(const TokenStream& stream) {
  wexel::Vec<std::string> out;
  // Punctuation and group delimiters are passed over, which is what lets output with added
  // trailing commas compare equal to the plain output.
  walk_trees(stream, [&](const TokenTree& tree, size_t) {
    if (tree.is_ident()) out.push_back(tree.as_ident().to_string());
    if (tree.is_literal()) out.push_back(tree.as_literal().to_string());
  });
  return out;
}

TEST(ExpandCli, PrettyFormatsWithRustfmtOrSaysWhyNot) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  scratch.write("a.rs", "mod m { #[derive(Encode, Decode)] pub struct P { pub a: u8, pub b: (u16, String) } }\n");
  // The unformatted output is the reference for both `--pretty` runs below, so a failure here ends
  // the test.
  ToolRun plain = run_expand(scratch.path(), "a.rs");
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto plain_tokens = lex(plain.out);
  ASSERT_TRUE(plain_tokens.has_value());

  ToolRun without;
  {
    // The tool inherits this PATH and finds no rustfmt on it. The block ends the override before
    // the lookup and the second `--pretty` run below, which need the real PATH; `without` is
    // declared outside so that its result outlives the block.
    testing_support::ScopedEnv no_path("PATH", "/nonexistent");
    without = run_expand(scratch.path(), "--pretty a.rs");
  }
  // A missing formatter is not a failure: the status stays 0, a note goes to standard error and
  // the output equals the plain one byte for byte.
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(without.err, "wexel-expand: rustfmt is not on PATH; printing unformatted output\n");
  EXPECT_EQ(without.out, plain.out);

  // Skipping comes only after the checks above, so the fallback is tested on machines without
  // rustfmt too.
  if (!platform::find_program("rustfmt")) GTEST_SKIP() << "rustfmt is not installed";
  ToolRun pretty = run_expand(scratch.path(), "--pretty a.rs");
  EXPECT_EQ(pretty.status, 0);
  EXPECT_EQ(pretty.err, "");
  // The headers must still start their lines after formatting, or `headers` would not find them.
  EXPECT_EQ(headers(pretty.out), (wexel::Vec<std::string>{"m::P: Encode", "m::P: Decode"}));
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  // Comparing words alone would also pass for output left unformatted. The clear growth in lines
  // shows that formatting took place.
  EXPECT_GT(lines(pretty.out), lines(plain.out) + 10) << pretty.out;
  // rustfmt changes the layout and adds trailing commas, nothing else.
  auto pretty_tokens = lex(pretty.out);
  ASSERT_TRUE(pretty_tokens.has_value());
  EXPECT_EQ(words(*pretty_tokens), words(*plain_tokens));
}

// Status 2 sets a wrong command line apart from the 1 of errors in the sources. No file is written
// to the scratch directory, so the arguments alone must lead to this status.
TEST(ExpandCli, UsageErrorsExitWithTwo) {
  const char* const cases[] = {
      "",                             // neither files nor --crate
      "--crate src/lib.rs src/a.rs",  // both
      "--crate a.rs --crate b.rs",    // two crates
      "--derive Serialize a.rs",      // not one of ours
      "a.rs --item",                  // no value
      "--verbose a.rs",               // unknown option
  };
  for (const char* arguments : cases) {
    SCOPED_TRACE(arguments);
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    ToolRun run = run_expand(scratch.path(), arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Only the start of the usage text is looked for, which leaves room for other text around it.
    EXPECT_NE(run.err.find("usage: wexel-expand expand"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace wexel

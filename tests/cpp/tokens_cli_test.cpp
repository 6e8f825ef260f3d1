// Runs `wexel-expand tokens` as a process: the exact event lines on standard
// output, and the error line and exit code for rejected input. The expected
// events of the fixture are what the compiler's own lexer gives for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/cpp/test_files.h"

namespace wexel {
namespace {

using testing_support::ScratchDir;

// What one run of the tool left behind. `exit_code` stays -1 when the process could not be
// started, because `run_program` then returns its default status, so a test expecting 0 or 1 fails
// instead of passing on empty output.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the tool on `argument` (a path, or "-" with `input` as standard input).
ToolRun run_tokens(const ScratchDir&, const std::string& argument, const std::string& input = "") {
  // The empty directory makes `run_program` pass a null one, so the tool runs in the current
  // directory; the tests therefore name their files by the full path from `scratch.file`.
  testing_support::ProgramRun done = testing_support::run_program(WEXEL_EXPAND_PATH, {"tokens", argument}, "", input);
  ToolRun run;
  run.exit_code = done.status;
  run.out = std::move(done.out);
  run.err = std::move(done.err);
  return run;
}

// The fixture packs the rewritten and easily confused forms into one item: the doc comment comes
// out as `#`, a bracket group and `doc = " Doc."`, a lifetime as a joint `'` and an ident, and
// literals keep their spelling, suffix and escapes included.
TEST(TokensCli, PrintsOneLinePerEvent) {
  ScratchDir scratch;
  const std::string path = scratch.file("fixture.rs");
  scratch.write("fixture.rs",
                "/// Doc.\n"
                "pub struct r#Foo<'a> { x: &'a [u8; 0x_ff_u8], y: (1.0e-3f32, b\"\\x00\", c\"hi\") }\n");
  ToolRun run = run_tokens(scratch, path);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "punct # alone\n"
            "open bracket\n"
            "ident doc\n"
            "punct = alone\n"
            "literal \" Doc.\"\n"
            "close bracket\n"
            "ident pub\n"
            "ident struct\n"
            "ident r#Foo\n"
            "punct < alone\n"
            "punct ' joint\n"
            "ident a\n"
            "punct > alone\n"
            "open brace\n"
            "ident x\n"
            "punct : alone\n"
            "punct & alone\n"
            "punct ' joint\n"
            "ident a\n"
            "open bracket\n"
            "ident u8\n"
            "punct ; alone\n"
            "literal 0x_ff_u8\n"
            "close bracket\n"
            "punct , alone\n"
            "ident y\n"
            "punct : alone\n"
            "open paren\n"
            "literal 1.0e-3f32\n"
            "punct , alone\n"
            "literal b\"\\x00\"\n"
            "punct , alone\n"
            "literal c\"hi\"\n"
            "close paren\n"
            "close brace\n");
}

TEST(TokensCli, ReadsStandardInputForDash) {
  ScratchDir scratch;
  ToolRun run = run_tokens(scratch, "-", "x::y\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The first colon is joint because another punct follows it directly; the second is alone
  // because an ident does.
  EXPECT_EQ(run.out, "ident x\npunct : joint\npunct : alone\nident y\n");
}

TEST(TokensCli, NestedGroupsOpenAndCloseInOrder) {
  // 999 levels of ( [ { nesting, printed without recursion.
  std::string text, expected_open, expected_close;
  for (int i = 0; i < 333; ++i) {
    text += "([{";
    expected_open += "open paren\nopen bracket\nopen brace\n";
    // Closers go in front, since the innermost group closes first: each round adds brace, bracket,
    // paren, the mirror of its openers.
    expected_close = "close brace\nclose bracket\nclose paren\n" + expected_close;
  }
  for (int i = 0; i < 333; ++i) text += "}])";
  ScratchDir scratch;
  ToolRun run = run_tokens(scratch, "-", text);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Compared inside `EXPECT_TRUE` so that a failure prints 200 characters rather than both texts
  // of about 24,000.
  EXPECT_TRUE(run.out == expected_open + expected_close) << run.out.substr(0, 200);
}

TEST(TokensCli, LexErrorGivesFileLineColumnAndExitOne) {
  ScratchDir scratch;
  const std::string path = scratch.file("unclosed.rs");
  scratch.write("unclosed.rs", "fn f() {\n    let s = \"open;\n}\n");
  ToolRun run = run_tokens(scratch, path);
  EXPECT_EQ(run.exit_code, 1);
  // The tokens before the bad string are valid, yet none may be printed: an error leaves standard
  // output empty.
  EXPECT_EQ(run.out, "");
  // The unterminated string starts on line 2, column 13.
  EXPECT_EQ(run.err.rfind(path + ":2:13: error: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

TEST(TokensCli, InvalidUtf8IsRejectedWithItsPosition) {
  ScratchDir scratch;
  // C0 80 is an overlong encoding, which UTF-8 forbids. It follows `ab` on the second line, hence
  // 2:3, and `-` stands in for the file name.
  ToolRun run = run_tokens(scratch, "-", "ok\nab\xC0\x80");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "-:2:3: error: file is not valid UTF-8\n");
}

TEST(TokensCli, UnreadableFileIsAnError) {
  ScratchDir scratch;
  const std::string missing = scratch.file("no_such_file.rs");
  ToolRun run = run_tokens(scratch, missing);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, missing + ": error: cannot read file: No such file or directory\n");

  // A directory exists, so it must fail for a different reason than the missing file.
  ToolRun dir = run_tokens(scratch, scratch.path());
  EXPECT_EQ(dir.exit_code, 1);
  EXPECT_NE(dir.err.find("error: cannot read file: Is a directory"), std::string::npos) << dir.err;
}

}  // namespace
}  // namespace wexel

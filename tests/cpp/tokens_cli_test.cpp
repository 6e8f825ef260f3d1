// Runs `wexel-expand tokens` as a process: the exact event lines on standard
// output, and the error line and exit code for rejected input. The expected
// events of the fixture are what the compiler's own lexer gives for it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// ctest runs each test as its own process, in parallel: every file a test
// writes carries the process id so that runs never share one.
std::string temp_path(const char* name) {
  return ::testing::TempDir() + name + "." + std::to_string(getpid());
}

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string read_file(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
  }
  return text;
}

void write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
  std::fclose(f);
}

// Runs the tool on `argument` (a path, or "-" with `input` as standard input).
ToolRun run_tokens(const std::string& argument, const std::string& input = "") {
  const std::string in = temp_path("tokens_cli_stdin");
  const std::string out = temp_path("tokens_cli_stdout");
  const std::string err = temp_path("tokens_cli_stderr");
  write_file(in, input);
  const std::string command = std::string("'") + WEXEL_EXPAND_PATH + "' tokens '" + argument + "' <'" + in + "' >'" +
                              out + "' 2>'" + err + "'";
  int status = std::system(command.c_str());
  ToolRun run;
  if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = read_file(out);
  run.err = read_file(err);
  return run;
}

TEST(TokensCli, PrintsOneLinePerEvent) {
  const std::string path = temp_path("tokens_cli_fixture.rs");
  write_file(path,
             "/// Doc.\n"
             "pub struct r#Foo<'a> { x: &'a [u8; 0x_ff_u8], y: (1.0e-3f32, b\"\\x00\", c\"hi\") }\n");
  ToolRun run = run_tokens(path);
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
  ToolRun run = run_tokens("-", "x::y\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "ident x\npunct : joint\npunct : alone\nident y\n");
}

TEST(TokensCli, NestedGroupsOpenAndCloseInOrder) {
  // 999 levels of ( [ { nesting, printed without recursion.
  std::string text, expected_open, expected_close;
  for (int i = 0; i < 333; ++i) {
    text += "([{";
    expected_open += "open paren\nopen bracket\nopen brace\n";
    expected_close = "close brace\nclose bracket\nclose paren\n" + expected_close;
  }
  for (int i = 0; i < 333; ++i) text += "}])";
  ToolRun run = run_tokens("-", text);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.out == expected_open + expected_close) << run.out.substr(0, 200);
}

TEST(TokensCli, LexErrorGivesFileLineColumnAndExitOne) {
  const std::string path = temp_path("tokens_cli_unclosed.rs");
  write_file(path, "fn f() {\n    let s = \"open;\n}\n");
  ToolRun run = run_tokens(path);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  // The unterminated string starts on line 2, column 13.
  EXPECT_EQ(run.err.rfind(path + ":2:13: error: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

TEST(TokensCli, InvalidUtf8IsRejectedWithItsPosition) {
  ToolRun run = run_tokens("-", "ok\nab\xC0\x80");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "-:2:3: error: file is not valid UTF-8\n");
}

TEST(TokensCli, UnreadableFileIsAnError) {
  const std::string missing = temp_path("tokens_cli_no_such_file.rs");
  ToolRun run = run_tokens(missing);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, missing + ": error: cannot read file: No such file or directory\n");

  ToolRun dir = run_tokens(::testing::TempDir());
  EXPECT_EQ(dir.exit_code, 1);
  EXPECT_NE(dir.err.find("error: cannot read file: Is a directory"), std::string::npos) << dir.err;
}

}  // namespace

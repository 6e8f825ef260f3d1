/*
 * Checks the platform layer through its public functions alone. The path tests run tables of cases
 * and pass the style explicitly, so both styles are covered on whichever system runs them. The
 * file tests work inside a scratch directory, each step building on the state the previous one
 * left. The process tests start a small child program that echoes its input on standard output and
 * lists its arguments on standard error, so the captured output shows what reached it.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/cpp/test_files.h"

namespace wexel::platform {
namespace {

// The result is a prefix of the path that never cuts into the root. For "/a//b" the root is 1
// byte; the cut moves from 5 back to 4 over "b", then to 2 over both separators, leaving "/a".
TEST(PlatformPaths, ParentOfEachStyle) {
  struct Case {
    PathStyle style;
    const char* path;
    const char* parent;  // null: none
  };
  const PathStyle P = PathStyle::Posix, W = PathStyle::Windows;
  const Case cases[] = {
      // Both styles read '/' alike.
      {P, "/a/b", "/a"},
      {P, "/a/b/", "/a"},
      {P, "/a", "/"},
      {P, "/", nullptr},
      {P, "", nullptr},
      {P, "a", ""},
      {P, "a/b", "a"},
      {P, "/a//b", "/a"},
      {P, "//a", "/"},
      {W, "/a/b", "/a"},
      {W, "/a/b/", "/a"},
      {W, "/a", "/"},
      {W, "/", nullptr},
      {W, "", nullptr},
      {W, "a", ""},
      {W, "a/b", "a"},
      {W, "/a//b", "/a"},
      // A backslash is a separator only on Windows.
      {P, "a\\b", ""},
      {W, "a\\b", "a"},
      {W, "a\\b\\\\", "a"},
      {W, "a/b\\c", "a/b"},
      // Drives and shares are roots.
      {W, "C:\\a\\b", "C:\\a"},
      {W, "C:\\a", "C:\\"},
      {W, "C:/a", "C:/"},
      {W, "C:\\", nullptr},
      {W, "C:", nullptr},
      {W, "C:a", "C:"},
      {P, "C:\\a", ""},
      {P, "C:/a", "C:"},
      {W, "\\\\srv\\share\\a", "\\\\srv\\share\\"},
      {W, "\\\\srv\\share\\", nullptr},
      {W, "\\\\srv\\share", nullptr},
      {W, "\\a", "\\"},
  };
  for (const Case& c : cases) {
    // Stays empty for a null row, so the comparison tells "no parent" from the parent "", the
    // current directory.
    Optional<String> parent;
    if (c.parent) parent = String(c.parent);
    EXPECT_EQ(parent_path(c.path, c.style), parent) << c.path << (c.style == W ? " (Windows)" : " (POSIX)");
  }
}

TEST(PlatformPaths, JoinOfEachStyle) {
  struct Case {
    PathStyle style;
    const char* dir;
    const char* joined;
  };
  const PathStyle P = PathStyle::Posix, W = PathStyle::Windows;
  // In the POSIX row "a\\" the backslash is an ordinary character, so a '/' still follows it.
  const Case cases[] = {
      {P, "", "target"},     {P, "/", "/target"},       {P, "/a", "/a/target"},  {P, "a\\", "a\\/target"},
      {W, "", "target"},     {W, "/", "/target"},       {W, "/a", "/a\\target"}, {W, "C:\\a", "C:\\a\\target"},
      {W, "C:", "C:target"}, {W, "C:\\", "C:\\target"}, {W, "a/", "a/target"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_path(c.dir, "target", c.style), c.joined) << c.dir;
}

TEST(PlatformEnvironment, SetReadAndRemove) {
  const char* name = "WEXEL_PLATFORM_TEST_VARIABLE";
  // Gives a known start even if the variable was inherited, and requires that removing an unset
  // variable succeeds.
  ASSERT_TRUE(set_env_var(name, nullptr));
  EXPECT_EQ(env_var(name), nullopt);
  ASSERT_TRUE(set_env_var(name, "caf\xc3\xa9 \xe2\x82\xac"));
  EXPECT_EQ(env_var(name), Optional<String>("caf\xc3\xa9 \xe2\x82\xac"));
  // An empty value counts as set: reading it gives "", not nothing.
  ASSERT_TRUE(set_env_var(name, ""));
  EXPECT_EQ(env_var(name), Optional<String>(""));
  ASSERT_TRUE(set_env_var(name, nullptr));
  EXPECT_EQ(env_var(name), nullopt);
}

TEST(PlatformFiles, CreateWriteReadRenameRemove) {
  testing_support::ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  // A name outside ASCII: the wide-character calls on Windows.
  const String dir = join_path(join_path(String(scratch.path()), "d\xc3\xa9j\xc3\xa0"), "b");
  // Both of the last two components are missing here, so the creation below has to recurse into
  // the parent first.
  EXPECT_FALSE(exists(dir));
  ASSERT_TRUE(create_dir_all(dir));
  EXPECT_TRUE(is_directory(dir));
  EXPECT_TRUE(create_dir_all(dir));

  const String file = join_path(dir, "f.rs"), other = join_path(dir, "g.rs");
  EXPECT_EQ(read_file_prefix(file, 10), nullopt);
  ASSERT_EQ(write_file(file, "one\ntwo\n"), WriteOutcome::Written);
  EXPECT_TRUE(exists(file));
  EXPECT_FALSE(is_directory(file));
  EXPECT_EQ(read_file_prefix(file, 100), Optional<String>("one\ntwo\n"));
  EXPECT_EQ(read_file_prefix(file, 3), Optional<String>("one"));
  // A file in the way of a directory.
  EXPECT_FALSE(create_dir_all(join_path(file, "x")));

  // The target of the rename already exists with other contents, so this covers replacing, not
  // just moving.
  ASSERT_EQ(write_file(other, "new"), WriteOutcome::Written);
  EXPECT_TRUE(rename_replacing(other, file));
  EXPECT_FALSE(exists(other));
  EXPECT_EQ(read_file_prefix(file, 100), Optional<String>("new"));
  // The source is gone after the first rename. The failed call must leave the target alone, since
  // the removal below still expects to find it.
  EXPECT_FALSE(rename_replacing(other, file));

  EXPECT_EQ(write_file(join_path(dir, "no/such/dir"), "x"), WriteOutcome::CreateFailed);
  EXPECT_TRUE(remove_file(file));
  EXPECT_FALSE(remove_file(file));
  EXPECT_FALSE(exists(file));
}

TEST(PlatformFiles, UniqueNamesDiffer) {
  String first = unique_name_part(), second = unique_name_part();
  EXPECT_NE(first, second);
  EXPECT_NE(first.find('.'), String::npos);
}

TEST(PlatformProcess, ArgumentsInputOutputAndStatus) {
  ASSERT_TRUE(find_program(WEXEL_PROCESS_CHILD_PATH));
  EXPECT_FALSE(find_program("wexel-no-such-program"));
  // Arguments reach the child as they are, whatever the system's quoting.
  const Vec<String> arguments = {WEXEL_PROCESS_CHILD_PATH, "plain", "two words", "",        "a\"quote",
                                 "back\\slash\\",          "\\\"",  "tab\there", "--exit=3"};
  Optional<ProcessOutput> run = run_process(arguments, "line one\nline two\n");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 3);
  EXPECT_EQ(run->out, "line one\nline two\n");
  // The empty argument shows up as the blank line after "two words"; the program's own path is not
  // listed.
  EXPECT_EQ(run->err, "plain\ntwo words\n\na\"quote\nback\\slash\\\n\\\"\ntab\there\n--exit=3\n");

  // Much input and output: the pipes are drained while the child runs.
  String big;
  // 1,000,000 bytes in all. The child echoes while it reads, so a parent that wrote everything
  // before reading could block for good once the pipes fill.
  for (int i = 0; i < 100000; ++i) big += "0123456789";
  run = run_process({WEXEL_PROCESS_CHILD_PATH}, big);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->out.size(), big.size());
  // Compared as a bool so that a mismatch does not print both texts.
  EXPECT_TRUE(run->out == big);

  EXPECT_EQ(run_process({"wexel-no-such-program"}, ""), nullopt);
}

TEST(PlatformProcess, DirectoryAndEnvironmentOfTheChild) {
  testing_support::ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  scratch.write("here.txt", "found");
  // The file name is relative, so it is found only if the child really starts in the scratch
  // directory; otherwise the child prints "missing".
  Optional<ProcessOutput> run = run_process({WEXEL_PROCESS_CHILD_PATH, "--cat=here.txt"}, "", scratch.path().c_str());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->out, "found");

  const char* name = "WEXEL_PLATFORM_TEST_CHILD";
  ASSERT_TRUE(set_env_var(name, "inherited"));
  run = run_process({WEXEL_PROCESS_CHILD_PATH, "--env=WEXEL_PLATFORM_TEST_CHILD"}, "");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->out, "inherited");
  // The removal must reach children started later, too.
  ASSERT_TRUE(set_env_var(name, nullptr));
  run = run_process({WEXEL_PROCESS_CHILD_PATH, "--env=WEXEL_PLATFORM_TEST_CHILD"}, "");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->out, "unset");
}

}  // namespace
}  // namespace wexel::platform

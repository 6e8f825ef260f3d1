#include "toolkit/src/generate/export.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include "base/vec.h"

#include "tokens/render.h"
#include "tests/cpp/test_files.h"
#include "toolkit/src/generate/generator.h"

namespace wexel {
namespace {

bool exists(const wexel::String& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

wexel::String read_file(const wexel::String& path) {
  return wexel::String(testing_support::read_file(path).value_or(""));
}

void write_file(const wexel::String& path, const wexel::String& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

wexel::Vec<wexel::String> list_dir(const wexel::String& path) {
  wexel::Vec<wexel::String> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      wexel::String name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// A scratch directory tree and CARGO_MANIFEST_DIR, both undone afterwards.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    root_ = scratch_.path();
    const char* old = std::getenv("CARGO_MANIFEST_DIR");
    if (old) saved_ = wexel::String(old);
  }
  void TearDown() override {
    if (saved_) ::setenv("CARGO_MANIFEST_DIR", saved_->c_str(), 1);
    else ::unsetenv("CARGO_MANIFEST_DIR");
  }
  void mkdir(const wexel::String& rel) { ASSERT_TRUE(create_dir_all(root_ + "/" + rel)); }
  void manifest(const wexel::String& rel) { ::setenv("CARGO_MANIFEST_DIR", (root_ + "/" + rel).c_str(), 1); }

  // A generator for Foo holding one impl block.
  static Generator foo(const char* marker = "A") {
    Generator g(Ident("Foo", Span{1}), wexel::nullopt, wexel::nullopt);
    StreamBuilder b;
    b.ident_str("impl").ident_str(marker).ident_str("for").ident_str("Foo");
    g.append(std::move(b));
    return g;
  }
  static void finish(Generator& g) { (void)g.finish(); }

  testing_support::ScratchDir scratch_;
  wexel::String root_;
  wexel::Optional<wexel::String> saved_;
};

TEST_F(Export, WithoutManifestDirNothingHappens) {
  ::unsetenv("CARGO_MANIFEST_DIR");
  Generator g = foo();
  EXPECT_FALSE(g.export_to_file("wexel", "Encode"));
  finish(g);
}

TEST_F(Export, WritesBelowTheNearestTargetAndReplacesEarlierFiles) {
  mkdir("ws/target");
  mkdir("ws/crate/src");
  manifest("ws/crate");
  wexel::String file = root_ + "/ws/target/generated/wexel/Foo_Encode.rs";

  Generator g = foo("A");
  EXPECT_TRUE(g.export_to_file("wexel", "Encode"));
  EXPECT_EQ(read_file(file), to_source(g.stream()));
  finish(g);

  Generator h = foo("B");
  ASSERT_NE(to_source(g.stream()), to_source(h.stream()));
  EXPECT_TRUE(h.export_to_file("wexel", "Encode"));
  EXPECT_EQ(read_file(file), to_source(h.stream()));
  // Nothing but the file itself is left in the directory.
  EXPECT_EQ(list_dir(root_ + "/ws/target/generated/wexel"), wexel::Vec<wexel::String>{"Foo_Encode.rs"});
  // The generator is left as it was.
  EXPECT_FALSE(h.stream().is_empty());
  finish(h);
}

TEST_F(Export, TargetAsPlainFileStopsTheSearch) {
  mkdir("ws/target");
  mkdir("ws/crate");
  write_file(root_ + "/ws/crate/target", "not a directory");
  manifest("ws/crate");
  Generator g = foo();
  EXPECT_FALSE(g.export_to_file("wexel", "Encode"));
  EXPECT_FALSE(exists(root_ + "/ws/target/generated"));
  finish(g);
}

TEST_F(Export, UncreatableFileMovesTheSearchUpward) {
  mkdir("ws/target");
  // The file's place in the inner target is taken by a directory.
  mkdir("ws/crate/target/generated/wexel/Foo_Decode.rs");
  manifest("ws/crate");
  Generator g = foo();
  EXPECT_TRUE(g.export_to_file("wexel", "Decode"));
  EXPECT_TRUE(exists(root_ + "/ws/target/generated/wexel/Foo_Decode.rs"));
  EXPECT_EQ(list_dir(root_ + "/ws/crate/target/generated/wexel"), wexel::Vec<wexel::String>{"Foo_Decode.rs"});
  finish(g);
}

TEST_F(Export, NoTargetAnywhereCreatesNothing) {
  // Only meaningful when no ancestor of the scratch directory has a target.
  for (wexel::Optional<wexel::String> dir = root_; dir; dir = parent_path(*dir)) {
    if (exists(join_path(*dir, "target"))) GTEST_SKIP() << "an ancestor has a target entry";
  }
  mkdir("crate");
  manifest("crate");
  Generator g = foo();
  EXPECT_FALSE(g.export_to_file("wexel", "Encode"));
  EXPECT_EQ(list_dir(root_ + "/crate"), wexel::Vec<wexel::String>{});
  finish(g);
}

TEST(ExportPaths, ParentAndJoin) {
  struct Case {
    const char* path;
    const char* parent;  // null: none
  };
  const Case cases[] = {
      {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", nullptr}, {"", nullptr},
      {"a", ""},      {"a/b", "a"},    {"/a//b", "/a"},
  };
  for (const Case& c : cases) {
    wexel::Optional<wexel::String> parent;
    if (c.parent) parent = wexel::String(c.parent);
    EXPECT_EQ(parent_path(c.path), parent) << c.path;
  }
  EXPECT_EQ(join_path("", "target"), "target");
  EXPECT_EQ(join_path("/", "target"), "/target");
  EXPECT_EQ(join_path("/a", "target"), "/a/target");
}

}  // namespace
}  // namespace wexel

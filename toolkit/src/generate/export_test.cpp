/*
 * Runs `export_to_file` against real directories in a scratch tree. Tests lay out `target` entries
 * around a manifest directory, export a small generator, and check both the returned flag and what
 * is on disk. The fixture saves CARGO_MANIFEST_DIR and puts it back, but the variable belongs to
 * the whole process, so these tests must not run in parallel threads.
 */
#include "toolkit/src/generate/export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include "base/vec.h"

#include "platform/platform.h"
#include "tests/cpp/test_files.h"
#include "tokens/render.h"
#include "toolkit/src/generate/generator.h"

namespace wexel {
namespace {

using platform::create_dir_all;
using platform::exists;
using platform::join_path;
using platform::parent_path;

wexel::String read_file(const wexel::String& path) {
  // An unreadable file gives an empty text, so a match with non-empty source also shows that the
  // file exists.
  return wexel::String(testing_support::read_file(path).value_or(""));
}

void write_file(const wexel::String& path, const wexel::String& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A fatal assertion returns from this helper only, which is why it returns void; the calling
  // test goes on.
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

wexel::Vec<wexel::String> list_dir(const wexel::String& path) {
  wexel::Vec<wexel::String> names;
  std::error_code ec;
  // Errors land in `ec` and end the loop, so a missing directory gives an empty list instead of an
  // exception. The order of entries is unspecified, which does not matter while callers expect one
  // name at most.
  for (std::filesystem::directory_iterator it(std::string(path.c_str()), ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(wexel::String(it->path().filename().string()));
  }
  return names;
}

// A scratch directory tree and CARGO_MANIFEST_DIR, both undone afterwards.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    root_ = scratch_.path();
    saved_ = platform::env_var("CARGO_MANIFEST_DIR");
  }
  // Passes null when the variable was unset before the test, as WithoutManifestDirNothingHappens
  // does to have none.
  void TearDown() override { platform::set_env_var("CARGO_MANIFEST_DIR", saved_ ? saved_->c_str() : nullptr); }
  void mkdir(const wexel::String& rel) { ASSERT_TRUE(create_dir_all(root_ + "/" + rel)); }
  void manifest(const wexel::String& rel) {
    ASSERT_TRUE(platform::set_env_var("CARGO_MANIFEST_DIR", (root_ + "/" + rel).c_str()));
  }

  // A generator for Foo holding one impl block.
  static Generator foo(const char* marker = "A") {
    Generator g(Ident("Foo", Span{1}), wexel::nullopt, wexel::nullopt);
    StreamBuilder b;
    // `marker` takes the trait's place, so two generators can produce different texts for the same
    // file name.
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
  ASSERT_TRUE(platform::set_env_var("CARGO_MANIFEST_DIR", nullptr));
  Generator g = foo();
  EXPECT_FALSE(g.export_to_file("wexel", "Encode"));
  finish(g);
}

TEST_F(Export, WritesBelowTheNearestTargetAndReplacesEarlierFiles) {
  mkdir("ws/target");
  mkdir("ws/crate/src");
  // The crate has no `target` of its own, so the search climbs one level and finds the one in
  // `ws`.
  manifest("ws/crate");
  wexel::String file = root_ + "/ws/target/generated/wexel/Foo_Encode.rs";

  Generator g = foo("A");
  EXPECT_TRUE(g.export_to_file("wexel", "Encode"));
  EXPECT_EQ(read_file(file), to_source(g.stream()));
  finish(g);

  // Same file name but other text, so this export goes through the temporary file and the rename
  // instead of returning early on equal contents.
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
  // The plain file counts as an existing `target`, and making directories below it fails. That
  // ends the search with false, although `ws/target` one level up could have taken the file.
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
  // The text reaches a temporary file, but the rename cannot replace a directory and reports
  // CreateFailed. That outcome alone lets the loop go on to the parent, where `ws/target` takes
  // the file.
  EXPECT_TRUE(g.export_to_file("wexel", "Decode"));
  EXPECT_TRUE(exists(root_ + "/ws/target/generated/wexel/Foo_Decode.rs"));
  // Only the blocking directory may remain; the temporary file of the failed rename must be gone.
  EXPECT_EQ(list_dir(root_ + "/ws/crate/target/generated/wexel"), wexel::Vec<wexel::String>{"Foo_Decode.rs"});
  finish(g);
}

TEST_F(Export, NoTargetAnywhereCreatesNothing) {
  // Only meaningful when no ancestor of the scratch directory has a target.
  for (wexel::Optional<wexel::String> dir = root_; dir; dir = parent_path(*dir)) {
    // The search climbs through all ancestors, so an entry found here would receive the exported
    // file and make the expectation below fail.
    if (exists(join_path(*dir, "target"))) GTEST_SKIP() << "an ancestor has a target entry";
  }
  mkdir("crate");
  manifest("crate");
  Generator g = foo();
  EXPECT_FALSE(g.export_to_file("wexel", "Encode"));
  EXPECT_EQ(list_dir(root_ + "/crate"), wexel::Vec<wexel::String>{});
  finish(g);
}

}  // namespace
}  // namespace wexel

// Files for tests that run the tool or write to disk: a scratch directory
// per test, removed with everything in it when the test ends, pass or fail,
// and reading a file whole.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include "base/optional.h"
#include <string>
#include <system_error>

namespace wexel::testing_support {

// The whole content of `path`, or nothing when it cannot be opened.
inline wexel::Optional<std::string> read_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return wexel::nullopt;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  return text;
}

// A fresh directory under the test's temporary directory (ctest runs tests
// in parallel: every one gets its own), removed when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = ::testing::TempDir() + "wexel_test_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "cannot create a directory under " << ::testing::TempDir();
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

  // The absolute path of `relative` inside the directory.
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes `text` to `relative`, creating its directories.
  void write(const std::string& relative, const std::string& text) const {
    std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr) << file;
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
  }

 private:
  std::string path_;
};

}  // namespace wexel::testing_support

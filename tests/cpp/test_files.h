// Files and processes for tests that run the tool or write to disk: a
// scratch directory per test, removed with everything in it when the test
// ends, pass or fail; reading a file whole; running a program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/optional.h"
#include "platform/platform.h"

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
    const wexel::String unique = wexel::platform::unique_name_part();
    std::string path = ::testing::TempDir() + "wexel_test_" + std::string(unique.data(), unique.size());
    std::error_code ec;
    if (std::filesystem::create_directory(path, ec)) path_ = path;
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
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(f, nullptr) << file;
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
  }

 private:
  std::string path_;
};

// The words of `text`, split at spaces.
inline std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) words.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

// What a run of a program left; status -1 when it could not be started.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in `dir` (the current directory when
// empty), with `input` on its standard input.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& dir = "", const std::string& input = "") {
  wexel::Vec<wexel::String> argv;
  argv.push_back(wexel::String(program));
  for (const std::string& arg : arguments) argv.push_back(wexel::String(arg));
  ProgramRun run;
  wexel::Optional<wexel::platform::ProcessOutput> done =
      wexel::platform::run_process(argv, input, dir.empty() ? nullptr : dir.c_str());
  if (!done) return run;
  run.status = done->status;
  run.out.assign(done->out.data(), done->out.size());
  run.err.assign(done->err.data(), done->err.size());
  return run;
}

// Sets an environment variable for as long as the object lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name), saved_(wexel::platform::env_var(name)) {
    EXPECT_TRUE(wexel::platform::set_env_var(name, value));
  }
  ~ScopedEnv() { wexel::platform::set_env_var(name_, saved_ ? saved_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  wexel::Optional<wexel::String> saved_;
};

}  // namespace wexel::testing_support

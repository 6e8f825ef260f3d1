// The child that platform_test.cpp starts: copies its standard input to its
// standard output, writes each argument on a line of standard error, and
// takes a few requests as arguments:
//   --exit=N    exit with status N
//   --env=NAME  print the variable NAME (or "unset") on standard output
//   --cat=FILE  print FILE, a path relative to the current directory
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

int main(int argc, char** argv) {
  wexel::platform::use_binary_stdio();
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) std::fwrite(buffer, 1, n, stdout);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::fprintf(stderr, "%s\n", argv[i]);
    if (std::strncmp(argv[i], "--exit=", 7) == 0) status = std::atoi(argv[i] + 7);
    if (std::strncmp(argv[i], "--env=", 6) == 0) {
      wexel::Optional<wexel::String> value = wexel::platform::env_var(argv[i] + 6);
      std::fputs(value ? value->c_str() : "unset", stdout);
    }
    if (std::strncmp(argv[i], "--cat=", 6) == 0) {
      wexel::Optional<wexel::String> text = wexel::platform::read_file_prefix(argv[i] + 6, 1 << 20);
      std::fputs(text ? text->c_str() : "missing", stdout);
    }
  }
  return status;
}

// wexel-expand: command-line access to the derive core.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tools/wexel-expand/commands.h"

namespace {

// Text shared by three exits: a missing or unknown command prints it to stderr and returns 2,
// while a help request prints it to stdout and returns 0.
const char kUsage[] =
    "usage: wexel-expand tokens FILE\n"
    "       wexel-expand parse FILE...\n"
    "       wexel-expand expand [--derive Encode|Decode|BorrowDecode] [--item PATH]... [--pretty]\n"
    "                           (--crate ROOT | FILE...)\n"
    "FILE may be - for standard input.\n";

}  // namespace

int main(int argc, char** argv) {
  // Output and messages byte for byte as on every system, "\n" line ends
  // included.
  wexel::platform::use_binary_stdio();
  // Must precede the read of `argv[1]`, which is null or out of range when no command was given.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* command = argv[1];
  // Handlers see only what follows the command, and their result becomes the exit code:
  // `wexel-expand tokens a.rs` has `argc` 3, so `run_tokens` gets 1 and finds `a.rs` at `argv[0]`.
  if (std::strcmp(command, "tokens") == 0) return wexel::cli::run_tokens(argc - 2, argv + 2);
  if (std::strcmp(command, "parse") == 0) return wexel::cli::run_parse(argc - 2, argv + 2);
  if (std::strcmp(command, "expand") == 0) return wexel::cli::run_expand(argc - 2, argv + 2);
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fprintf(stderr, "wexel-expand: unknown command `%s`\n%s", command, kUsage);
  return 2;
}

// Placeholder until the `tokens` command is built.
#include <cstdio>

#include "tools/wexel-expand/commands.h"

namespace wexel::cli {

int run_tokens(int, char**) {
  std::fputs("wexel-expand: `tokens` is not available yet\n", stderr);
  return 2;
}

}  // namespace wexel::cli

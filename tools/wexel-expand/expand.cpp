// Placeholder until the `expand` command is built.
#include <cstdio>

#include "tools/wexel-expand/commands.h"

namespace wexel::cli {

int run_expand(int, char**) {
  std::fputs("wexel-expand: `expand` is not available yet\n", stderr);
  return 2;
}

}  // namespace wexel::cli

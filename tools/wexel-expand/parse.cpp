// Placeholder until the `parse` command is built.
#include <cstdio>

#include "tools/wexel-expand/commands.h"

namespace wexel::cli {

int run_parse(int, char**) {
  std::fputs("wexel-expand: `parse` is not available yet\n", stderr);
  return 2;
}

}  // namespace wexel::cli

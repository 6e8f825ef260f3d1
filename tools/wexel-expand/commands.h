// The subcommands of wexel-expand. Each gets the arguments after its name
// and returns the process exit code.
#pragma once

namespace wexel::cli {

int run_tokens(int argc, char** argv);
int run_parse(int argc, char** argv);
int run_expand(int argc, char** argv);

}  // namespace wexel::cli

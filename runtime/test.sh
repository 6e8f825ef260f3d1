#!/usr/bin/env bash
# Runs every test of the runtime: the runtime workspace (the wexel crate's own
# tests and doc examples, the contract crate's round trips, the end-to-end
# crates) and then the compile-fail crate, a workspace of its own. Offline:
# crates come from Debian's packaged registry, which tools/install-deps.sh
# installs.
# Extra arguments go to cargo; arguments naming the compile-fail crate
# (`-p wexel-compile-fail-tests`) run that crate alone, others the runtime
# workspace alone.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
if ! command -v cargo >/dev/null 2>&1 && [ -x "$HOME/.cargo/bin/cargo" ]; then
  export PATH="$HOME/.cargo/bin:$PATH"
fi
WEXEL_DEPS_CALLER=runtime/test.sh ../tools/install-deps.sh runtime
# The compile-fail harness builds its cases below the target directory; kept
# here, they find this directory's cargo configuration (the offline registry).
# Both workspaces share it, so the runtime and the derive are built once.
export CARGO_TARGET_DIR="$here/target"
compile_fail=(--manifest-path tests/compile_fail/Cargo.toml)
case " $* " in
  *" wexel-compile-fail-tests "* | *"=wexel-compile-fail-tests "*)
    exec cargo test --offline "${compile_fail[@]}" "$@" ;;
esac
if [ $# -gt 0 ]; then
  exec cargo test --offline --workspace "$@"
fi
cargo test --offline --workspace
cargo test --offline "${compile_fail[@]}"

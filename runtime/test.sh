#!/usr/bin/env bash
# Runs every test of the runtime: the builds without std, the runtime
# workspace (the wexel crate's own tests and doc examples, the contract
# crate's round trips, the end-to-end crates), the compile-fail crate, a
# workspace of its own, and the runtime's documentation with and without its
# default features; the hostile-input tests also in a release build.
# Offline: crates come from Debian's packaged registry, which
# tools/install-deps.sh installs.
# Extra arguments run `cargo test` alone, with them: arguments naming the
# compile-fail crate (`-p wexel-compile-fail-tests`) in that crate, others in
# the runtime workspace.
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
# The runtime without its std feature, each build on its own so that cargo does
# not unify the runtime's features with those the other crates ask for: the
# no_std library crate, and the serde wrappers.
cargo build --offline --quiet -p wexel-no-std-tests
cargo build --offline --quiet -p wexel --no-default-features --features serde
cargo test --offline --workspace
# The hostile-input tests again in a release build: its frames and inlining
# differ from a debug build's, and the stack limit must hold in both.
cargo test --offline --release -p wexel --features serde --test allocation
cargo test --offline "${compile_fail[@]}"
# The runtime's documentation builds without warnings (broken links, items
# missing docs) with its default features and without them.
for features in "" "--no-default-features"; do
    # shellcheck disable=SC2086
    RUSTDOCFLAGS="-D warnings" cargo doc --offline --no-deps -p wexel $features --quiet
done

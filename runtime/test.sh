#!/usr/bin/env bash
# Runs every test of the runtime workspace: the wexel crate's own tests, the
# contract crate's round trips, the compile-fail cases and the builds without
# std; then builds the runtime's documentation with and without its default
# features. Offline: crates come from Debian's packaged registry (see README.md
# for the packages).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
# The compile-fail harness builds its cases below the target directory; kept
# here, they find this workspace's cargo configuration (the offline registry).
export CARGO_TARGET_DIR="$here/target"
registry=/usr/share/cargo/registry
if ! compgen -G "$registry/serde-1.*" >/dev/null || ! compgen -G "$registry/serde_derive-1.*" >/dev/null \
    || ! compgen -G "$registry/trybuild-1.*" >/dev/null; then
    echo "runtime/test.sh: Debian's packaged crates are missing; install them with:" >&2
    echo "    apt-get install -y librust-serde-dev librust-serde-derive-dev librust-trybuild-dev" >&2
    exit 1
fi
# The runtime without its std feature, each build on its own so that cargo does
# not unify the runtime's features with those the other crates ask for: the
# no_std library crate, and the serde wrappers.
cargo build --offline --quiet -p wexel-no-std-tests
cargo build --offline --quiet -p wexel --no-default-features --features serde
cargo test --offline --workspace "$@"
# The runtime's documentation builds without warnings (broken links, items
# missing docs) with its default features and without them.
for features in "" "--no-default-features"; do
    # shellcheck disable=SC2086
    RUSTDOCFLAGS="-D warnings" cargo doc --offline --no-deps -p wexel $features --quiet
done

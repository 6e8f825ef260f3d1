#!/usr/bin/env bash
# Builds and runs the demo (runtime/demo): a few everyday types with derived
# Encode, Decode and BorrowDecode impls, each encoded, printed as hex, decoded
# back and compared. Offline: crates come from Debian's packaged registry,
# which .ci/run installs. Extra arguments go to cargo run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if ! command -v cargo >/dev/null 2>&1 && [ -x "$HOME/.cargo/bin/cargo" ]; then
  export PATH="$HOME/.cargo/bin:$PATH"
fi
registry=/usr/share/cargo/registry
# The runtime workspace resolves every member's dependencies, the test
# crates' serde_derive and trybuild included, even to build the demo alone.
for crate in serde serde_derive trybuild; do
  if ! compgen -G "$registry/$crate-1.*" >/dev/null; then
    echo "demo.sh: Debian's packaged crates are missing; install them with:" >&2
    echo "    apt-get install -y librust-serde-dev librust-serde-derive-dev librust-trybuild-dev" >&2
    exit 1
  fi
done

cd "$here/runtime"
exec cargo run --offline -q -p wexel-demo "$@"

#!/usr/bin/env bash
# Builds and runs the demo (runtime/demo): a few everyday types with derived
# Encode, Decode and BorrowDecode impls, each encoded, printed as hex, decoded
# back and compared. Installs what it needs first (tools/install-deps.sh demo:
# Debian's packaged serde crates, used offline). Extra arguments go to cargo run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if ! command -v cargo >/dev/null 2>&1 && [ -x "$HOME/.cargo/bin/cargo" ]; then
  export PATH="$HOME/.cargo/bin:$PATH"
fi
WEXEL_DEPS_CALLER=demo.sh "$here/tools/install-deps.sh" demo

cd "$here/runtime"
exec cargo run --offline -q -p wexel-demo "$@"

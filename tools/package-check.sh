#!/usr/bin/env bash
# Packages both crates as `cargo publish` would and builds each from its
# package alone: the derive crate (which must carry every source and header
# its build script compiles) and then the runtime against the packaged
# derive crate, the way it will resolve it from a registry. Offline; the
# derive crate is offered through a copy of the directory source of
# Debian's packaged crates that holds it as well.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
registry=/usr/share/cargo/registry
cd "$root"

cargo package --offline --allow-dirty -q
version=$(sed -n 's/^version = "\(.*\)"/\1/p' Cargo.toml | head -1)
crate="target/package/wexel_derive-$version.crate"

overlay=$(mktemp -d)
trap 'rm -rf "$overlay"' EXIT
for entry in "$registry"/*; do
  ln -s "$entry" "$overlay/"
done
tar -xzf "$crate" -C "$overlay"
# A directory source lists each crate's checksum; with no files listed,
# cargo checks none of them.
printf '{"files":{},"package":"%s"}\n' "$(sha256sum "$crate" | cut -d' ' -f1)" \
  >"$overlay/wexel_derive-$version/.cargo-checksum.json"

cd runtime
CARGO_TARGET_DIR="$root/runtime/target" \
  cargo package --offline --allow-dirty -q -p wexel --config "source.debian.directory=\"$overlay\""
echo "packaged and built: wexel_derive $version, wexel $version"

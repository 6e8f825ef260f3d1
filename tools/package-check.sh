#!/usr/bin/env bash
# Packages the crates as `cargo publish` would and builds each from its
# package alone: the derive crate (which must carry every source and header
# its build script compiles) with its token bridge, and then the runtime
# against the packaged derive crates, the way it will resolve them from a
# registry. Offline; the derive crates are offered through a copy of the
# directory source of Debian's packaged crates that holds them as well.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
registry=/usr/share/cargo/registry
cd "$root"

# Packaged together, the bridge is verified first and the derive crate is
# built against that package.
cargo package --offline --allow-dirty -q -p wexel_derive_bridge -p wexel_derive
version=$(sed -n 's/^version = "\(.*\)"/\1/p' Cargo.toml | head -1)

overlay=$(mktemp -d)
trap 'rm -rf "$overlay"' EXIT
for entry in "$registry"/*; do
  ln -s "$entry" "$overlay/"
done
for name in wexel_derive wexel_derive_bridge; do
  crate="target/package/$name-$version.crate"
  tar -xzf "$crate" -C "$overlay"
  # A directory source lists each crate's checksum; with no files listed,
  # cargo checks none of them.
  printf '{"files":{},"package":"%s"}\n' "$(sha256sum "$crate" | cut -d' ' -f1)" \
    >"$overlay/$name-$version/.cargo-checksum.json"
done

cd runtime
CARGO_TARGET_DIR="$root/runtime/target" \
  cargo package --offline --allow-dirty -q -p wexel --config "source.debian.directory=\"$overlay\""
runtime_version=$(sed -n 's/^version = "\(.*\)"/\1/p' wexel/Cargo.toml | head -1)
echo "packaged and built: wexel_derive_bridge $version, wexel_derive $version, wexel $runtime_version"

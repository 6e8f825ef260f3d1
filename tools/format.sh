#!/usr/bin/env bash
# Formats the C++ sources with clang-format 14 (.clang-format) and the Rust
# crates with rustfmt (rustfmt.toml), in place; with --check, changes
# nothing, lists every file that is not formatted and fails if there is one.
#
#   tools/format.sh            # format everything
#   tools/format.sh --check    # check only (what test.sh runs)
#
# Not touched: the inputs of the golden files (tests/expand/, the
# expand_crate fixture, the trybuild cases), whose spans and line numbers
# the goldens record, and generated tables (*.inc).
set -euo pipefail
cd "$(dirname "$0")/.."
me=tools/format.sh

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $me [--check]" >&2; exit 2 ;;
esac

# clang-format's output changes between major versions: 14 is the one.
clang_format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -Eq 'version 14\.'; then
    clang_format=$candidate
    break
  fi
done
[ -n "$clang_format" ] || { echo "$me: clang-format 14 is not installed (apt-get install clang-format-14)" >&2; exit 2; }
command -v cargo >/dev/null && cargo fmt --version >/dev/null 2>&1 ||
  { echo "$me: rustfmt is not installed (rustup component add rustfmt)" >&2; exit 2; }

# The C++ sources of the repository, tracked ones in a checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t cpp < <(git ls-files -- '*.h' '*.cpp' '*.c')
else
  mapfile -t cpp < <(find . -path ./build -prune -o -path '*/target' -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print | sed 's|^\./||' | sort)
fi

# Every Cargo workspace and lone crate of the repository; `cargo fmt` follows
# each one's modules, so the trybuild cases and fixtures that no target
# names stay as they are.
crates=(Cargo.toml runtime/Cargo.toml runtime/tests/compile_fail/Cargo.toml tests/bridge/fixture/Cargo.toml
        bench/noop/Cargo.toml)

status=0
if [ "$check" -eq 1 ]; then
  if [ "${#cpp[@]}" -gt 0 ]; then
    unformatted=$("$clang_format" --dry-run "${cpp[@]}" 2>&1 | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*/\1/p' | sort -u)
    if [ -n "$unformatted" ]; then
      echo "$unformatted" | sed 's/^/not formatted: /'
      status=1
    fi
  fi
  for manifest in "${crates[@]}"; do
    if ! out=$(cargo fmt --all --manifest-path "$manifest" -- --check -l 2>&1); then
      # Files as paths from the root (a crate may name one through `#[path]`).
      while IFS= read -r file; do
        if [ -f "$file" ]; then file=$(realpath --relative-to=. "$file"); fi
        echo "not formatted: $file"
      done <<<"$out" | sort -u
      status=1
    fi
  done
  if [ "$status" -ne 0 ]; then
    echo "$me: some files are not formatted; run $me" >&2
  else
    echo "format: every C++ source and Rust crate is formatted"
  fi
  exit "$status"
fi

[ "${#cpp[@]}" -eq 0 ] || "$clang_format" -i "${cpp[@]}"
for manifest in "${crates[@]}"; do
  cargo fmt --all --manifest-path "$manifest"
done
echo "format: formatted ${#cpp[@]} C++ files and ${#crates[@]} Rust workspaces"

#!/usr/bin/env bash
# Checks that the core's layers point downward, by reading the includes:
# host/ (token model, lexer, renderer, C ABI) includes only host/;
# toolkit/ (parser, generator, errors) only host/ and toolkit/; the derives
# in src/ sit on top. Tests beside a layer may also build their inputs
# with the toolkit and use the test support in tests/cpp/, but no file
# under host/ or toolkit/ includes src/.
# Prints every include that breaks this and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {  # LAYER-DIR ALLOWED-PREFIX-REGEX
  local dir=$1 allowed=$2 file line target
  while IFS= read -r file; do
    local allowed_here=$allowed
    case "$file" in *_test.cpp | */test_support.h) allowed_here="host/|toolkit/|tests/cpp/" ;; esac
    while IFS= read -r line; do
      target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
      if ! grep -Eq "^($allowed_here)" <<<"$target"; then
        echo "$file:${line%%:*}: includes $target" >&2
        status=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inc' \) | sort)
}
check host 'host/'
check toolkit 'host/|toolkit/'

if [ "$status" -ne 0 ]; then
  echo "tests/check_layers.sh: host/ and toolkit/ must not include from the layers above them" >&2
else
  echo "layers: host/ and toolkit/ include nothing of the layers above them"
fi
exit "$status"

#!/usr/bin/env bash
# Checks that the core's rooms depend only downward, by reading the
# includes. From the bottom up:
#   base/                   text, vectors, optional, expected, aborts
#   platform/               the system calls (files, child processes); base
#                           only, and the one place that tests the system
#   tokens/                 token model, lexer, renderer, unicode tables
#   toolkit/src/error/      the error type
#   toolkit/src/stream/     building token streams, located templates
#   toolkit/src/parse/      the input parser
#   toolkit/src/generate/   the output generator and the export
#   src/                    the derives
#   abi/                    the C ABI, with its entry points, on top
# A room includes only itself and the rooms below it (platform/ is a
# sibling of tokens/: only the toolkit and what is above may use it). Tests
# beside a room (*_test.*, test_support.h) may also use the test support in
# tests/cpp/. Prints every include that breaks this and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {  # ROOM ALLOWED-PREFIX-REGEX
  local dir=$1 allowed=$2 file line target
  [ -d "$dir" ] || return 0
  while IFS= read -r file; do
    local allowed_here=$allowed
    case "$file" in *_test.cpp | *_test.c | */test_support.h) allowed_here="$allowed|tests/cpp/" ;; esac
    while IFS= read -r line; do
      target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
      if ! grep -Eq "^($allowed_here)" <<<"$target"; then
        echo "$file:${line%%:*}: includes $target" >&2
        status=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inc' \) | sort)
}
base='base/'
platform="$base|platform/"
tokens="$base|tokens/"
error="$tokens|toolkit/src/error/"
stream="$error|toolkit/src/stream/"
parse="$stream|toolkit/src/parse/"
generate="$parse|platform/|toolkit/src/generate/"
derives="$generate|src/"
check base "$base"
check platform "$platform"
check tokens "$tokens"
check toolkit/src/error "$error"
check toolkit/src/stream "$stream"
check toolkit/src/parse "$parse"
check toolkit/src/generate "$generate"
check src "$derives"
check abi "$derives|abi/"
# Every room of the core is one of the above.
for dir in */ toolkit/src/*/; do
  case "$dir" in
    base/ | platform/ | tokens/ | toolkit/ | src/ | abi/ | toolkit/src/error/ | toolkit/src/stream/ | toolkit/src/parse/ | toolkit/src/generate/) ;;
    *)
      if grep -qE "^${dir}" <(grep -Ev '^[[:space:]]*(#|$)' core-sources.txt); then
        echo "tests/check_layers.sh: ${dir} holds core sources but is not a known room" >&2
        status=1
      fi
      ;;
  esac
done

# Only the platform layer asks which system it runs on: platform.cpp and
# process.cpp pick the implementation. The C ABI's header may pick its
# export attribute.
while IFS= read -r hit; do
  case "${hit%%:*}" in
    platform/platform.cpp | platform/process.cpp | abi/abi.h) ;;
    *)
      echo "$hit: tests the system; that belongs in platform/" >&2
      status=1
      ;;
  esac
done < <(git grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__APPLE__|__linux__|__unix__|__FreeBSD__|__MINGW32__|__CYGWIN__)' \
  -- '*.h' '*.cpp' '*.c' '*.inc' || true)

if [ "$status" -ne 0 ]; then
  echo "tests/check_layers.sh: a room includes from a room above it, or a file outside platform/ tests the system" >&2
else
  echo "layers: every room of the core includes only itself and the rooms below it"
fi
exit "$status"

#!/usr/bin/env bash
# Runs the command-line tool under valgrind's memcheck: `wexel-expand
# tokens`, `parse` and `expand` (each derive) on the fixture files and on a
# few hostile inputs made here (deep nesting, a lex error, bytes that are
# not UTF-8, an empty file, a huge doc comment, CR LF with a byte order
# mark). Any memory error or leak fails the script; the tool's own exit
# status 1 (an input it rejects) does not.
#
#   fuzz/memcheck.sh [--no-build] [WEXEL_EXPAND]
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
tool=build/dev/wexel-expand
for arg in "$@"; do
  case "$arg" in
    --no-build) build=0 ;;
    *) tool="$arg"; build=0 ;;
  esac
done
if [ "$build" = 1 ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target wexel-expand -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}"
fi
command -v valgrind >/dev/null || { echo "fuzz/memcheck.sh: valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Hostile inputs.
repeat() { local i; for ((i = 0; i < $2; i++)); do printf '%s' "$1"; done; }
{ printf 'struct Deep<T: '; repeat '(' 1000; repeat ')' 1000; printf '> { a: '; repeat '[' 1000; printf 'u8'
  repeat ']' 1000; printf ' }\n'; } >"$work/deep.rs"
{ printf 'struct TooDeep { a: '; repeat '(' 5000; repeat ')' 5000; printf ' }\n'; } >"$work/too_deep.rs"
printf 'struct A { a: u8 }\nstruct B { b: "unterminated }\n' >"$work/lex_error.rs"
printf 'struct A { a: u8 }\n// \377\376\n' >"$work/not_utf8.rs"
: >"$work/empty.rs"
{ printf '/// '; head -c 2097152 /dev/zero | tr '\0' x; printf '\nstruct Doc { a: u8 }\n'; } >"$work/big_doc.rs"
printf '\357\273\277#[wexel(crate = "::w")]\r\nstruct A<T>\r\nwhere T: Clone\r\n{ a: T }\r\nenum E { X = 1, Y(u8) }\r\n' \
  >"$work/crlf.rs"
printf '%s\n' '#[wexel(bounds = "T: (")] struct A<T>(T);' '#[wexel(crate = "}")] enum B { X }' \
  '#[wexel(crate)] struct C;' 'union U { a: u8 }' >"$work/settings.rs"

files=(tests/expand/*.rs toolkit/src/parse/testdata/*.rs "$work"/*.rs)
runs=0
failed=0
run() {
  runs=$((runs + 1))
  local log="$work/valgrind.log"
  local status=0
  valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --log-file="$log" "$tool" "$@" >/dev/null 2>"$work/stderr" || status=$?
  # 0: fine; 1: the tool rejected an input; 99: memcheck found something;
  # anything else: a crash or a usage error.
  if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
    echo "FAILED (exit $status): wexel-expand $*"
    cat "$log" "$work/stderr"
    failed=$((failed + 1))
  fi
}

for f in "${files[@]}"; do
  run tokens "$f"
done
run parse "${files[@]}"
for derive in Encode Decode BorrowDecode; do
  run expand --derive "$derive" "${files[@]}"
done
# Derives chosen by each item's own attributes, and a crate walked through its module files.
run expand "${files[@]}"
run expand --crate tests/expand_crate/src/lib.rs
# Standard input.
run tokens - <"$work/crlf.rs"
run expand --derive Decode - <"$work/crlf.rs"

echo "memcheck: $runs runs of $tool, $failed failed"
[ "$failed" -eq 0 ]

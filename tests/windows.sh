#!/usr/bin/env bash
# The core on Windows, as far as this machine can show it: cross-builds the
# unit tests and wexel-expand with mingw-w64 (the `mingw` CMake preset) and
# runs them under wine, then runs `wexel-expand expand` on every golden input
# and on the fixture crate, once built for Linux and once under wine, and
# requires the same bytes from both: standard output, standard error, exit
# status and the export files the derives write below target/ (with
# CARGO_MANIFEST_DIR set, as a Windows path for the Windows build).
#
#   tests/windows.sh [--linux-tool PATH]   (default: build/dev/wexel-expand)
#
# Wine runs without a display and without questions: a prefix of its own in
# a temporary directory, its messages off (WINEDEBUG=-all), no Mono or Gecko
# installers; its server is stopped and the prefix removed at the end.
set -Eeuo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_tool="$root/build/dev/wexel-expand"
while [ $# -gt 0 ]; do
  case "$1" in
    --linux-tool) linux_tool=$2; shift 2 ;;
    *) echo "usage: tests/windows.sh [--linux-tool PATH]" >&2; exit 2 ;;
  esac
done

for tool in x86_64-w64-mingw32-g++-posix wine; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "tests/windows.sh: $tool is missing; run tools/install-deps.sh test" >&2
    exit 1
  fi
done
[ -x "$linux_tool" ] || { echo "tests/windows.sh: no Linux wexel-expand at $linux_tool" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
# Wine names host files in the locale's character set: UTF-8, whatever the
# caller's locale, so that the tests' non-ASCII file names exist on the host.
export LC_ALL=C.UTF-8
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "tests/windows.sh: line $LINENO failed" >&2' ERR

seconds() { date +%s.%N; }
took() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f s", b - a }'; }

start=$(seconds)
wine wineboot --init >/dev/null 2>&1 </dev/null
# Until the prefix is complete: the first runs must not race its set-up.
wineserver -w
# One server, and wine's background services, for every run below, up
# until the end: tests that start at once must not race to start their own,
# and a service started by a test would hold that test's output open.
wineserver -p
wine wineboot >/dev/null 2>&1 </dev/null
echo "wine: a fresh prefix in $(took "$start")"

start=$(seconds)
cmake --preset mingw >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build --preset mingw >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
echo "mingw-w64: the core, its unit tests and wexel-expand built in $(took "$start")"

start=$(seconds)
ctest --preset mingw </dev/null
echo "wine: the unit tests ran in $(took "$start")"

# --- wexel-expand, Linux against Windows ----------------------------------
windows_tool="$root/build/mingw/wexel-expand.exe"
failures=0
compared=0
failed() { echo "FAILED: $*"; failures=$((failures + 1)); }

# SIDE NAME DIR ARGS...: runs one side's tool in DIR with the export going to
# a crate of its own; leaves out/err/status and the export tree in
# $work/SIDE/NAME.
run_side() {
  local side=$1 name=$2 dir=$3
  shift 3
  local out="$work/$side/$name"
  mkdir -p "$out/crate" "$out/target"
  if [ "$side" = linux ]; then
    (cd "$dir" && CARGO_MANIFEST_DIR="$out/crate" "$linux_tool" expand "$@" >"$out/stdout" 2>"$out/stderr" </dev/null) &&
      echo 0 >"$out/status" || echo $? >"$out/status"
  else
    # The same directory as Windows names it: wine's drive Z: is /.
    local manifest="Z:${out//\//\\}\\crate"
    (cd "$dir" && CARGO_MANIFEST_DIR="$manifest" wine "$windows_tool" expand "$@" >"$out/stdout" 2>"$out/stderr" </dev/null) &&
      echo 0 >"$out/status" || echo $? >"$out/status"
  fi
}

# NAME DIR ARGS...: both sides, compared byte for byte.
compare() {
  local name=$1
  run_side linux "$@"
  run_side windows "$@"
  compared=$((compared + 1))
  local a="$work/linux/$name" b="$work/windows/$name" what
  for what in status stdout stderr; do
    if ! cmp -s "$a/$what" "$b/$what"; then
      failed "$name: $what differs"
      diff "$a/$what" "$b/$what" | head -n 10
      return
    fi
  done
  if [ -z "$(find "$a/target" -type f)" ] && [ "$(cat "$a/status")" = 0 ]; then
    failed "$name: no export file written"
  elif ! diff -r "$a/target" "$b/target" >"$work/diff" 2>&1; then
    failed "$name: the export files differ"
    head -n 10 "$work/diff"
  fi
}

start=$(seconds)
for input in tests/expand/*.rs; do
  base=$(basename "$input" .rs)
  for trait in Encode Decode BorrowDecode; do
    compare "$base.$trait" tests/expand --derive "$trait" "$base.rs"
  done
done
compare crate tests/expand_crate --crate src/lib.rs
compare crate.Encode tests/expand_crate --derive Encode --crate src/lib.rs
echo "wexel-expand: $compared runs compared in $(took "$start")"

if [ "$failures" -ne 0 ]; then
  echo "tests/windows.sh: $failures of $compared expansions differ between Linux and Windows"
  echo "$((compared - failures)) passed, $failures failed"
  exit 1
fi
echo "wexel-expand expand: Linux and Windows agree byte for byte on $compared runs, export files included"
echo "$compared passed, 0 failed"

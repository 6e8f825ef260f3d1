#!/usr/bin/env bash
# The derive crate's build script as users meet it: a compiler that is
# missing, broken or older than C++20 fails with one line saying so; the
# host compiler is read from CXX_<host> (both spellings), HOST_CXX, then
# CXX; the user's CXXFLAGS override the script's flags; an MSVC target is
# refused with a clear line; a checkout whose path
# holds spaces, `#`, `$` and `"` builds without a warning and stays fresh.
# Its cargo target directory is kept between runs (target/build-script).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export CARGO_TARGET_DIR="$root/target/build-script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
failed() { echo "FAILED: $*"; failures=$((failures + 1)); }
message="needs a C++20 compiler"
host=$(rustc -vV | sed -n 's/^host: //p')

# NAME ENV...: the build must fail, saying only that a C++20 compiler is
# needed: no compiler diagnostics, no list of failed sources.
expect_needs_cxx20() {
  local name=$1 out="$work/out"
  shift
  if env "$@" cargo build --offline --quiet >"$out" 2>&1; then
    failed "$name: the build succeeded"
  elif ! grep -q "$message; set CXX" "$out"; then
    failed "$name: no '$message; set CXX' line"; cat "$out"
  elif [ "$(grep -c 'error\|warning' "$out")" -gt 2 ]; then
    failed "$name: more than the one line"; cat "$out"
  else
    echo "ok: $name: one line, '$message'"
  fi
}

printf '#!/bin/sh\nexec c++ "$@" -std=c++17\n' >"$work/cxx17"
chmod +x "$work/cxx17"
expect_needs_cxx20 "CXX=false (a broken compiler)" CXX=false
expect_needs_cxx20 "a missing compiler" CXX="$work/no-such-c++"
expect_needs_cxx20 "a C++17 compiler" CXX="$work/cxx17"
# Each variable, broken, wins over a working CXX.
for variable in "CXX_$host" "CXX_${host//-/_}" HOST_CXX; do
  expect_needs_cxx20 "$variable before CXX" "$variable=false" CXX=c++
done

# The user's CXXFLAGS come after every flag of the script's own, the
# optimisation level of each unit included, so that they win.
printf '#!/bin/sh\necho "$*" >>"%s"\nexec c++ "$@"\n' "$work/args" >"$work/logging-c++"
chmod +x "$work/logging-c++"
if ! CXX="$work/logging-c++" CXXFLAGS="-O0" cargo build --offline --quiet >"$work/out" 2>&1; then
  failed "CXXFLAGS=-O0: the build failed"; cat "$work/out"
elif ! grep -q ' -c ' "$work/args"; then
  failed "CXXFLAGS=-O0: no unit was compiled through CXX"; cat "$work/args"
elif awk '/ -c / { last = ""; for (i = 1; i <= NF; i++) if ($i ~ /^-O/) last = $i; if (last != "-O0") bad = 1 } END { exit !bad }' "$work/args"; then
  failed "CXXFLAGS=-O0 does not override the level of every unit"; cat "$work/args"
else
  echo "ok: CXXFLAGS=-O0 overrides the level of every unit"
fi

# The level each source is compiled at: a release build optimises the
# per-token `hot` unit more and compiles the `settings` group with `cold`;
# a debug build compiles everything at -Og, `settings` beside `hot`.
# PROFILE SOURCE: the unit that includes SOURCE, and its last -O, from the
# compiler's log of that build.
unit_of() {
  local profile=$1 source=$2 words word unit level
  while read -r -a words; do
    unit="" level=""
    for ((word = 0; word < ${#words[@]}; word++)); do
      case "${words[word]}" in
        -c) unit=${words[word + 1]} ;;
        -O*) level=${words[word]} ;;
      esac
    done
    if [ -n "$unit" ] && grep -q "\"$source\"" "$unit"; then
      echo "$(basename "$unit") $level"
      return
    fi
  done <"$work/levels-$profile"
  echo "none"
}
for profile in debug release; do
  : >"$work/args"
  flag=$([ "$profile" = release ] && echo --release || true)
  touch core-sources.txt
  if ! CXX="$work/logging-c++" cargo build --offline --quiet $flag -j2 >"$work/out" 2>&1; then
    failed "$profile build with a logging compiler failed"; cat "$work/out"; continue
  fi
  cp "$work/args" "$work/levels-$profile"
done
got=""
for profile in debug release; do
  for source in tokens/lexer.cpp src/attribute.cpp src/lib.cpp; do
    got="$got $profile:$source:$(unit_of "$profile" "$source" | tr ' ' :)"
  done
done
expected=" debug:tokens/lexer.cpp:unit0.cpp:-Og debug:src/attribute.cpp:unit0.cpp:-Og debug:src/lib.cpp:unit1.cpp:-Og"
expected="$expected release:tokens/lexer.cpp:unit0.cpp:-O2 release:src/attribute.cpp:unit1.cpp:-O1 release:src/lib.cpp:unit1.cpp:-O1"
if [ "$got" != "$expected" ]; then
  failed "units and levels at -j2: got$got"; echo "expected$expected"
else
  echo "ok: at -j2, settings beside hot at -Og in debug, beside cold at -O1 in release"
fi

# The script itself, run as cargo runs it for an MSVC target.
cargo build --offline --quiet
script=$(ls -t "$CARGO_TARGET_DIR"/debug/build/wexel_derive-*/build-script-build | head -n 1)
mkdir -p "$work/out_dir"
if CARGO_MANIFEST_DIR="$root" OUT_DIR="$work/out_dir" HOST="$host" TARGET="$host" NUM_JOBS=1 \
  CARGO_CFG_TARGET_OS=windows CARGO_CFG_TARGET_ENV=msvc "$script" >"$work/out" 2>&1; then
  failed "an MSVC target: the script succeeded"
elif ! grep -q "MSVC is not supported" "$work/out" || [ "$(wc -l <"$work/out")" -ne 1 ]; then
  failed "an MSVC target: not one line saying so"; cat "$work/out"
else
  echo "ok: an MSVC target: one line, 'MSVC is not supported'"
fi

# A checkout at a path of awkward characters, built twice.
checkout="$work/a #\$\"b c"
mkdir -p "$checkout/tests"
# The crate's manifest and Rust sources, and every room that holds core sources.
rooms=$(grep -Ev '^[[:space:]]*(#|$)' core-sources.txt | cut -d/ -f1 | sort -u)
# shellcheck disable=SC2086
cp -r Cargo.toml core-sources.txt macro $rooms "$checkout/"
cp -r tests/bridge "$checkout/tests/"
rm -rf "$checkout"/tests/bridge/*/target
(
  cd "$checkout"
  export CARGO_TARGET_DIR="$checkout/target"
  cargo build --offline >"$work/first" 2>&1 || { cat "$work/first"; exit 1; }
  cargo build --offline -v >"$work/second" 2>&1 || { cat "$work/second"; exit 1; }
) || failed "a checkout at '$checkout' does not build"
if grep -q "warning" "$work/first" "$work/second"; then
  failed "a checkout at '$checkout' builds with warnings"; cat "$work/first" "$work/second"
elif grep -q "build-script-build" "$work/second"; then
  failed "a checkout at '$checkout' reruns the build script without a change"; cat "$work/second"
else
  echo "ok: a checkout at '$checkout' builds without warnings and stays fresh"
fi

[ "$failures" -eq 0 ] || { echo "tests/build_script.sh: $failures case(s) failed"; exit 1; }
echo "build script: all cases passed"

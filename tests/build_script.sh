#!/usr/bin/env bash
# The derive crate's build script as users meet it: a compiler that is
# missing, broken or older than C++20 fails with one line saying so; the
# host compiler is read from CXX_<host> (both spellings), HOST_CXX, then
# CXX; the user's CXXFLAGS override the script's flags; the command lines
# of each family of compilers (MSVC, Apple's clang, mingw-w64), from fake
# tools, and the line that says what to install; a checkout whose path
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

# The script itself, run as cargo runs it on other hosts (MSVC, macOS,
# mingw-w64), with fake tools on PATH that record their command lines and
# make the files asked of them: the flags, the archive and the link lines
# each family gets.
cargo build --offline --quiet
script=$(ls -t "$CARGO_TARGET_DIR"/debug/build/wexel_derive-*/build-script-build | head -n 1)
fake="$work/fake"
mkdir -p "$fake"
cat >"$fake/tool" <<'EOF'
#!/bin/sh
# Records "NAME ARGS", creates the object or archive it is asked for and
# answers -print-file-name=LIB with a file of that name.
dir=$(dirname "$0")
echo "$(basename "$0") $*" >>"$dir/log"
prev=
for arg in "$@"; do
  case "$arg" in
    /Fo*) : >"${arg#/Fo}" ;;
    /OUT:*) : >"${arg#/OUT:}" ;;
    -print-file-name=*) : >"$dir/${arg#-print-file-name=}"; echo "$dir/${arg#-print-file-name=}" ;;
  esac
  case "$prev" in -o | crs) : >"$arg" ;; esac
  prev=$arg
done
EOF
chmod +x "$fake/tool"
for name in cl.exe clang-cl lib.exe llvm-lib c++ ar; do ln -sf tool "$fake/$name"; done

# NAME ENV...: runs the script with the fake tools; its output goes to
# $work/NAME.out, the tools' command lines to $work/NAME.log.
run_script() {
  local name=$1
  shift
  rm -rf "$work/out_$name" "$fake/log"
  mkdir -p "$work/out_$name"
  env -u CXX -u CXXFLAGS -u AR -u HOST_CXX -u "CXX_$host" -u "CXX_${host//-/_}" PATH="$fake:$PATH" \
    CARGO_MANIFEST_DIR="$root" OUT_DIR="$work/out_$name" HOST="$host" TARGET="$host" NUM_JOBS=2 PROFILE=debug \
    CARGO_CFG_TARGET_ENV= CARGO_CFG_TARGET_FEATURE= "$@" "$script" >"$work/$name.out" 2>&1
  local status=$?
  touch "$fake/log"
  mv "$fake/log" "$work/$name.log"
  return $status
}
# NAME WHAT FILE PATTERN: PATTERN (an extended regex) must match a line of FILE.
expect() {
  if grep -Eq -- "$4" "$3"; then return 0; fi
  failed "$1: $2"; cat "$3"
  return 1
}
# NAME WHAT FILE PATTERN: no line of FILE may match PATTERN.
refuse() {
  if ! grep -Eq -- "$4" "$3"; then return 0; fi
  failed "$1: $2"; grep -E -- "$4" "$3"
  return 1
}
# NAME WHAT FILE PATTERN: every line of FILE must match PATTERN.
all_match() {
  if ! grep -Evq -- "$4" "$3"; then return 0; fi
  failed "$1: $2"; grep -Ev -- "$4" "$3"
  return 1
}
compiles() { grep -E -- ' (-c|/c) ' "$work/$1.log"; }

# MSVC: cl.exe from PATH by default, its flags, the dynamic C runtime as
# Rust's, /O1 in a debug build, lib.exe, nothing but the core to link.
if run_script msvc CARGO_CFG_TARGET_OS=windows CARGO_CFG_TARGET_ENV=msvc; then
  compiles msvc >"$work/compiles"
  expect msvc "no unit compiled by cl.exe" "$work/compiles" '^cl\.exe ' &&
    all_match msvc "a unit without the MSVC flags" "$work/compiles" \
      '^cl\.exe /nologo /std:c\+\+20 /EHsc /Zc:__cplusplus /utf-8 /Gy /Gw /MD /I.* /O1 /c .*unit[0-9]+\.cpp /Fo.*unit[0-9]+\.obj$' &&
    refuse msvc "a GNU flag" "$work/compiles" ' -(std|f|O|o) ' &&
    expect msvc "no archive by lib.exe" "$work/msvc.log" '^lib\.exe /nologo /OUT:.*/wexel_core\.lib .*unit0\.obj' &&
    expect msvc "the core is not linked" "$work/msvc.out" '^cargo:rustc-link-lib=static=wexel_core$' &&
    expect msvc "no command line for cargo -vv to show" "$work/msvc.out" '^running: cl\.exe /nologo /std:c\+\+20 .* /c ' &&
    refuse msvc "a C++ runtime of the GNU kind or -z defs" "$work/msvc.out" 'stdc\+\+|c\+\+abi|-z,defs' &&
    refuse msvc "the compiler was asked for a runtime archive" "$work/msvc.log" 'print-file-name' &&
    echo "ok: MSVC: cl.exe /std:c++20 /EHsc /MD /O1, lib.exe, wexel_core.lib"
else
  failed "MSVC: the script failed"; cat "$work/msvc.out"
fi

# MSVC in a release build with a static C runtime; clang-cl with llvm-lib.
if run_script msvc_release CARGO_CFG_TARGET_OS=windows CARGO_CFG_TARGET_ENV=msvc PROFILE=release \
  CARGO_CFG_TARGET_FEATURE=crt-static,sse2 CXX=clang-cl; then
  compiles msvc_release >"$work/compiles"
  expect msvc_release "the hot unit is not at /O2" "$work/compiles" '^clang-cl .* /MT .* /O2 /c .*unit0\.cpp' &&
    expect msvc_release "no unit at /O1" "$work/compiles" ' /O1 /c ' &&
    refuse msvc_release "the DLL runtime with crt-static" "$work/compiles" ' /MD ' &&
    expect msvc_release "no archive by llvm-lib" "$work/msvc_release.log" '^llvm-lib /nologo /OUT:' &&
    echo "ok: MSVC release: clang-cl, /MT with crt-static, /O2 for the hot unit, llvm-lib"
else
  failed "MSVC release: the script failed"; cat "$work/msvc_release.out"
fi

# More jobs than units: every source in exactly one unit, in the list's
# order, with platform.cpp last in its unit. A debug build deals the parts
# out afresh (at three jobs, `hot` with its part boundary intact and the
# boundary of `cold` moved); a release build keeps its levels apart and cuts
# the unit of the most parts.
listed=$(grep -Ev '^[[:space:]]*(#|$)' core-sources.txt | tr '\n' ' ')
while IFS='|' read -r profile jobs units first_of_unit1 level_of_unit0; do
  name="parts_${profile}_j$jobs"
  if ! run_script "$name" PROFILE="$profile" NUM_JOBS="$jobs" CARGO_CFG_TARGET_OS=linux CARGO_CFG_TARGET_ENV=gnu; then
    failed "$name: the script failed"; cat "$work/$name.out"; continue
  fi
  made=$(ls "$work/out_$name"/unit*.cpp | wc -l)
  all=$(cat $(ls "$work/out_$name"/unit*.cpp | sort -V) | sed -n 's/^#include "\(.*\)"$/\1 /p' | tr -d '\n')
  last_of=$(for unit in "$work/out_$name"/unit*.cpp; do tail -n 1 "$unit"; done)
  got_first=$(sed -n '2s/^#include "\(.*\)"$/\1/p' "$work/out_$name/unit1.cpp")
  got_level=$(compiles "$name" | grep "unit0\.cpp" | grep -oE ' -O[0-9g]' | tr -d ' ')
  if [ "$made" -ne "$units" ]; then
    failed "$name: $made units, not $units"
  elif [ "$all" != "$listed" ]; then
    failed "$name: the units do not hold the list in order"; echo "got:  $all"; echo "list: $listed"
  elif ! echo "$last_of" | grep -q platform/platform.cpp; then
    failed "$name: platform.cpp is not last in its unit"; echo "$last_of"
  elif [ "$got_first" != "$first_of_unit1" ] || [ "$got_level" != "$level_of_unit0" ]; then
    failed "$name: unit1 starts at $got_first (not $first_of_unit1), unit0 at $got_level (not $level_of_unit0)"
  else
    echo "ok: $profile at -j$jobs: $units units, each source once, cut along the parts"
  fi
done <<'EOF'
debug|1|2|toolkit/src/parse/generics.cpp|-Og
debug|2|2|toolkit/src/parse/generics.cpp|-Og
debug|3|3|toolkit/src/error/error.cpp|-Og
debug|4|4|tokens/render.cpp|-Og
debug|16|4|tokens/render.cpp|-Og
release|2|2|toolkit/src/error/error.cpp|-O2
release|3|3|toolkit/src/error/error.cpp|-O2
release|4|4|tokens/render.cpp|-O2
EOF

# macOS: Apple's clang as c++, the deployment target asked for, libc++ from
# the system, `ar`, no ELF-only flags.
if run_script macos CARGO_CFG_TARGET_OS=macos CARGO_CFG_TARGET_VENDOR=apple MACOSX_DEPLOYMENT_TARGET=11.0; then
  compiles macos >"$work/compiles"
  all_match macos "a unit without the flags of Apple's clang" "$work/compiles" \
    '^c\+\+ -std=c\+\+20 -pipe -fvisibility=hidden -ffunction-sections -fdata-sections -fPIC -mmacosx-version-min=11\.0 -I.* -Og -c .*unit[0-9]+\.cpp -o .*unit[0-9]+\.o$' &&
    expect macos "no archive by ar" "$work/macos.log" '^ar crs .*/libwexel_core\.a ' &&
    expect macos "libc++ is not linked from the system" "$work/macos.out" '^cargo:rustc-link-lib=dylib=c\+\+$' &&
    refuse macos "a static C++ runtime, libstdc++ or -z defs" "$work/macos.out" 'static=c\+\+|stdc\+\+|-z,defs' &&
    echo "ok: macOS: -std=c++20 -mmacosx-version-min=11.0, ar, libc++ from the system"
else
  failed "macOS: the script failed"; cat "$work/macos.out"
fi

# mingw-w64: the GNU flags without -fPIC and -fno-plt, libstdc++ and
# winpthread linked statically, so that no DLL of the compiler is needed.
if run_script mingw CARGO_CFG_TARGET_OS=windows CARGO_CFG_TARGET_ENV=gnu; then
  compiles mingw >"$work/compiles"
  expect mingw "no unit compiled at -std=c++20" "$work/compiles" '^c\+\+ -std=c\+\+20 ' &&
    refuse mingw "-fPIC or -fno-plt" "$work/compiles" '-fPIC|-fno-plt' &&
    expect mingw "libstdc++ is not linked statically" "$work/mingw.out" '^cargo:rustc-link-lib=static=stdc\+\+$' &&
    expect mingw "winpthread is not linked statically" "$work/mingw.out" '^cargo:rustc-link-lib=static=winpthread$' &&
    refuse mingw "a dynamic C++ runtime" "$work/mingw.out" 'dylib=' &&
    echo "ok: mingw-w64: no -fPIC, libstdc++ and winpthread static"
else
  failed "mingw-w64: the script failed"; cat "$work/mingw.out"
fi

# No compiler: one line, saying what to install on that host.
while IFS='|' read -r name settings install; do
  # shellcheck disable=SC2086
  if run_script "missing_$name" PATH="/nonexistent" $settings; then
    failed "$name without a compiler: the script succeeded"
  elif [ "$(wc -l <"$work/missing_$name.out")" -ne 1 ] || ! grep -qF "$message; set CXX or $install" "$work/missing_$name.out"; then
    failed "$name without a compiler: not the one line naming '$install'"; cat "$work/missing_$name.out"
  else
    echo "ok: $name without a compiler: one line, '$install'"
  fi
done <<'EOF'
MSVC|CARGO_CFG_TARGET_OS=windows CARGO_CFG_TARGET_ENV=msvc|build from a Developer Command Prompt of Visual Studio 2019 16.11
macOS|CARGO_CFG_TARGET_OS=macos CARGO_CFG_TARGET_VENDOR=apple|install the Xcode Command Line Tools 14.3
mingw-w64|CARGO_CFG_TARGET_OS=windows CARGO_CFG_TARGET_ENV=gnu|install a mingw-w64 g++ 10
Linux|CARGO_CFG_TARGET_OS=linux CARGO_CFG_TARGET_ENV=gnu|install g++ 10, clang 10 or later
EOF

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

#!/usr/bin/env bash
# The one list of the system packages this repository needs, and their
# installation. demo.sh, test.sh and .ci/run call it before any long work.
#
#   tools/install-deps.sh demo        what ./demo.sh needs
#   tools/install-deps.sh runtime     what runtime/test.sh needs
#   tools/install-deps.sh test        what ./test.sh needs (all of the above)
#   tools/install-deps.sh --dry-run test   print what is missing, install nothing
#
# Missing Debian packages are installed with apt-get when this may (as root
# or with passwordless sudo); otherwise it prints the one command to run and
# fails. Without dpkg (not Debian), it only warns: the registry of packaged
# crates and the tools must then be set up by hand.
set -euo pipefail

# Debian's packaged crates, used offline through the directory source in
# runtime/.cargo/config.toml. The demo and the runtime's tests derive serde's
# traits, hence serde_derive. rmp-serde and serde_cbor are the peers of the
# runtime's benchmark; as dev-dependencies of the runtime they are part of the
# workspace's lock file, so every build of the workspace needs them present.
demo_packages=(librust-serde-dev librust-serde-derive-dev librust-rmp-serde-dev librust-serde-cbor-dev)
runtime_packages=("${demo_packages[@]}" librust-trybuild-dev)
# The C++ builds and tests (CMake presets, GoogleTest), the fuzz targets
# (clang with its sanitizer and libFuzzer runtimes), memcheck of the
# command-line tool, the compile-fail cases (trybuild), the micro-benchmarks
# (Google Benchmark), the compile-time benchmarks' script, the format
# check (clang-format 14) and the Windows cross build (mingw-w64 with posix
# threads, GoogleTest's sources to build it for Windows, wine to run it).
test_packages=("${runtime_packages[@]}" cmake make g++ clang libclang-rt-14-dev valgrind
               libgtest-dev libbenchmark-dev python3 clang-format-14
               g++-mingw-w64-x86-64-posix googletest wine wine64)

me="${WEXEL_DEPS_CALLER:-tools/install-deps.sh}"
dry_run=0
groups=()
for arg in "$@"; do
  case "$arg" in
    --dry-run) dry_run=1 ;;
    demo | runtime | test) groups+=("$arg") ;;
    -h | --help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "$me: unknown argument $arg (demo, runtime, test or --dry-run)" >&2; exit 2 ;;
  esac
done
[ ${#groups[@]} -gt 0 ] || groups=(test)

wanted=()
for group in "${groups[@]}"; do
  list="${group}_packages[@]"
  wanted+=("${!list}")
done

if ! command -v cargo >/dev/null 2>&1 && [ ! -x "$HOME/.cargo/bin/cargo" ]; then
  echo "$me: cargo is not installed; install Rust with rustup (https://rustup.rs), then run this again" >&2
  exit 1
fi
# The derive's build script compiles its C++ core with $CXX, else c++.
if [ -z "${CXX:-}" ] && ! command -v c++ >/dev/null 2>&1; then
  wanted+=(g++)
fi

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "$me: warning: no dpkg here; make sure these (Debian's names) are installed: ${wanted[*]}" >&2
  exit 0
fi

missing=()
for p in "${wanted[@]}"; do
  case " ${missing[*]} " in *" $p "*) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "$dry_run" = 1 ]; then
  echo "$me: missing: ${missing[*]}"
  exit 0
fi
install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}")
if [ "$(id -u)" = 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "$me: missing packages; install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "$me: installing ${missing[*]}"
# apt-get's progress is shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() {
  if ! "${sudo[@]}" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
}
# Fresh package lists first, so that a new machine's stale or empty lists
# cannot make the install fail; a failed update (no network) may still leave
# the packages in apt's cache, so the install is tried anyway.
quietly apt-get update -qq || echo "$me: apt-get update failed; trying the install anyway" >&2
quietly "${install[@]}" || { echo "$me: could not install ${missing[*]}" >&2; exit 1; }

#!/usr/bin/env bash
# Runs every test of the project: the C++ unit tests (optimised and under
# AddressSanitizer + UndefinedBehaviorSanitizer), the command-line tool under
# valgrind, short runs of the fuzz targets, the bridge's cargo tests and the
# runtime's end-to-end and compile-fail tests, and the packaging of both
# crates. Installs the packages they need first (tools/install-deps.sh
# test). Ends with one line counting every test that ran.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v cargo >/dev/null 2>&1 && [ -x "$HOME/.cargo/bin/cargo" ]; then
  export PATH="$HOME/.cargo/bin:$PATH"
fi
WEXEL_DEPS_CALLER=test.sh tools/install-deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
step() { printf '\n==> %s\n' "$*"; }
run() { "$@" 2>&1 | tee -a "$log"; }

step "layering: every room of the core includes only the rooms below it"
run tests/check_layers.sh

step "formatting: C++ sources (clang-format 14) and Rust crates (rustfmt)"
run tools/format.sh --check

step "the core as one translation unit (no name clash hides behind the unit split)"
run tests/check_one_unit.sh

step "C++ unit tests (dev)"
run cmake --workflow --preset dev

step "C++ unit tests (asan)"
run cmake --workflow --preset asan

step "Windows: the core's unit tests and wexel-expand cross-built with mingw-w64, run under wine, expansions byte for byte as on Linux"
run tests/windows.sh

step "command-line tool under valgrind memcheck"
run fuzz/memcheck.sh --no-build

step "fuzz targets: seeds, regressions and a short run each"
run fuzz/run.sh --short

step "the build script: missing, broken and pre-C++20 compilers, the host's variables, MSVC, awkward paths (cargo)"
run tests/build_script.sh

step "bridge tests (cargo)"
run cargo test --offline --workspace

step "clippy: the derive crate, its bridge and the bridge's test crates, warnings denied"
run cargo clippy --offline --workspace --all-targets -- -D warnings

step "runtime, end-to-end and compile-fail tests (cargo)"
run runtime/test.sh

step "the platform check: the crate a Windows or macOS user builds to try the derives there (cargo)"
run cargo test --offline --manifest-path tests/platform_check/Cargo.toml \
  --config 'source.crates-io.replace-with="debian"' --config 'source.debian.directory="/usr/share/cargo/registry"'

step "packaging: each crate builds from its package alone"
run tools/package-check.sh

step "wexel-expand: the fixture crate's expected expansion, pasted in, builds (cargo)"
run python3 tests/expand_crate/check_pasted.py

step "compile-time benchmarks, smoke run (figures only)"
run python3 bench/run.py --smoke

# ctest: "100% tests passed, 0 tests failed out of N"; cargo: "test result: ok. N passed; M failed; ..."; tests/windows.sh: "N passed, M failed"
awk '
  /tests passed, [0-9]+ tests failed out of [0-9]+/ { f += $(NF-5); p += $NF - $(NF-5) }
  /^[0-9]+ passed, [0-9]+ failed$/ { p += $1; f += $3 }
  /^test result: / { for (i = 1; i <= NF; i++) { if ($(i) ~ /^passed;/) p += $(i-1); if ($(i) ~ /^failed;/) f += $(i-1) } }
  END { printf "\ntotal: %d passed, %d failed\n", p, f }
' "$log"

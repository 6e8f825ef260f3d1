#!/usr/bin/env bash
# Runs every test of the project: the C++ unit tests (optimised and under
# AddressSanitizer + UndefinedBehaviorSanitizer), the bridge's cargo tests and
# the runtime workspace's end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

step() { printf '\n==> %s\n' "$*"; }

step "C++ unit tests (dev)"
cmake --workflow --preset dev

step "C++ unit tests (asan)"
cmake --workflow --preset asan

if [ -d tests/bridge ]; then
  step "bridge tests (cargo)"
  cargo test --offline --workspace
fi

if [ -x runtime/test.sh ]; then
  step "runtime and end-to-end tests (cargo)"
  runtime/test.sh
fi

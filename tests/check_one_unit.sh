#!/usr/bin/env bash
# Compiles the whole core (every source of core-sources.txt) as one
# translation unit, with each of g++ and clang++ that is installed: the
# build script groups the sources into unity units that depend on the
# number of jobs, so two helpers of the same name in different sources must
# clash here rather than on some machine's split. Syntax and warnings only.
set -euo pipefail
cd "$(dirname "$0")/.."

unit=$(mktemp --suffix=.cpp)
trap 'rm -f "$unit"' EXIT
grep -Ev '^[[:space:]]*(#|$)' core-sources.txt | sed 's|.*|#include "&"|' >"$unit"

compilers=()
for cxx in g++ clang++; do command -v "$cxx" >/dev/null && compilers+=("$cxx"); done
[ "${#compilers[@]}" -gt 0 ] || { echo "tests/check_one_unit.sh: neither g++ nor clang++ is installed" >&2; exit 2; }
for cxx in "${compilers[@]}"; do
  "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. "$unit"
  echo "one unit: the core compiles as a single translation unit with $cxx"
done

#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang, ASan + UBSan) and
# runs them: first over the checked-in seeds and regression inputs, then
# fuzzing for the given time.
#
#   fuzz/run.sh --short                   about a minute per target (CI)
#   fuzz/run.sh --time SECONDS            SECONDS per target
#   fuzz/run.sh --time 3600 --jobs 6      six worker processes per target
#   fuzz/run.sh --target derive ...       only one target (lex, derive, attribute)
#   fuzz/run.sh --no-build ...            use the targets already built
#   fuzz/run.sh --work DIR ...            build and keep everything in DIR
#
# The targets are built in DIR (build/fuzz unless given), new inputs
# collect in DIR/corpus/<target>, crashes and their inputs in
# DIR/artifacts/<target>, logs in DIR/<target>.log; none of them is
# checked in. A crash fails the script;
# its input belongs in fuzz/regressions/<target>/ once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
jobs=1
build=1
work=build/fuzz
targets=(lex derive attribute)
while [ $# -gt 0 ]; do
  case "$1" in
    --short) seconds=60 ;;
    --time) seconds="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --target) targets=("$2"); shift ;;
    --no-build) build=0 ;;
    --work) work="$2"; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) echo "fuzz/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

# The targets are built in DIR too, so that a run elsewhere cannot replace
# them under this one.
if [ "$build" = 1 ]; then
  cmake --preset fuzz -B "$work" >/dev/null
  cmake --build "$work" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}"
fi

bin="$work/fuzz"
# Largest input per target: enough for a definition with settings; longer
# inputs only slow the search down.
declare -A max_len=([lex]=8192 [derive]=4096 [attribute]=2048)

status=0
summary=()
for t in "${targets[@]}"; do
  exe="$bin/wexel_fuzz_$t"
  [ -x "$exe" ] || { echo "no fuzz target $exe" >&2; exit 2; }
  corpus="$work/corpus/$t"
  artifacts="$work/artifacts/$t"
  log="$work/$t.log"
  mkdir -p "$corpus" "$artifacts"
  seeds=("fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && seeds+=("fuzz/regressions/$t")

  options=(-max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048
           -dict=fuzz/rust.dict -artifact_prefix="$artifacts/" -print_final_stats=1)
  # The derive targets write the generator's warning line on standard error
  # for many inputs; libFuzzer keeps its own and the sanitizers' reports.
  [ "$t" != lex ] && options+=(-close_fd_mask=2)

  echo "==> $t: seeds and regressions"
  if ! "$exe" "${options[@]}" -runs=0 "${seeds[@]}" >"$log.seeds" 2>&1; then
    cat "$log.seeds"; echo "FAILED: $t on a checked-in input" >&2; status=1; continue
  fi

  echo "==> $t: fuzzing for ${seconds}s with $jobs job(s)"
  start=$(date +%s)
  if [ "$jobs" -gt 1 ]; then
    run=("$exe" "${options[@]}" -max_total_time="$seconds" -fork="$jobs" "$corpus" "${seeds[@]}")
  else
    run=("$exe" "${options[@]}" -max_total_time="$seconds" "$corpus" "${seeds[@]}")
  fi
  if ! "${run[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"; echo "FAILED: $t (log $log, inputs in $artifacts)" >&2; status=1
  fi
  elapsed=$(( $(date +%s) - start ))
  # Executions: the final statistics of a plain run, the last status line
  # of a forked one.
  execs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -n 1 || true)
  [ -n "$execs" ] || execs=$(grep -Eo '^#[0-9]+:' "$log" | tail -n 1 | tr -d '#:' || true)
  summary+=("$(printf '%-10s %12s executions in %5ss' "$t" "${execs:-?}" "$elapsed")")
done

echo
printf '%s\n' "${summary[@]}"
exit $status

#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz program for SECONDS (default 60), starting from
# the committed seed corpus. New inputs collect in build/fuzz/corpus/<program>; an input that
# crashes a module or breaks a promise is saved as build/fuzz/artifacts/<program>-crash-...
# and fails the run. Prints, per program, the executions and the coverage libFuzzer reached.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz
cmake --build --preset fuzz

mkdir -p build/fuzz/artifacts
for program in fuzz_matrixdec fuzz_matrixenc fuzz_utilkit fuzz_panel_message; do
  echo "== $program, $seconds s"
  work=build/fuzz/corpus/$program
  log=build/fuzz/$program.log
  mkdir -p "$work"
  if ! "build/fuzz/bin/$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$program-" "$work" "tests/fuzz/corpus/$program" \
    >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "FAIL $program: the input is in build/fuzz/artifacts; replay it with build/fuzz/bin/$program FILE" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$log"
done

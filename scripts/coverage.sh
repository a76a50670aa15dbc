#!/usr/bin/env bash
# Line and branch coverage of the framework (sdk/), the plug-ins (modules/) and the host
# (host/: pxhost, the live client, the real-time watch) by the native tests. Builds
# everything with --coverage in a build folder of its own, runs every test, prints a
# per-file summary, the totals and each folder's lines and branches on standard output
# and writes an HTML report to build/coverage/html/index.html.
#
# Branches that only exist for exceptions thrown by the standard library are left out
# (--exclude-throw-branches): no exception may cross the plug-in boundary, so those
# paths are not behaviour the tests could or should reach.
#
# The real-time watch counts the allocations and file calls that the coverage runtime makes
# itself while it writes its counts, so gcov computes a few of the watch's branch counts as
# negative, which gcovr cannot read: those lines are skipped (--gcov-ignore-parse-errors,
# warning on standard error) and the rest of the watch's file is still measured.
#
# Usage: scripts/coverage.sh [ctest arguments...]   (for example -R Gui to run a subset)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v gcovr >/dev/null || { echo "gcovr is missing: run scripts/install-deps.sh" >&2; exit 1; }

build=build/coverage
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="--coverage" \
  -DCMAKE_EXE_LINKER_FLAGS="--coverage" \
  -DCMAKE_MODULE_LINKER_FLAGS="--coverage" \
  -DCMAKE_SHARED_LINKER_FLAGS="--coverage" \
  -DPX_BUILD_BENCH=OFF >/dev/null
# Counts from an earlier run would add up with this one (and the build's own runs of the
# test programs, which list their tests, would clash with counts of older objects).
find "$build" -name '*.gcda' -delete
cmake --build "$build"
find "$build" -name '*.gcda' -delete
# A failing test still leaves its counts: report them, then fail.
status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?

report="$build/html"
mkdir -p "$report"
gcovr --root . "$build" --filter 'sdk/' --filter 'modules/' --filter 'host/' \
  --exclude-throw-branches --gcov-ignore-parse-errors \
  --txt - --print-summary \
  --html-details "$report/index.html" --html-title "Coverage of sdk/, modules/ and host/"
# Each folder's summary alone; its per-file table goes to a file of the build, never to
# /dev/null, which gcovr, writing as root, would replace with a regular file.
for folder in sdk modules host; do
  echo "$folder/:"
  # The skipped lines were reported above.
  gcovr --root . "$build" --filter "$folder/" --exclude-throw-branches --gcov-ignore-parse-errors \
    --txt "$build/$folder-files.txt" --print-summary 2>/dev/null | grep -E '^(lines|branches):'
done
echo "HTML report: $report/index.html"
exit "$status"

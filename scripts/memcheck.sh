#!/usr/bin/env bash
# Runs the native test program once, as one process, under valgrind's memory checker: any
# invalid access, use of uninitialised memory or leak fails the run. Needs the native preset
# built. Programs the tests start (pxhost) run natively; valgrind watches px_tests itself.
# Usage: scripts/memcheck.sh [GTEST_FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/native/tests/px_tests
[ -x "$program" ] || { echo "no $program: build the native preset first" >&2; exit 1; }

valgrind --error-exitcode=1 --leak-check=full --quiet "$program" --gtest_brief=1 \
  --gtest_filter="${1:-*}"

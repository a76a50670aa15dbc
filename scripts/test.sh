#!/usr/bin/env bash
# Every test of the project: builds and tests the 64-bit and 32-bit Linux presets,
# builds the Windows deliverables and inspects their exports and imports, then the
# reliability checks: the tests under sanitizers, the native tests under valgrind, and a
# minute of each fuzz program (docs/reliability.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

for preset in native linux32; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== win32"
cmake --preset win32
cmake --build --preset win32

echo "== exported symbols"
scripts/inspect_exports.sh build/win32/plugins/*.dll build/win32/plugins/*.pxm \
  build/native/plugins/*.so build/linux32/plugins/*.so

echo "== sanitize"
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

echo "== valgrind"
scripts/memcheck.sh

echo "== fuzz"
scripts/fuzz.sh 60

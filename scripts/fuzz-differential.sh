#!/usr/bin/env bash
# Plays fuzz inputs through both builds of each plug-in, the 32-bit Linux library and the
# shipped Windows file (through the 32-bit host's PE loader, under qemu-i386), and compares
# every output sample, state change and answer bit for bit: first each fuzz program's
# committed corpus, then inputs made from it for SECONDS (default 60) a plug-in. Needs the
# linux32 and win32 presets built. A difference, a crash or a hang (more than the budget
# plus HANG_SECONDS) fails the run with its input saved in build/linux32/differential/.
# Usage: scripts/fuzz-differential.sh [SECONDS [SEED]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
seed=${2:-1}
hang_seconds=120

program=build/linux32/bin/fuzz_differential
findings=build/linux32/differential
declare -A windows_file=(
  [matrixdec]=build/win32/plugins/matrixdec.dll
  [matrixenc]=build/win32/plugins/matrixenc.dll
  [utilkit]=build/win32/plugins/utilkit.pxm
)
mkdir -p "$findings"
for plugin in matrixdec matrixenc utilkit; do
  echo "== $plugin: the linux32 library against ${windows_file[$plugin]}, $seconds s"
  if ! timeout --kill-after=5 $((seconds + hang_seconds)) qemu-i386 "$program" "$plugin" \
    "build/linux32/plugins/$plugin.so" "${windows_file[$plugin]}" "$seconds" "$seed" \
    "$findings" "tests/fuzz/corpus/fuzz_$plugin"; then
    echo "FAIL $plugin: the inputs are in $findings ($plugin-current: the one that crashed or hung)" >&2
    exit 1
  fi
done

#!/usr/bin/env bash
# The real-time checks on the Windows files themselves, in the 32-bit pxhost, whose
# msvcrt.dll and KERNEL32.dll functions count the calls: each module of the fixture
# realtime_faults.dll fails its check with the call named alike in the text, JSON and JUnit
# reports, and the module's function it was first called from, and the shipped files and
# the example pass every real-time check.
# Needs the win32 and linux32 builds.
set -euo pipefail
cd "$(dirname "$0")/.."
pxhost32="qemu-i386 build/linux32/bin/pxhost"
only=(--only realtime-allocation --only realtime-locks --only realtime-io)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
$pxhost32 validate --quick --seed 20240601 "${only[@]}" --json --junit "$scratch/report.xml" \
  build/win32/fixtures/realtime_faults.dll >"$scratch/report.json" 2>"$scratch/report.txt" ||
  status=$?
[ "$status" -eq 1 ] || { echo "realtime_faults.dll: exit status $status, not 1" >&2; exit 1; }
for reason in "calls malloc " "calls EnterCriticalSection " "calls fwrite 1 time while processing"; do
  for report in report.txt report.json report.xml; do
    grep -qF "$reason" "$scratch/$report" ||
      { echo "realtime_faults.dll: \"$reason\" missing from $report" >&2; exit 1; }
  done
done
# Each finding names the module's own code that made the call, from the file's separate
# debug symbols, past the runtime's operator new and string code that called malloc.
for caller in "malloc first from px_trampoline<&fixture::OneInOneOut<(anonymous namespace)::Allocates>::process>" \
  "malloc first from px_trampoline<&fixture::OneInOneOut<(anonymous namespace)::ReservesText>::process>" \
  "EnterCriticalSection first from px_trampoline<&fixture::OneInOneOut<(anonymous namespace)::Locks>::process>"; do
  grep -qF "$caller" "$scratch/report.txt" ||
    { echo "realtime_faults.dll: no \"$caller\" in the report" >&2; exit 1; }
done
if grep -qE "first from (operator new|std::)" "$scratch/report.txt"; then
  echo "realtime_faults.dll: a finding names the runtime's code, not the module's" >&2
  exit 1
fi
failed=$(grep -c "^    failed   realtime-" "$scratch/report.txt" || true)
[ "$failed" -eq 4 ] || { echo "realtime_faults.dll: $failed checks failed, not 4" >&2; exit 1; }

$pxhost32 validate --quick "${only[@]}" build/win32/plugins/matrixdec.dll \
  build/win32/plugins/matrixenc.dll build/win32/plugins/utilkit.pxm \
  build/win32/examples/example.dll >/dev/null
echo "real-time checks of the Windows files: as expected"

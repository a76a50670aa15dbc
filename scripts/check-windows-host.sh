#!/usr/bin/env bash
# The Windows files in pxhost as Windows would judge them, after the win32, native and
# linux32 builds: a copy of matrixdec.dll importing a name msvcrt.dll does not export is
# not loaded, naming it; one importing a name Windows exports but this host does not
# provide loads, and validate warns of it in the checks that call it, without a core dump,
# while the other checks give their own verdicts; a valid module reading the clocks,
# sleeping and taking a std::mutex (imports only system DLLs) validates; the 64-bit pxhost
# runs the Windows files through the 32-bit one.
set -euo pipefail
cd "$(dirname "$0")/.."
pxhost32=(qemu-i386 build/linux32/bin/pxhost)
pxhost64=build/native/bin/pxhost
windows=build/win32/plugins
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
complain() { echo "check-windows-host: $*" >&2; failed=1; }
# expect STATUS PATTERN COMMAND...: runs COMMAND, which must end with STATUS and print a line
# matching PATTERN, and no line about a core dump.
expect() {
  local status=$1 pattern=$2 actual=0
  shift 2
  "$@" >"$work/out" 2>&1 || actual=$?
  [ "$actual" -eq "$status" ] || complain "$* ended with $actual, not $status"
  grep -q -- "$pattern" "$work/out" || complain "$* printed no line with \"$pattern\""
  if grep -qi "core dumped\|uncaught target signal" "$work/out"; then
    complain "$* reported a core dump"
  fi
}

sed 's/malloc/mallod/' "$windows/matrixdec.dll" >"$work/mallod.dll"
sed 's/malloc/_msize/' "$windows/matrixdec.dll" >"$work/msize.dll"

"$pxhost64" tone "$work/in.wav" --channels 2 >/dev/null
no_export='msvcrt.dll has no export "mallod"'
expect 1 "$no_export" "${pxhost32[@]}" list "$work/mallod.dll"
expect 1 "$no_export" "${pxhost32[@]}" pins "$work/mallod.dll" 0
expect 1 "$no_export" "${pxhost32[@]}" validate --quick "$work/mallod.dll"
expect 1 "$no_export" "${pxhost32[@]}" render "$work/mallod.dll" 0 "$work/in.wav" "$work/out.wav"
expect 0 "ZK_Mid/SideToStereo-A" "${pxhost32[@]}" list "$work/msize.dll"
expect 0 'uses msvcrt.dll!_msize, which pxhost cannot run' \
  "${pxhost32[@]}" validate --quick "$work/msize.dll"
grep -q '^  success  registry-dense' "$work/out" ||
  complain "validate hid the other checks' verdicts behind the function pxhost cannot run"
expect 0 "PASSED" "${pxhost32[@]}" validate --quick build/win32/fixtures/clock_and_mutex.dll
scripts/inspect_exports.sh build/win32/fixtures/clock_and_mutex.dll >/dev/null ||
  complain "clock_and_mutex.dll imports more than the system DLLs"

expect 0 "ZK_Mid/SideToStereo-A" "$pxhost64" list "$windows/matrixdec.dll"
expect 0 "PASSED" "$pxhost64" validate --quick "$windows/utilkit.pxm"
expect 0 "ZK_Mid/SideToStereo-A" env PX_PLUGIN_PATH="$windows" "$pxhost64" list matrixdec
expect 1 "msvcrt.dll has no export" "$pxhost64" list "$work/mallod.dll"

[ $failed -eq 0 ] && echo "check-windows-host: the Windows files are judged as Windows would"
exit $failed

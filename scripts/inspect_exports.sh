#!/usr/bin/env bash
# Verifies that every built plug-in exports exactly getModuleProperties and
# makeModule, and that a Windows plug-in imports nothing but system DLLs.
# Usage: inspect_exports.sh PLUGIN_FILE...
set -euo pipefail

expected=$'getModuleProperties\nmakeModule'
# DLLs every Windows installation has.
system_dlls='^(KERNEL32|msvcrt|USER32|ADVAPI32|GDI32|ntdll)\.dll$'
status=0

fail() {
  echo "FAIL $1: $2" >&2
  status=1
}

for file in "$@"; do
  [ -f "$file" ] || { fail "$file" "no such file"; continue; }
  case "$file" in
    *.dll | *.pxm)
      dump=$(i686-w64-mingw32-objdump -p "$file")
      grep -q 'file format pei-i386' <<<"$(i686-w64-mingw32-objdump -f "$file")" ||
        fail "$file" "not a 32-bit Windows library"
      exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^\t\[/{print $NF; next} on{on=0}' <<<"$dump" | sort)
      imports=$(awk '/DLL Name:/{print $3}' <<<"$dump" | sort -u)
      while read -r dll; do
        [[ "$dll" =~ $system_dlls ]] || fail "$file" "imports non-system DLL $dll"
      done <<<"$imports"
      ;;
    *.so)
      exports=$(nm -D --defined-only "$file" | awk '{print $NF}' | sort)
      ;;
    *)
      fail "$file" "unknown plug-in kind"
      continue
      ;;
  esac
  if [ "$exports" != "$expected" ]; then
    fail "$file" "exports [$(tr '\n' ' ' <<<"$exports")] instead of [getModuleProperties makeModule]"
  else
    echo "ok   $file: exports getModuleProperties, makeModule${imports:+; imports $(tr '\n' ' ' <<<"$imports")}"
  fi
  imports=""
done
exit $status

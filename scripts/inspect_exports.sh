#!/usr/bin/env bash
# Verifies that every built plug-in exports exactly getModuleProperties and
# makeModule, and that a Windows plug-in imports nothing but system DLLs and is built as
# users get it: no debug sections, no symbol table, no absolute path of the source or build
# folder inside, and a version resource carrying the project's version.
# Usage: inspect_exports.sh PLUGIN_FILE...
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

expected=$'getModuleProperties\nmakeModule'
# The two system DLLs the plug-ins may import (the PE loader of our host provides them).
system_dlls='^(KERNEL32|msvcrt)\.dll$'
status=0
file_failed=0

fail() {
  echo "FAIL $1: $2" >&2
  status=1
  file_failed=1
}

# README.md gives the Windows files' sizes ("each mid/side library is about N KB and
# `utilkit.pxm` about M KB", KB of 1000 bytes): each file within 5% of what it says.
readme_sizes=$(tr '\n' ' ' <"$root/README.md" |
  sed -n 's/.*each mid\/side library is about \([0-9]*\) KB and `utilkit.pxm` about \([0-9]*\) KB.*/\1 \2/p')
size_percent_allowed=5
check_size() {
  local file=$1 said
  case "$(basename "$file")" in
    matrixdec.dll | matrixenc.dll) said=${readme_sizes% *} ;;
    utilkit.pxm) said=${readme_sizes#* } ;;
    *) return ;;
  esac
  [ -n "$said" ] || { fail "$file" "README.md gives no size for it"; return; }
  local size difference
  size=$(stat -c %s "$file")
  difference=$((size - said * 1000))
  [ $((${difference#-} * 100)) -le $((said * 1000 * size_percent_allowed)) ] ||
    fail "$file" "is $(((size + 500) / 1000)) KB, README.md says about $said KB"
}

# The release properties of a Windows plug-in.
check_release() {
  local file=$1 paths=("$root") folder
  folder=$(cd "$(dirname "$file")" && pwd)
  # A file in build/<preset>/plugins/: the build folder need not lie inside the sources.
  [ "$(basename "$folder")" = plugins ] && paths+=("$(dirname "$folder")")
  if i686-w64-mingw32-objdump -h "$file" | grep -q ' \.debug_'; then
    fail "$file" "carries debug sections"
  fi
  i686-w64-mingw32-objdump -t "$file" | grep -q '^no symbols$' || fail "$file" "carries a symbol table"
  for path in "${paths[@]}"; do
    if grep -q -a -F "$path" "$file"; then
      fail "$file" "contains the build path $path"
    fi
  done
  # The version block's strings are UTF-16: VS_VERSION_INFO, then key/value pairs.
  local strings
  strings=$(strings -a -el "$file")
  grep -qx 'VS_VERSION_INFO' <<<"$strings" || fail "$file" "has no version resource"
  grep -A1 -x 'ProductVersion' <<<"$strings" | grep -qx "$version" ||
    fail "$file" "has no product version $version in its version resource"
}

for file in "$@"; do
  [ -f "$file" ] || { fail "$file" "no such file"; file_failed=0; continue; }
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
      check_release "$file"
      check_size "$file"
      ;;
    *.so)
      exports=$(nm -D --defined-only "$file" | awk '{print $NF}' | sort)
      ;;
    *)
      fail "$file" "unknown plug-in kind"
      file_failed=0
      continue
      ;;
  esac
  if [ "$exports" != "$expected" ]; then
    fail "$file" "exports [$(tr '\n' ' ' <<<"$exports")] instead of [getModuleProperties makeModule]"
  fi
  if [ $file_failed -eq 0 ]; then
    echo "ok   $file: exports getModuleProperties, makeModule${imports:+; imports $(tr '\n' ' ' <<<"$imports"); stripped, version $version}"
  fi
  imports=""
  file_failed=0
done
exit $status

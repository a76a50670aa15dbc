#!/usr/bin/env bash
# Builds the Windows plug-ins twice from copies of this source tree in two temporary folders
# of different names and depths, each a clean build of its own, and checks that the files
# users get are byte-identical.
# Usage: scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."

shipped=(matrixdec.dll matrixenc.dll utilkit.pxm)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fixed date for anything that would otherwise take the time of the build.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH

build_copy() {
  local source=$1
  mkdir -p "$source"
  # The tracked and new files of the working tree, as a fresh clone would have them.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null --files-from=- -cf - | tar -xf - -C "$source"
  (cd "$source" && cmake --preset win32 >/dev/null && cmake --build --preset win32 >/dev/null)
}

first="$work/a"
second="$work/second/copy/of/the/sources"
echo "building in two folders..."
build_copy "$first"
build_copy "$second"

status=0
for file in "${shipped[@]}"; do
  if cmp -s "$first/build/win32/plugins/$file" "$second/build/win32/plugins/$file"; then
    echo "same $(sha256sum "$first/build/win32/plugins/$file" | cut -d' ' -f1)  $file"
  else
    echo "FAIL $file differs between the two builds:" >&2
    cmp -l "$first/build/win32/plugins/$file" "$second/build/win32/plugins/$file" | head -5 >&2 || true
    status=1
  fi
done
exit $status

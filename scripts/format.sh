#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format and the style in .clang-format.
# Usage: scripts/format.sh            formats every source file in place
#        scripts/format.sh --check    changes nothing; lists the files whose formatting
#                                     differs and fails if there is any
# CLANG_FORMAT names another clang-format program (default: clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

# The tracked and new files of the working tree; outside a git checkout, every source file
# but the build folders.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
  else
    find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

differing=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  if [ $check -eq 1 ]; then
    if ! "$clang_format" --style=file "$file" | cmp -s - "$file"; then
      echo "not formatted: $file"
      differing=$((differing + 1))
    fi
  else
    "$clang_format" --style=file -i "$file"
  fi
done < <(list_sources)

if [ $differing -gt 0 ]; then
  echo "$differing file(s) differ from .clang-format: run scripts/format.sh" >&2
  exit 1
fi

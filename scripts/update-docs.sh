#!/usr/bin/env bash
# Regenerates the generated parts of the module guide from the built plug-ins: every pin
# table between a line "<!-- pxhost pins PLUGIN MODULE --markdown -->" and the next
# "<!-- end -->" in docs/modules/*.md, the transfer curve docs/modules/zk_4Shaping.svg, and
# the summary line of the validate example in docs/pxhost.md.
# Usage: scripts/update-docs.sh [BUILD_DIR]     (default: build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
pxhost="$build/bin/pxhost"
[ -x "$pxhost" ] || { echo "no $pxhost: build the native preset first" >&2; exit 1; }

marker='^<!-- pxhost pins ([^ ]+) (.+) --markdown -->$'
for page in docs/modules/*.md; do
  updated=$(mktemp)
  inside=0
  while IFS= read -r line || [ -n "$line" ]; do
    if [ $inside -eq 1 ]; then
      [ "$line" = "<!-- end -->" ] || continue
      inside=0
    fi
    printf '%s\n' "$line" >>"$updated"
    if [[ $line =~ $marker ]]; then
      "$pxhost" pins "$build/plugins/${BASH_REMATCH[1]}.so" "${BASH_REMATCH[2]}" --markdown >>"$updated"
      inside=1
    fi
  done <"$page"
  mv "$updated" "$page"
done

# The curve of the worked example on the four-segment shaping page.
"$pxhost" plot "$build/plugins/utilkit.so" zk_4Shaping docs/modules/zk_4Shaping.svg \
  --from -7 --to 1 --scale 10 --add-input --set Y2=-35 --set Y3=-20 --set Y4=-8 >/dev/null
# The validate example's summary line, from the run the example shows.
summary=$("$pxhost" validate --quick --seed 20240601 "$build"/plugins/*.so | grep '^summary: ')
updated=$(mktemp)
awk -v line="$summary" '/^summary: [0-9]+ plug-ins?, /{print line; next} {print}' docs/pxhost.md >"$updated"
mv "$updated" docs/pxhost.md
echo "docs/modules and docs/pxhost.md updated from $build"

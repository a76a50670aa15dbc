#!/usr/bin/env bash
# Regenerates the generated parts of the module guide from the built plug-ins: every pin
# table between a line "<!-- pxhost pins PLUGIN MODULE --markdown -->" and the next
# "<!-- end -->" in docs/modules/*.md, the module list in README.md, the transfer curve
# docs/modules/zk_4Shaping.svg, and the summary line of the validate example in
# docs/pxhost.md.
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

# README's module list: every module of the shipped plug-ins in registry order, linked to
# the page whose pin table names it, with the rest of the page's title ("# NAME: ...").
list=$(mktemp)
for plugin in matrixdec matrixenc utilkit; do
  # The NAME column of pxhost list, placed by its header (a name may hold spaces).
  "$pxhost" list "$build/plugins/$plugin.so" |
    awk 'NR == 2 { from = index($0, "NAME"); to = index($0, "  ID ") + 2 }
         NR > 2 && length($0) { name = substr($0, from, to - from); sub(/ +$/, "", name); print name }' |
    while IFS= read -r module; do
      page=$(grep -Flx -- "<!-- pxhost pins $plugin $module --markdown -->" docs/modules/*.md | head -n 1)
      [ -n "$page" ] || { echo "$module of $plugin has no page in docs/modules" >&2; exit 1; }
      title=$(head -n 1 "$page")
      printf -- '- [%s](docs/modules/%s): %s\n' "$module" "${page##*/}" "${title#"# $module: "}"
    done >>"$list"
done
updated=$(mktemp)
awk -v list="$list" '
  inside && $0 == "<!-- end -->" { inside = 0 }
  inside { next }
  { print }
  /^<!-- pxhost modules: / { while ((getline line < list) > 0) print line; inside = 1 }
' README.md >"$updated"
mv "$updated" README.md
rm -f "$list"

# The curve of the worked example on the four-segment shaping page.
"$pxhost" plot "$build/plugins/utilkit.so" zk_4Shaping docs/modules/zk_4Shaping.svg \
  --from -7 --to 1 --scale 10 --add-input --set Y2=-35 --set Y3=-20 --set Y4=-8 >/dev/null
# The validate example's summary line, from the run the example shows (the mid/side plug-ins,
# so that a new utilkit module leaves it as it is).
summary=$("$pxhost" validate --quick --seed 20240601 "$build"/plugins/matrix*.so | grep '^summary: ')
updated=$(mktemp)
awk -v line="$summary" '/^summary: [0-9]+ plug-ins?, /{print line; next} {print}' docs/pxhost.md >"$updated"
mv "$updated" docs/pxhost.md
echo "docs/modules, README.md and docs/pxhost.md updated from $build"

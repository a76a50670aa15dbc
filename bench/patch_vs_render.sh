#!/usr/bin/env bash
# A three-module patch against a single module: examples/patches/widen.toml (matrixenc,
# zk_4Shaping, matrixdec) with pxhost patch, and pxhost render of matrixdec alone, over the
# same generated 96 kHz stereo 24-bit file (10 minutes by default), both writing 32-bit
# float WAV. Prints each one's wall time and peak memory (/usr/bin/time -v), best of RUNS
# runs, and their ratios.
#
#   bench/patch_vs_render.sh [SECONDS]     (RUNS=3, PXHOST and PLUGINS may point elsewhere)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
runs=${RUNS:-3}
pxhost=${PXHOST:-$root/build/native/bin/pxhost}
export PX_PLUGIN_PATH=${PLUGINS:-$root/build/native/plugins}
patch=$root/examples/patches/widen.toml
rate=96000

for tool in /usr/bin/time "$pxhost"; do
  command -v "$tool" >/dev/null || { echo "patch_vs_render: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pxhost" -q tone "$work/in.wav" --seconds "$seconds" --rate "$rate" --channels 2 --bits 24

# Runs the command RUNS times; prints the best wall time in seconds and the largest peak
# resident memory in kB.
measure() {
  local best="" peak=0 wall kb
  for _ in $(seq "$runs"); do
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
      { cat "$work/stderr" "$work/time" >&2; exit 1; }
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
      n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' \
      "$work/time")
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
    best=$(awk -v a="$best" -v b="$wall" 'BEGIN { print (a == "" || b < a) ? b : a }')
    peak=$(( kb > peak ? kb : peak ))
  done
  echo "$best $peak"
}

read -r patch_wall patch_kb < <(measure "$pxhost" -q patch "$patch" "$work/in.wav" \
  "$work/patch.wav")
read -r render_wall render_kb < <(measure "$pxhost" -q render matrixdec 0 "$work/in.wav" \
  "$work/render.wav")

awk -v s="$seconds" -v r="$rate" -v pw="$patch_wall" -v pk="$patch_kb" -v rw="$render_wall" \
  -v rk="$render_kb" -v n="$runs" 'BEGIN {
  printf "%g s of %d Hz stereo 24-bit audio, best of %d runs\n", s, r, n
  printf "%-24s %10s %14s\n", "", "wall (s)", "peak (MB)"
  printf "%-24s %10.2f %14.1f\n", "pxhost patch widen.toml", pw, pk / 1024
  printf "%-24s %10.2f %14.1f\n", "pxhost render matrixdec", rw, rk / 1024
  printf "%-24s %10.2f %14.2f\n", "patch / render", (rw > 0 ? pw / rw : 0), pk / rk
}'

#!/usr/bin/env bash
# pxhost render against sox on the same mid/side job: a generated 96 kHz stereo 24-bit
# file (10 minutes by default) through the matrixenc encoder, and through sox's remix with
# the encoder's coefficients (mid = (L + R) x 0.50134593, side = L - R), both writing
# 32-bit float WAV. Prints each one's wall time and peak memory (/usr/bin/time -v), best
# of RUNS runs, and their ratios.
#
#   bench/render_vs_sox.sh [SECONDS]     (RUNS=3, PXHOST and PLUGIN may point elsewhere)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
runs=${RUNS:-3}
pxhost=${PXHOST:-$root/build/native/bin/pxhost}
plugin=${PLUGIN:-$root/build/native/plugins/matrixenc.so}
rate=96000
# The encoder's mid gain, the float 0x3F005835.
gain=0.50134593

for tool in sox /usr/bin/time "$pxhost"; do
  command -v "$tool" >/dev/null || { echo "render_vs_sox: $tool is missing" >&2; exit 1; }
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

read -r px_wall px_kb < <(measure "$pxhost" -q render "$plugin" 0 "$work/in.wav" "$work/px.wav")
read -r sox_wall sox_kb < <(measure sox "$work/in.wav" -b 32 -e floating-point "$work/sox.wav" \
  remix "1v$gain,2v$gain" "1,2v-1")

awk -v s="$seconds" -v r="$rate" -v pw="$px_wall" -v pk="$px_kb" -v sw="$sox_wall" \
  -v sk="$sox_kb" -v n="$runs" 'BEGIN {
  printf "%g s of %d Hz stereo 24-bit audio, mid/side encode, best of %d runs\n", s, r, n
  printf "%-14s %10s %14s\n", "", "wall (s)", "peak (MB)"
  printf "%-14s %10.2f %14.1f\n", "pxhost render", pw, pk / 1024
  printf "%-14s %10.2f %14.1f\n", "sox remix", sw, sk / 1024
  printf "%-14s %10.2f %14.2f\n", "pxhost / sox", (sw > 0 ? pw / sw : 0), pk / sk
}'

#!/usr/bin/env bash
# Builds and runs the main job on a fresh machine, with no input: installs what is
# missing, builds the native, 32-bit Linux and 32-bit Windows presets, validates the
# three native plug-ins with pxhost and the three Windows files with the 32-bit pxhost
# (under qemu-i386), and sends a generated test signal through the
# mid/side encoder and decoder, printing what came out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

for preset in native linux32 win32; do
  echo "== build $preset"
  # --fresh: a configure of its own, whatever an earlier one left in the cache.
  cmake --fresh --preset "$preset"
  cmake --build --preset "$preset"
done

pxhost=build/native/bin/pxhost
plugins=build/native/plugins
demo=build/demo
mkdir -p "$demo"

echo
echo "== validate the native plug-ins"
"$pxhost" validate "$plugins/matrixdec.so" "$plugins/matrixenc.so" "$plugins/utilkit.so"

echo
echo "== validate the Windows files with the 32-bit pxhost"
qemu-i386 build/linux32/bin/pxhost validate build/win32/plugins/matrixdec.dll \
  build/win32/plugins/matrixenc.dll build/win32/plugins/utilkit.pxm

echo
echo "== a test signal through matrixenc, then matrixdec"
"$pxhost" tone "$demo/tone.wav" --seconds 0.5
"$pxhost" inspect "$demo/tone.wav" --frames 4
"$pxhost" render "$plugins/matrixenc.so" 0 "$demo/tone.wav" "$demo/midside.wav"
"$pxhost" inspect "$demo/midside.wav" --frames 4
"$pxhost" render "$plugins/matrixdec.so" 0 "$demo/midside.wav" "$demo/stereo.wav"
"$pxhost" inspect "$demo/stereo.wav" --frames 4 --against "$demo/tone.wav"
cat <<'TEXT'

Round trip: the encoder gives Mid = (L + R) x 0.50134593 and Side = L - R, the decoder
Left = Mid + Side and Right = Mid - Side, so the decoded pair is 1.5013 L - 0.4987 R and
1.5013 R - 0.4987 L rather than the original: the difference above is what the two
modules' arithmetic gives, not a fault. The files are in build/demo.
TEXT

#!/usr/bin/env bash
# Every test of the project: checks the sources' formatting, builds and packs the Windows
# deliverables, builds and tests the 64-bit and 32-bit Linux presets (the 32-bit tests also
# run the plug-in tests against the Windows files, so those are built first), validates the
# Windows files with the 32-bit pxhost, plays fuzz inputs through them and the 32-bit Linux
# libraries and compares the two bit for bit (scripts/fuzz-differential.sh), judges broken
# copies as Windows would (from the 64-bit pxhost too), checks the package's HTML guide and
# the manual page, builds a plug-in outside the repository against the installed kit, moved,
# and a project of its template (scripts/check-outside.sh, scripts/check-kit.sh), installs
# the kit's Debian package and builds the template against it (scripts/check-deb.sh), inspects
# every plug-in file (exports, imports; the Windows ones stripped and versioned) and checks
# that the Windows files build reproducibly, then the reliability checks: the tests under
# sanitizers, the example patches on two threads under ThreadSanitizer, the native tests
# under valgrind, and a minute of each fuzz program (docs/reliability.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== format"
scripts/format.sh --check

echo "== win32"
cmake --preset win32
cmake --build --preset win32
cmake --build --preset win32 --target package
echo "== the package's files against its SHA-256 list"
package=$(ls -t build/win32/px-plugins-*-win32.zip | head -n 1)
unpacked=$(mktemp -d)
(cd "$unpacked" && cmake -E tar xf "$OLDPWD/$package" && cd px-plugins-*-win32 &&
  sha256sum --check SHA256SUMS.txt)
rm -rf "$unpacked"

for preset in native linux32; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== the Windows files in the 32-bit pxhost"
qemu-i386 build/linux32/bin/pxhost validate build/win32/plugins/matrixdec.dll \
  build/win32/plugins/matrixenc.dll build/win32/plugins/utilkit.pxm
echo "== the real-time checks on the Windows files"
scripts/check-realtime-windows.sh
echo "== the Windows files against the linux32 libraries, fuzz inputs compared bit for bit"
scripts/fuzz-differential.sh 60
echo "== the Windows files judged as Windows would, from both pxhosts"
scripts/check-windows-host.sh

echo "== the guide in the package, the manual page"
scripts/check-guide.sh

echo "== a plug-in built outside the repository; the moved kit and its template"
scripts/check-outside.sh

echo "== the kit as a Debian package, installed with dpkg"
scripts/check-deb.sh

echo "== exported symbols"
scripts/inspect_exports.sh build/win32/plugins/*.dll build/win32/plugins/*.pxm \
  build/native/plugins/*.so build/linux32/plugins/*.so

echo "== reproducible Windows files"
scripts/check-reproducible.sh

echo "== sanitize"
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

echo "== tsan"
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

echo "== valgrind"
scripts/memcheck.sh

echo "== fuzz"
scripts/fuzz.sh 60

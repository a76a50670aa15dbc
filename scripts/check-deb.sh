#!/usr/bin/env bash
# The kit as Debian users get it: `cpack -G DEB` in build/native makes px-sdk2_<version>_amd64.deb,
# `dpkg -i` installs it into this machine (its dependencies must be there already), and
# scripts/check-kit.sh checks the installed kit under /usr: a template project builds
# against it for Linux and Windows and passes its validation. The package is removed again
# at the end. Needs the native and linux32 presets built; uses sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
if dpkg -s px-sdk2 >/dev/null 2>&1; then
  echo "FAIL px-sdk2 is installed already; remove it first (dpkg -r px-sdk2)" >&2
  exit 1
fi
(cd build/native && cpack -G DEB >/dev/null)
package=$(ls -t build/native/px-sdk2_*.deb | head -n 1)
dpkg-deb --field "$package" Depends | grep -q 'libsndfile1:i386' ||
  { echo "FAIL $package does not name pxhost32's libraries" >&2; exit 1; }
"${as_root[@]}" dpkg -i "$package" >/dev/null
trap '"${as_root[@]}" dpkg -r px-sdk2 >/dev/null' EXIT
[ -f /usr/share/man/man1/pxhost.1.gz ] && [ -f /usr/share/doc/PxSdk2/framework.md ] ||
  { echo "FAIL the manual page or the guides are not under /usr/share" >&2; exit 1; }
scripts/check-kit.sh /usr
echo "ok   the Debian package $package installs, and the template builds against it"

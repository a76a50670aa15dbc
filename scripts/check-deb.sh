#!/usr/bin/env bash
# The kit as Debian users get it: `cpack -G DEB` in build/native makes
# px-sdk2_<version>-1_amd64.deb; lintian finds no error in it, and its Depends name the
# package of every library pxhost, pxhost32 and the plug-ins load. `dpkg -i` installs it
# into this machine (its dependencies must be there already): the manual pages, copyright
# and changelog are where Debian's tools look, the guides cite no file of the repository,
# the example patches play with the plug-ins the package ships, and scripts/check-kit.sh
# checks the installed kit under /usr: a template project builds against it for Linux and
# Windows and passes its validation. The package is removed again at the end. Needs the
# native and linux32 presets built; uses sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
fail() { echo "FAIL $*" >&2; exit 1; }
if dpkg -s px-sdk2 >/dev/null 2>&1; then
  fail "px-sdk2 is installed already; remove it first (dpkg -r px-sdk2)"
fi
(cd build/native && cpack -G DEB >/dev/null)
package=$(ls -t build/native/px-sdk2_*.deb | head -n 1)

# lintian's errors fail; its warnings and notes are shown.
lintian --fail-on error "$package" || fail "lintian finds errors in $package"

# Every library a program of the package loads: its Debian package is a dependency.
depends=$(dpkg-deb --field "$package" Depends)
[ "$(dpkg-deb --field "$package" Suggests)" = gnuplot ] || fail "$package does not suggest gnuplot"
needed_packages() {  # FILE ARCHITECTURE: the packages of the libraries FILE needs
  objdump -p "$1" | awk '/NEEDED/ {print $2}' | while read -r library; do
    dpkg -S "*/$2-linux-gnu/$library" 2>/dev/null | head -n 1 | cut -d: -f1
  done
}
needed=$(
  needed_packages build/native/bin/pxhost x86_64
  for plugin in build/native/plugins/{matrixdec,matrixenc,utilkit}.so; do
    needed_packages "$plugin" x86_64
  done
  needed_packages build/linux32/bin/pxhost i386 | sed 's/$/:i386/'
)
depended=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//')
for library_package in $(echo "$needed" | sort -u); do
  grep -qxF "$library_package" <<<"$depended" ||
    fail "$package does not depend on $library_package, whose library its programs load"
done

"${as_root[@]}" dpkg -i "$package" >/dev/null
trap '"${as_root[@]}" dpkg -r px-sdk2 >/dev/null' EXIT
doc=/usr/share/doc/px-sdk2
for file in "$doc/copyright" "$doc/changelog.Debian.gz" "$doc/framework.md"; do
  [ -f "$file" ] || fail "$file is missing"
done
for page in pxhost pxhost32; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man $page finds no page"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' ENVIRONMENT FILES 'SEE ALSO'; do
    man "$page" 2>/dev/null | grep -q "^$section" || fail "man $page has no $section"
  done
done
completion=/usr/share/bash-completion/completions/pxhost
bash -c "source $completion && complete -p pxhost" >/dev/null 2>&1 ||
  fail "$completion does not load in bash"
if grep -lE '`(scripts|tests|host)/' "$doc"/*.md; then
  fail "the guides above cite files of the repository, which the kit lacks"
fi

# The example patches, with the plug-ins found on the default path.
patches=/usr/share/PxSdk2/examples/patches
work=$(mktemp -d)
trap '"${as_root[@]}" dpkg -r px-sdk2 >/dev/null; rm -rf "$work"' EXIT
(
  cd "$work"
  unset PX_PLUGIN_PATH
  pxhost tone in.wav --channels 2 >/dev/null
  pxhost patch "$patches/widen.toml" in.wav wide.wav >/dev/null
  for patch in panel scale; do
    pxhost patch "$patches/$patch.toml" --script "$patches/$patch.script" >/dev/null
  done
) || fail "the example patches do not play from the installed package"

scripts/check-kit.sh /usr
echo "ok   the Debian package $package passes lintian, installs, plays its example patches, and the template builds against it"

#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, if any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev googletest libbenchmark-dev
  g++-multilib qemu-user           # 32-bit Linux builds and their tests
  g++-mingw-w64-i686               # Windows deliverables (brings objdump)
  libsndfile1-dev pkg-config gnuplot-nox  # pxhost: sound files and plots
  libsoxr-dev                      # pxhost render --rate: resampling
  libtomlplusplus-dev              # pxhost patch: patch files (header-only)
  nlohmann-json3-dev libxml2-dev     # tests read pxhost validate's JSON and JUnit; pxhost
                                     # merges two runs' JSON
  sox time                         # bench/render_vs_sox.sh
  libsndfile1-dev:i386             # the 32-bit pxhost (from the i386 architecture)
  valgrind clang libclang-rt-14-dev  # memory checks, sanitizers and fuzzing
  gcovr                            # coverage report (scripts/coverage.sh)
  clang-format                     # scripts/format.sh
  jackd2 libjack-jackd2-dev        # pxhost play, and its tests' dummy servers and jack_rec
  pandoc man-db                    # the package's HTML guide, pxhost.1 (scripts/check-guide.sh)
  lintian                          # the Debian package checked as Debian does (scripts/check-deb.sh)
  file binutils                    # the kit's pxhosts stripped (scripts/check-kit.sh)
  libboost-dev                     # pxhost --panel: HTTP and WebSocket (Beast, Asio; headers)
  chromium chromium-driver python3-selenium  # the panel's tests in a real browser
  lv2-dev sordi lilv-utils jalv ffmpeg  # LV2 bundles: headers, validator, outside hosts
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

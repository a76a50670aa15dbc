#!/usr/bin/env bash
# The kit as an author outside this repository uses it (docs/framework.md, "Writing a
# plug-in outside this repository"): installs build/native into a temporary prefix and
# builds examples/outside against it, for 64-bit Linux and, with the kit's toolchain file,
# for Windows; then with the repository as a subproject (both targets) and through
# FetchContent. Every file must pass pxhost validate (the Windows ones in the 32-bit pxhost
# under qemu-i386) and scripts/inspect_exports.sh. The installed pxhost must report the
# project's version, a newer major version of the kit must be refused, and the example with
# its float gain member changed to int32_t must not build.
# Then the kit moved to another folder (scripts/check-kit.sh): its guides' links resolve
# inside it, a project from its template builds and passes its CTest validation for Linux
# and Windows, its pxhost runs Windows files alone, and the build refuses what the host
# could not load.
# Needs the native and linux32 presets built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

kit=$work/kit
cmake --install build/native --prefix "$kit" >/dev/null
[ "$("$kit/bin/pxhost" --version)" = "pxhost $version" ] || {
  echo "FAIL the installed pxhost does not report version $version" >&2
  exit 1
}

author=$work/outgain
mkdir "$author"
cp -L examples/outside/CMakeLists.txt examples/outside/example.cpp "$author/"
win32_kit=$kit/lib/cmake/PxSdk2/toolchain-win32.cmake

# build <folder> <cmake options...>: configures and builds the author's project.
build() {
  local folder=$work/$1
  shift
  cmake -S "$author" -B "$folder" -G Ninja "$@" >"$folder.log" 2>&1 &&
    cmake --build "$folder" >>"$folder.log" 2>&1 || { cat "$folder.log" >&2; return 1; }
}
build package -DCMAKE_PREFIX_PATH="$kit"
build package-win32 -DCMAKE_PREFIX_PATH="$kit" -DCMAKE_TOOLCHAIN_FILE="$win32_kit"
build subproject -DPX_SUBPROJECT="$root"
build subproject-win32 -DPX_SUBPROJECT="$root" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win32.cmake"
build fetch -DPX_FETCH="$root"

# A subproject configures the framework only: no host, tests or plug-ins of ours.
if grep -q -E 'pxhost|px_tests|utilkit' "$work/subproject/build.ninja"; then
  echo "FAIL the repository as a subproject configures more than the framework" >&2
  exit 1
fi

linux=("$work"/{package,subproject,fetch}/outgain.so)
windows=("$work"/{package-win32,subproject-win32}/outgain.dll)
# validate <log> <command...>: runs a pxhost validate command, shows its summary line.
validate() {
  local log=$work/$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  grep '^summary: ' "$log"
}
validate validate.log "$kit/bin/pxhost" validate --quick "${linux[@]}"
validate validate-win32.log qemu-i386 build/linux32/bin/pxhost validate --quick "${windows[@]}"
scripts/inspect_exports.sh "${linux[@]}" "${windows[@]}"

# find_package(PxSdk2 <newer major>) refuses this kit.
mkdir "$work/newer"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(newer NONE)\nfind_package(PxSdk2 %s CONFIG REQUIRED)\n' \
  "$((${version%%.*} + 1)).0" >"$work/newer/CMakeLists.txt"
if cmake -S "$work/newer" -B "$work/newer/build" -DCMAKE_PREFIX_PATH="$kit" >/dev/null 2>&1; then
  echo "FAIL a newer major version of the kit was accepted" >&2
  exit 1
fi

# A member whose type does not match its pin's data type fails the author's build.
sed -i 's/float m_gain = 0.0f;/int32_t m_gain = 0;/' "$author/example.cpp"
if cmake --build "$work/package" >"$work/mismatch.log" 2>&1; then
  echo "FAIL an int32_t member behind a DT_FLOAT pin built" >&2
  exit 1
fi
grep -q "a DT_FLOAT pin binds a float member" "$work/mismatch.log" || {
  cat "$work/mismatch.log" >&2
  exit 1
}
echo "ok   outside builds: installed kit, subproject and FetchContent; native and Windows"

mv "$kit" "$work/moved-kit"
scripts/check-kit.sh "$work/moved-kit"

#!/usr/bin/env bash
# scripts/check-kit.sh KIT: an installed kit (cmake --install <native build> --prefix KIT,
# then moved anywhere, or /usr from the Debian package) as an outside author meets it:
#  - its guides' relative links all resolve inside the kit, the worked example among them;
#  - its pxhost is stripped and names no build folder;
#  - `PxNew.cmake NAME --gui` writes a project that builds for Linux and for Windows and
#    passes its CTest validation (the Windows file in the kit's pxhost32) and, on Linux, its
#    test on the kit's harness;
#  - `pxhost list A.so B.dll` lists both, validate's JUnit and JSON documents hold both runs,
#    and a patch of the Windows file plays;
#  - a plug-in without PX_MODULE_MAIN fails its build, on both targets, as does an argument
#    px_add_plugin does not know; COPY_TO copies, and two plug-ins share one framework.
set -euo pipefail
kit=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pxhost=$kit/bin/pxhost
cmake_dir=$kit/lib/cmake/PxSdk2
win32=(-DCMAKE_TOOLCHAIN_FILE="$cmake_dir/toolchain-win32.cmake")
fail() {
  echo "FAIL $*" >&2
  exit 1
}

# Every relative link of the guides names a file of the kit.
[ -f "$kit/share/PxSdk2/examples/example/example.cpp" ] || fail "no worked example in the kit"
[ -f "$kit/share/PxSdk2/examples/example_gui/example_gui.cpp" ] || fail "no GUI example in the kit"
while IFS= read -r page; do
  while IFS= read -r target; do
    [ -e "$(dirname "$page")/${target%%#*}" ] || fail "${page#"$kit"/} links to $target, not in the kit"
  done < <(grep -o '](\([^)#]*\)[^)]*)' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v -E '^(https?:|mailto:|#)' || true)
done < <(find "$kit/share/doc/px-sdk2" -name '*.md')
grep -q '](../../PxSdk2/examples/example/example.cpp)' "$kit/share/doc/px-sdk2/framework.md" ||
  fail "the framework guide does not link the kit's worked example"

for program in "$pxhost" "$kit/bin/pxhost32"; do
  file "$program" | grep -q ', stripped' || fail "$program is not stripped"
  if strings -a "$program" | grep -q -E '/(build|work)/'; then
    fail "$program names a build folder"
  fi
done

# build <project> <folder> <cmake options...>: configures, builds and runs its tests.
build() {
  local project=$1 folder=$work/$2
  shift 2
  { cmake -S "$project" -B "$folder" -G Ninja -DCMAKE_PREFIX_PATH="$kit" "$@" &&
    cmake --build "$folder" && ctest --test-dir "$folder" --output-on-failure; } \
    >"$folder.log" 2>&1 || { cat "$folder.log" >&2; fail "$project in $folder"; }
}
(cd "$work" && cmake -P "$cmake_dir/PxNew.cmake" tremolo --gui >/dev/null)
grep -q 'px_make_gui<GUI_tremolo>' "$work/tremolo/tremolo.cpp" || fail "--gui wrote no GUI side"
build "$work/tremolo" linux
grep -q 'tremolo_test .* Passed' "$work/linux.log" || fail "the template's harness test did not run"
build "$work/tremolo" windows "${win32[@]}"
[ -s "$work/linux/tremolo-validate.xml" ] && [ -s "$work/windows/tremolo-validate.xml" ] ||
  fail "the CTest validation wrote no JUnit file"
# The Linux build's LV2 bundle: valid Turtle, and found by an LV2 host.
mkdir "$work/lv2" && ln -s "$work/linux/tremolo.lv2" "$work/lv2/"
sord_validate $(find /usr/lib/lv2 -name '*.ttl') "$work"/linux/tremolo.lv2/*.ttl 2>&1 |
  grep -q 'Found 0 errors' || fail "the template's LV2 bundle does not validate"
[ "$(LV2_PATH=$work/lv2 lv2ls)" = "urn:px:tremolo:tremolo" ] || fail "lv2ls does not find the template's bundle"

# The kit's pxhost alone, with files of both kinds.
"$pxhost" list "$work/linux/tremolo.so" "$work/windows/tremolo.dll" >"$work/list.txt"
[ "$(grep -c '^  0  *tremolo ' "$work/list.txt")" = 2 ] || {
  cat "$work/list.txt" >&2
  fail "pxhost list A.so B.dll does not list both"
}
"$pxhost" -q validate --quick --junit "$work/both.xml" "$work/linux/tremolo.so" \
  "$work/windows/tremolo.dll" >/dev/null
[ "$(grep -c '<testsuite ' "$work/both.xml")" = 2 ] || fail "one JUnit document holds not both runs"
"$pxhost" validate --quick --json "$work/linux/tremolo.so" "$work/windows/tremolo.dll" \
  2>/dev/null >"$work/both.json"
[ "$(grep -c '"path": ' "$work/both.json")" = 2 ] && grep -q '"plugins": 2,' "$work/both.json" ||
  fail "one JSON document holds not both runs"
printf '[modules.t]\nplugin = "%s"\nmodule = 0\n[wires]\naudio = ["in.0 -> t.Input", "t.Output -> out.0"]\n' \
  "$work/windows/tremolo.dll" >"$work/windows.toml"
(cd "$work" && "$pxhost" -q tone in.wav --channels 1 && "$pxhost" -q patch windows.toml in.wav out.wav) ||
  fail "a patch of a Windows file does not play"

# The build refuses what the host could not load, and what px_add_plugin does not know.
mkdir "$work/broken"
sed 's/^PX_MODULE_MAIN(kRows)$//; s/^constexpr std::array<PXModuleRow/[[maybe_unused]] &/' \
  "$work/tremolo/tremolo.cpp" >"$work/broken/tremolo.cpp"
cat >"$work/broken/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(broken LANGUAGES CXX)
find_package(PxSdk2 1.0 CONFIG REQUIRED)
px_add_plugin(NAME broken SOURCES tremolo.cpp)
CMAKE
for target in linux windows; do
  options=()
  [ $target = windows ] && options=("${win32[@]}")
  if cmake -S "$work/broken" -B "$work/broken-$target" -G Ninja -DCMAKE_PREFIX_PATH="$kit" \
    "${options[@]}" >/dev/null 2>&1 && cmake --build "$work/broken-$target" >"$work/broken.log" 2>&1; then
    fail "a $target plug-in without entry points built"
  fi
  grep -q 'does not export' "$work/broken.log" ||
    { cat "$work/broken.log" >&2; fail "the $target build failed for another reason"; }
done

mkdir "$work/two"
cp "$work/tremolo/tremolo.cpp" "$work/two/"
cat >"$work/two/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(two LANGUAGES CXX)
find_package(PxSdk2 1.0 CONFIG REQUIRED)
px_add_plugin(NAME first SOURCES tremolo.cpp COPY_TO ${CMAKE_BINARY_DIR}/host-folder)
px_add_plugin(NAME second SOURCES tremolo.cpp)
CMAKE
build "$work/two" two
[ -f "$work/two/host-folder/first.so" ] || fail "COPY_TO copied nothing"
[ "$(grep -c 'PXModule_base.cpp.o:' "$work/two/build.ninja")" = 1 ] ||
  fail "two plug-ins compile the framework twice"
sed -i 's/px_add_plugin(NAME second SOURCES tremolo.cpp)/px_add_plugin(NAME second SOURCES tremolo.cpp COPYTO x)/' \
  "$work/two/CMakeLists.txt"
if cmake -S "$work/two" -B "$work/two-misspelt" -DCMAKE_PREFIX_PATH="$kit" >"$work/misspelt.log" 2>&1 ||
  ! grep -q 'unknown argument "COPYTO"' "$work/misspelt.log"; then
  cat "$work/misspelt.log" >&2
  fail "px_add_plugin took an argument it does not know"
fi
echo "ok   the kit in $kit: links, template for Linux (with its LV2 bundle) and Windows, both kinds of file, refusals"

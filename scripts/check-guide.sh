#!/usr/bin/env bash
# The guide as users get it: the newest win32 ZIP holds an HTML page for every page of
# docs/modules/, the host's and the framework's pages and INSTALL.txt, and every link and
# picture of its pages resolves inside the ZIP, its tables wrap and its quotes stay the
# straight ones the texts are made of (docs/ has no curly quote); `cmake --install` of the native build puts
# the manual page where `man pxhost` finds it.
# Usage: scripts/check-guide.sh   (after building the win32 package and the native preset)
set -euo pipefail
cd "$(dirname "$0")/.."
package=$(ls -t build/win32/px-plugins-*-win32.zip | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$OLDPWD/$package")
root=$(echo "$work"/px-plugins-*-win32)
failed=0
complain() { echo "$package: $*" >&2; failed=1; }

[ -f "$root/INSTALL.txt" ] || complain "no INSTALL.txt"
for page in docs/modules/*.md docs/pxhost.md docs/patches.md docs/panel.md docs/framework.md docs/lv2.md docs/reference.md; do
  html="$root/${page%.md}.html"
  [ -f "$html" ] || complain "no ${html#"$root"/} for $page"
done
[ -f "$root/docs/index.html" ] || complain "no docs/index.html"
while IFS= read -r -d '' html; do
  folder=$(dirname "$html")
  while IFS= read -r target; do
    target=${target#*=\"}
    target=${target%\"}
    target=${target%%#*}
    case $target in '' | *:*) continue ;; esac
    [ -e "$folder/$target" ] || complain "${html#"$root"/} links to $target, which is missing"
  done < <(grep -oE '(href|src)="[^"]*"' "$html" || true)
  grep -q 'overflow-wrap: anywhere' "$html" || complain "${html#"$root"/}: its tables do not wrap"
  ! LC_ALL=C grep -q $'\xe2\x80[\x98\x99\x9c\x9d]' "$html" ||
    complain "${html#"$root"/}: curly quotes where the texts have straight ones"
done < <(find "$root/docs" -name '*.html' -print0)

cmake --install build/native --prefix "$work/installed" >/dev/null
PATH="$work/installed/bin:$PATH" man -w pxhost | grep -qx "$work/installed/share/man/man1/pxhost.1.gz" ||
  complain "man pxhost does not find the installed manual page"
completion="$work/installed/share/bash-completion/completions/pxhost"
bash -c "source '$completion' && complete -p pxhost" >/dev/null 2>&1 ||
  complain "the installed bash completion $completion does not load"
[ $failed -eq 0 ] && echo "the guide: every module page in $package, every link resolves; man pxhost and the completion found"
exit $failed

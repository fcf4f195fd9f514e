#!/usr/bin/env bash
# Checks what a user installs: the install tree, the .deb, the manual page.
# Usage: check_packaging.sh SOURCE_DIR BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail
src=$1
build=$2
winbuild=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/tarnex share/man/man1/tarnex.1 share/doc/tarnex/README.md; do
  [ -f "$scratch/prefix/$f" ] || fail "install tree lacks $f"
done

(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$scratch/pkg" >/dev/null)
debs=("$scratch"/pkg/tarnex_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no .deb"
dpkg-deb -x "${debs[0]}" "$scratch/root"
for f in usr/bin/tarnex usr/share/man/man1/tarnex.1 usr/share/doc/tarnex/README.md; do
  [ -f "$scratch/root/$f" ] || fail ".deb lacks $f"
done
sample="$src/examples/sample.sjis.txt"
cmp <("$scratch/root/usr/bin/tarnex" "$sample") <("$build/tarnex" "$sample") \
  || fail "the packaged tarnex converts differently"

warnings=$(groff -ww -z -man "$src/docs/tarnex.1" 2>&1)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
if [ -n "$winbuild" ]; then
  (cd "$winbuild" && cpack --config CPackConfig.cmake -G ZIP -B "$scratch/zip" >/dev/null)
  zips=("$scratch"/zip/tarnex-*.zip)
  [ -f "${zips[0]}" ] || fail "cpack made no .zip"
  (cd "$scratch/zip" && unzip -q "${zips[0]}")
  dir=$(basename "${zips[0]}" .zip)
  [ -f "$scratch/zip/$dir/tarnex.exe" ] || fail ".zip lacks tarnex.exe"
  readme="$scratch/zip/$dir/README.txt"
  [ -f "$readme" ] || fail ".zip lacks README.txt"
  # Every line end CR LF: as many CR LF pairs as LF bytes, and no other CR.
  lf=$(tr -cd '\n' < "$readme" | wc -c)
  crlf=$(grep -c $'\r$' "$readme" || true)
  cr=$(tr -cd '\r' < "$readme" | wc -c)
  [ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] && [ "$cr" -eq "$lf" ] || fail "README.txt line ends are not all CR LF"
fi
echo "packaging: install tree, .deb, manual page${winbuild:+ and Windows .zip} are good"

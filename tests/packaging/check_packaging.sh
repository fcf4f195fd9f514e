#!/usr/bin/env bash
# Checks what a user installs: the install tree, the hardening of the
# installed program, the .deb (with lintian), the manual page, the Windows
# .zip, and that a second build of the same tree in another directory packs
# the same bytes.
# Usage: check_packaging.sh SOURCE_DIR BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail
src=$1
build=$2
winbuild=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cached() {  # cached BUILD_DIR VARIABLE: its value in that build's cache
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
# Every line end CR LF: as many CR LF pairs as LF bytes, and no other CR.
crlf_only() {  # crlf_only FILE
  local lf crlf cr
  lf=$(tr -cd '\n' < "$1" | wc -c)
  crlf=$(grep -c $'\r$' "$1" || true)
  cr=$(tr -cd '\r' < "$1" | wc -c)
  [ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] && [ "$cr" -eq "$lf" ]
}
# PIE, RELRO, BIND_NOW, a stack protector, no .comment. (Each listing is
# taken whole first: grep -q would leave readelf writing to a closed pipe.)
check_hardened() {  # check_hardened PROGRAM
  local header dynamic segments symbols sections
  header=$(readelf -h "$1")
  dynamic=$(readelf -d "$1")
  segments=$(readelf -lW "$1")
  symbols=$(readelf -sW --dyn-syms "$1")
  sections=$(readelf -SW "$1")
  grep -q 'Type:[[:space:]]*DYN' <<<"$header" || fail "$1 is not position-independent"
  grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$1 is not marked PIE"
  grep -q GNU_RELRO <<<"$segments" || fail "$1 has no RELRO segment"
  grep -q -E 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || fail "$1 is not linked with -z now"
  grep -q __stack_chk_fail <<<"$symbols" || fail "$1 has no stack protector"
  ! grep -q '\.comment' <<<"$sections" || fail "$1 has a .comment section"
}

# cpack finds the time to pack with itself (cmake/release_time.cmake): the
# last commit's in a git work tree, else the newest change log entry's. The
# second build below is packed with the same time, asked of the same rule.
epoch=$(cmake -DTARNEX_SOURCE_DIR="$src" -P "$src/cmake/release_time.cmake")
in_git=
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
  in_git=1
fi

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/tarnex share/man/man1/tarnex.1.gz share/doc/tarnex/README.md \
         share/doc/tarnex/copyright share/doc/tarnex/changelog.gz; do
  [ -f "$scratch/prefix/$f" ] || fail "install tree lacks $f"
done
check_hardened "$scratch/prefix/bin/tarnex"

(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$scratch/pkg" >/dev/null)
debs=("$scratch"/pkg/tarnex_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no .deb"
dpkg-deb -x "${debs[0]}" "$scratch/root"
doc=usr/share/doc/tarnex
for f in usr/bin/tarnex usr/share/man/man1/tarnex.1.gz $doc/README.md $doc/copyright $doc/changelog.gz; do
  [ -f "$scratch/root/$f" ] || fail ".deb lacks $f"
done
check_hardened "$scratch/root/usr/bin/tarnex"
grep -q '^License: Expat' "$scratch/root/$doc/copyright" || fail "copyright file names no licence"
sample="$src/examples/sample.sjis.txt"
cmp <("$scratch/root/usr/bin/tarnex" "$sample") <("$build/tarnex" "$sample") \
  || fail "the packaged tarnex converts differently"
# Informational tags are lintian's notes; errors and warnings fail.
findings=$(lintian --fail-on none "${debs[0]}" 2>/dev/null | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian: $findings"

warnings=$(groff -ww -z -man "$src/docs/tarnex.1" 2>&1)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
zip=
if [ -n "$winbuild" ]; then
  (cd "$winbuild" && cpack --config CPackConfig.cmake -G ZIP -B "$scratch/zip" >/dev/null)
  zips=("$scratch"/zip/tarnex-*.zip)
  zip=${zips[0]}
  [ -f "$zip" ] || fail "cpack made no .zip"
  (cd "$scratch/zip" && unzip -q "$zip")
  dir="$scratch/zip/$(basename "$zip" .zip)"
  [ -f "$dir/tarnex.exe" ] || fail ".zip lacks tarnex.exe"
  for f in README.txt LICENSE.txt; do
    [ -f "$dir/$f" ] || fail ".zip lacks $f"
    crlf_only "$dir/$f" || fail "$f line ends are not all CR LF"
  done
fi

# The same tree built again elsewhere, without its git history, packed with
# the time given outright (above, cpack found it itself), must give the same
# bytes. Only the packaged targets are built the second time.
copy="$scratch/elsewhere/tarnex-source"
mkdir -p "$copy"
if [ -n "$in_git" ]; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$src" && tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  tar -C "$src" --exclude='./build*' -cf - . | tar -xf - -C "$copy"
fi
export SOURCE_DATE_EPOCH=$epoch
rebuild_and_pack() {  # rebuild_and_pack FIRST_BUILD GENERATOR FIRST_PACKAGE
  local again="$copy/build-$2"
  cmake -S "$copy" -B "$again" -DTARNEX_TESTS=OFF \
    -DCMAKE_BUILD_TYPE="$(cached "$1" CMAKE_BUILD_TYPE)" \
    -DCMAKE_TOOLCHAIN_FILE="$(cached "$1" CMAKE_TOOLCHAIN_FILE | sed "s|^$src|$copy|")" \
    -DTARNEX_MAINTAINER="$(cached "$1" TARNEX_MAINTAINER)" >/dev/null
  cmake --build "$again" -j 2 >/dev/null
  (cd "$again" && cpack --config CPackConfig.cmake -G "$2" -B "$again/pkg" >/dev/null)
  cmp "$3" "$again/pkg/$(basename "$3")" || fail "a second build packs a different $(basename "$3")"
}
# A sanitized build is never packaged for use, and the sanitizers write the
# source's full paths into the program.
if [ "$(cached "$build" TARNEX_SANITIZE)" = ON ]; then
  echo "packaging: install tree, hardening, .deb (lintian clean), manual page are good;" \
    "a sanitized build is not rebuilt for a comparison"
  exit 0
fi
rebuild_and_pack "$build" DEB "${debs[0]}"
[ -z "$zip" ] || rebuild_and_pack "$winbuild" ZIP "$zip"

echo "packaging: install tree, hardening, .deb (lintian clean), manual page${winbuild:+, Windows .zip}" \
  "and the same bytes from a second build are good"

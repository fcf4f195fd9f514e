#!/usr/bin/env bash
# Checks what a user installs: the install tree, the three .debs (which
# files each holds, the library package's control files and dependencies,
# lintian), the hardening of the installed program and shared library, the
# names that the library exports, the manual pages, the Windows .zips, and
# that a second build of the same tree in another directory packs the same
# bytes.
# Usage: check_packaging.sh SOURCE_DIR BUILD_DIR PACKAGES_DIR [WINDOWS_BUILD_DIR]
#   PACKAGES_DIR as make_packages.sh leaves it; the .zip of WINDOWS_BUILD_DIR
#   is the one made again from a second build.
set -euo pipefail
src=$1
build=$2
packages=$3
winbuild=${4:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cached() {  # cached BUILD_DIR VARIABLE: its value in that build's cache
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
sanitized=$(cached "$build" TARNEX_SANITIZE)
# Every line end CR LF: as many CR LF pairs as LF bytes, and no other CR.
crlf_only() {  # crlf_only FILE
  local lf crlf cr
  lf=$(tr -cd '\n' < "$1" | wc -c)
  crlf=$(grep -c $'\r$' "$1" || true)
  cr=$(tr -cd '\r' < "$1" | wc -c)
  [ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] && [ "$cr" -eq "$lf" ]
}
# RELRO, BIND_NOW, a stack protector, no .comment; PIE for a program.
# (Each listing is taken whole first: grep -q would leave readelf writing
# to a closed pipe.)
check_hardened() {  # check_hardened FILE program|library
  local header dynamic segments symbols sections
  header=$(readelf -h "$1")
  dynamic=$(readelf -d "$1")
  segments=$(readelf -lW "$1")
  symbols=$(readelf -sW --dyn-syms "$1")
  sections=$(readelf -SW "$1")
  grep -q 'Type:[[:space:]]*DYN' <<<"$header" || fail "$1 is not position-independent"
  if [ "$2" = program ]; then
    grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$1 is not marked PIE"
  fi
  grep -q GNU_RELRO <<<"$segments" || fail "$1 has no RELRO segment"
  grep -q -E 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || fail "$1 is not linked with -z now"
  grep -q __stack_chk_fail <<<"$symbols" || fail "$1 has no stack protector"
  ! grep -q '\.comment' <<<"$sections" || fail "$1 has a .comment section"
}

# The names that the library exports, as the symbols file lists them
# (NAME@VERSION, the version node itself among them), and the functions.
symbols_file="$src/lib/libtarnex.symbols"
listed_symbols=$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$symbols_file" | sort)
listed_functions=$(sed -n 's/^ \(tarnex_[a-z_0-9]*\)@.*/\1/p' "$symbols_file" | sort)
soname=$(sed -n '1s/ .*//p' "$symbols_file")
library_package=$(sed -n '1s/^[^ ]* \([^ ]*\) .*/\1/p' "$symbols_file")

# cpack finds the time to pack with itself (cmake/release_time.cmake): the
# last commit's in a git work tree, else the newest change log entry's. The
# second build below is packed with the same time, asked of the same rule.
epoch=$(cmake -DTARNEX_SOURCE_DIR="$src" -P "$src/cmake/release_time.cmake")
in_git=
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
  in_git=1
fi

# The install tree, with tarnex.pc naming the prefix it was installed under.
libdir=$(cached "$build" CMAKE_INSTALL_LIBDIR)
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tarnex share/man/man1/tarnex.1.gz share/doc/tarnex/README.md \
         share/doc/tarnex/copyright share/doc/tarnex/changelog.gz include/tarnex.h \
         "$libdir/$soname" "$libdir/libtarnex.so" "$libdir/libtarnex.a" "$libdir/pkgconfig/tarnex.pc" \
         "$libdir/cmake/tarnex/tarnex-config.cmake" share/man/man3/tarnex.3.gz; do
  [ -e "$prefix/$f" ] || fail "install tree lacks $f"
done
grep -qx "prefix=$prefix" "$prefix/$libdir/pkgconfig/tarnex.pc" || fail "tarnex.pc does not name the prefix $prefix"
check_hardened "$prefix/bin/tarnex" program

# Which files each package holds: the program; the shared object; and what
# a program is built with, a link to tarnex(3) for each function among it.
version=$(cached "$build" CMAKE_PROJECT_VERSION)
arch=$(dpkg --print-architecture)
multiarch=$(gcc -print-multiarch)
lib=usr/lib/$multiarch
man3_links=$(for f in $listed_functions; do echo "usr/share/man/man3/$f.3.gz"; done)
expect_files() {  # expect_files PACKAGE FILE...: its files and links, all of them
  local deb="$packages/deb/${1}_${version}_$arch.deb" listed
  [ -f "$deb" ] || fail "cpack made no $(basename "$deb")"
  listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
  [ "$listed" = "$(printf '%s\n' "${@:2}" usr/share/doc/"$1"/{changelog.gz,copyright} | sort)" ] ||
    fail "$1 holds" $listed
}
expect_files tarnex usr/bin/tarnex usr/share/man/man1/tarnex.1.gz usr/share/doc/tarnex/README.md
expect_files "$library_package" "$lib/$soname" "$lib/$soname.0.0"
# shellcheck disable=SC2086 # one link a line
expect_files libtarnex-dev usr/include/tarnex.h "$lib/libtarnex.so" "$lib/libtarnex.a" \
  "$lib/pkgconfig/tarnex.pc" "$lib"/cmake/tarnex/tarnex-{config,config-version,targets}.cmake \
  "$lib/cmake/tarnex/tarnex-targets-$(cached "$build" CMAKE_BUILD_TYPE | tr A-Z a-z).cmake" \
  usr/share/man/man3/tarnex.3.gz $man3_links

root="$packages/root"
doc=usr/share/doc/tarnex
check_hardened "$root/usr/bin/tarnex" program
grep -q '^License: Expat' "$root/$doc/copyright" || fail "copyright file names no licence"
sample="$src/examples/sample.sjis.txt"
cmp <("$root/usr/bin/tarnex" "$sample") <("$build/tarnex" "$sample") \
  || fail "the packaged tarnex converts differently"

# The shared object: its name, the C library alone beneath it (and the
# sanitizers' runtimes in a sanitized build), no executable bit, and
# exactly the names of the symbols file.
shared="$root/$lib/$soname"
check_hardened "$shared" library
readelf -d "$shared" | grep -q "(SONAME).*\[$soname\]" || fail "$soname is not its SONAME"
needed=$(readelf -d "$shared" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ "$needed" = libc.so.6 ] || [ "$sanitized" = ON ] || fail "$soname needs" $needed
[ "$(stat -L -c %a "$shared")" = 644 ] || fail "$soname is not of mode 644"
exported=$(nm -D --defined-only "$shared" | awk '$2 == "A" { print $3 "@" $3; next } { sub(/@@/, "@", $3); print $3 }' | sort)
[ "$exported" = "$listed_symbols" ] || fail "$soname exports" $exported "; lib/libtarnex.symbols lists" $listed_symbols

# The library package's control files, and the development package bound
# to its very version.
control="$scratch/control"
dpkg-deb -e "$packages/deb/${library_package}_${version}_$arch.deb" "$control"
cmp -s "$control/symbols" "$symbols_file" || fail "$library_package's symbols file is not lib/libtarnex.symbols"
grep -qx "${soname%.so.*} ${soname##*.so.} $library_package (>= $version)" "$control/shlibs" ||
  fail "$library_package's shlibs file: $(cat "$control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "$library_package has no ldconfig trigger"
depends=$(dpkg-deb -f "$packages/deb/libtarnex-dev_${version}_$arch.deb" Depends)
[[ ", $depends, " == *", $library_package (= $version), "* ]] || fail "libtarnex-dev depends on $depends"

# Informational tags are lintian's notes; errors and warnings fail.
findings=$(lintian --fail-on none "$packages"/deb/*.deb 2>/dev/null | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian: $findings"

for page in tarnex.1 tarnex.3; do
  warnings=$(groff -ww -z -man "$src/docs/$page" 2>&1)
  [ -z "$warnings" ] || fail "$page warnings: $warnings"
done
names=$(sed -n '/^\.SH NAME/,/^\.SH/p' "$src/docs/tarnex.3")
for f in $listed_functions; do
  grep -q "\b$f\b" <<<"$names" || fail "tarnex(3) does not name $f"
done

# Each Windows .zip: the program, the DLL exporting the library's functions
# alone, its import library and the header, and the texts with CR LF.
zips=()
for zip in "$packages"/zip/*.zip; do
  [ -f "$zip" ] || continue
  zips+=("$zip")
  dir="${zip%.zip}"
  for f in tarnex.exe tarnex.dll libtarnex.dll.a tarnex.h; do
    [ -f "$dir/$f" ] || fail "$(basename "$zip") lacks $f"
  done
  for f in README.txt LICENSE.txt; do
    [ -f "$dir/$f" ] || fail "$(basename "$zip") lacks $f"
    crlf_only "$dir/$f" || fail "$f line ends are not all CR LF"
  done
  exported=$(objdump -p "$dir/tarnex.dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
  [ "$exported" = "$listed_functions" ] || fail "$(basename "$zip")'s tarnex.dll exports" $exported
done
[ -z "$winbuild" ] || [ ${#zips[@]} -gt 0 ] || fail "cpack made no .zip"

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
rebuild_and_pack() {  # rebuild_and_pack FIRST_BUILD GENERATOR FIRST_PACKAGE...
  local again="$copy/build-$2" package
  cmake -S "$copy" -B "$again" -DTARNEX_TESTS=OFF \
    -DCMAKE_BUILD_TYPE="$(cached "$1" CMAKE_BUILD_TYPE)" \
    -DCMAKE_TOOLCHAIN_FILE="$(cached "$1" CMAKE_TOOLCHAIN_FILE | sed "s|^$src|$copy|")" \
    -DTARNEX_MAINTAINER="$(cached "$1" TARNEX_MAINTAINER)" >/dev/null
  cmake --build "$again" -j 2 >/dev/null
  (cd "$again" && cpack --config CPackConfig.cmake -G "$2" -B "$again/pkg" >/dev/null)
  for package in "${@:3}"; do
    cmp "$package" "$again/pkg/$(basename "$package")" ||
      fail "a second build packs a different $(basename "$package")"
  done
}
# A sanitized build is never packaged for use, and the sanitizers write the
# source's full paths into the program.
if [ "$sanitized" = ON ]; then
  echo "packaging: install tree, hardening, .debs (lintian clean), exports, manual pages are good;" \
    "a sanitized build is not rebuilt for a comparison"
  exit 0
fi
rebuild_and_pack "$build" DEB "$packages"/deb/*.deb
if [ -n "$winbuild" ]; then
  zip_name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$winbuild/CPackConfig.cmake")
  rebuild_and_pack "$winbuild" ZIP "$packages/zip/$zip_name.zip"
fi

echo "packaging: install tree, hardening, .debs (lintian clean), exports, manual pages${winbuild:+, Windows .zips}" \
  "and the same bytes from a second build are good"

#!/usr/bin/env bash
# Makes the packages that the packaging and consumer checks look at, once
# for all of them: the .debs of BUILD_DIR (cpack -G DEB) in OUT/deb, all of
# them extracted into OUT/root as dpkg would install them, and the .zip of
# each Windows build (cpack -G ZIP) in OUT/zip, each unzipped there.
# Usage: make_packages.sh BUILD_DIR OUT [WINDOWS_BUILD_DIR...]
set -euo pipefail
build=$1
out=$2
shift 2
rm -rf "$out"
mkdir -p "$out/root" "$out/zip"
(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$out/deb" >/dev/null)
for deb in "$out"/deb/*.deb; do
  dpkg-deb -x "$deb" "$out/root"
done
for winbuild in "$@"; do
  (cd "$winbuild" && cpack --config CPackConfig.cmake -G ZIP -B "$out/zip" >/dev/null)
done
for zip in "$out"/zip/*.zip; do
  [ ! -f "$zip" ] || (cd "$out/zip" && unzip -q "$zip")
done

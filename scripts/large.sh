#!/usr/bin/env bash
# The check on a sparse input of more than 4 GiB, which the usual run leaves
# out: for each build named (native, the release program; i686, armhf,
# armel, aarch64, ppc64el, riscv64, s390x or mips64el, cross-built and run
# under qemu; by default native and the three 32-bit ones), builds the
# program into build-large-NAME/ and runs the tests labelled "large",
# showing the time and peak memory they print.
#   scripts/large.sh [NAME...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
[ $# -gt 0 ] || set -- native i686 armhf armel

source "$root/scripts/packages.sh"
need_build_tools
need python3 command -v python3
for name in "$@"; do
  if [ "$name" = native ]; then
    need libgtest-dev test -f /usr/include/gtest/gtest.h
  else
    need_cross_build "$name"
  fi
done
install_missing
for name in "$@"; do
  build="$root/build-large-$name"
  toolchain=()
  [ "$name" = native ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$name.cmake")
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=ON -DTARNEX_LARGE_TESTS=ON "${toolchain[@]}"
  cmake --build "$build" -j "$jobs" --target tarnex
  ctest --test-dir "$build" -L large --output-on-failure -V
done

#!/usr/bin/env bash
# Builds tarnex (Release, into build/) when needed, then runs it with the
# given arguments. What the build needs (cmake, make, g++) is installed first
# when missing, which takes root or sudo: run it as yourself, and it calls
# sudo for apt-get alone. Install and build messages go to standard error, so
# that standard output holds only the converted text.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

source "$root/scripts/packages.sh"
own_build_dirs "$build"
need_build_tools
install_missing

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=OFF >&2
fi
cmake --build "$build" --target tarnex >&2
exec "$build/tarnex" "$@"

#!/usr/bin/env bash
# The check on a sparse input of more than 4 GiB, which the usual run leaves
# out: builds the release program into build-large/ and runs the tests
# labelled "large", showing the time and peak memory they print.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-large"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=ON -DTARNEX_LARGE_TESTS=ON
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target tarnex
ctest --test-dir "$build" -L large --output-on-failure -V

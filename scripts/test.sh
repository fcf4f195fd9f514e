#!/usr/bin/env bash
# Installs what the tests need, then runs, failing on any failure:
#   1. every unit and end-to-end test on the release build (build/);
#   2. each fuzz target for FUZZ_SECONDS (60 by default; 0 skips them);
#   3. the whole suite again, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-asan/), the end-to-end tests running
#      that build of the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${FUZZ_SECONDS:-60}

# libFuzzer's runtime comes with clang's sanitizer runtimes, in a package
# of its own: try to link a fuzz target.
fuzzer_runtime() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null -
}

# Debian packages, installed only when missing.
missing=()
need() {  # need PACKAGE TEST-COMMAND...
  local pkg=$1; shift
  "$@" >/dev/null 2>&1 || missing+=("$pkg")
}
need cmake command -v cmake
need g++ command -v g++
need libgtest-dev test -f /usr/include/gtest/gtest.h
need python3 command -v python3
need strace command -v strace
need clang command -v clang++
need libclang-rt-dev fuzzer_runtime
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

step() { echo "== $1 ($(( SECONDS - started ))s so far)"; }
started=$SECONDS

step "release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "$fuzz_seconds" -gt 0 ]; then
  step "fuzzing, ${fuzz_seconds}s a target"
  scripts/fuzz.sh "$fuzz_seconds"
fi

step "sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARNEX_TESTS=ON -DTARNEX_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

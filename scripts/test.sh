#!/usr/bin/env bash
# Installs what the tests need, then runs, failing on any failure:
#   1. every unit and end-to-end test on the release build (build/), the
#      end-to-end tests once more in each narrower instruction set that the
#      processor runs, under qemu-x86_64 as a processor without AVX2, and on
#      each Windows program (64-bit and 32-bit) under wine;
#   2. every unit and end-to-end test of a clang build with libc++
#      (build-libcxx/), and of each Linux cross build (aarch64, armhf,
#      armel, i686, ppc64el, riscv64, s390x, mips64el; build-NAME/) under
#      qemu's user emulation, each build's tests running while the next
#      one builds;
#   3. each fuzz target for FUZZ_SECONDS (60 by default; 0 skips them), as
#      many at once as there are cores;
#   4. the library's threads test built with ThreadSanitizer (build-tsan/:
#      the library and that test alone);
#   5. the whole suite again, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-asan/), the end-to-end tests running
#      that build of the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${FUZZ_SECONDS:-60}

# A line as each stage starts, with the time since this script started; the
# fuzz targets, run by fuzz.sh, count from the same start.
export TARNEX_TEST_START=$(date +%s)
step() { echo "== $1 ($(( $(date +%s) - TARNEX_TEST_START ))s so far)"; }

# libFuzzer's runtime comes with clang's sanitizer runtimes, in a package
# of its own: try to link a fuzz target.
fuzzer_runtime() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null -
}

# The clang build with LLVM's own C++ library, libc++ (as macOS and the BSDs
# have it): try to link a program with it.
libcxx_links() {
  echo '#include <string>
int main() { return static_cast<int>(std::string("x").size()) - 1; }' |
    clang++ -stdlib=libc++ -x c++ -o /dev/null -
}

step "packages"
source "$root/scripts/packages.sh"
own_build_dirs "$root"/build "$root"/build-*
need_test_tools
# The library's check that no call allocates counts the heap under valgrind.
need valgrind command -v valgrind
need groff-base command -v groff
need unzip command -v unzip
need lintian command -v lintian
need pkgconf command -v pkg-config
need clang command -v clang++
need libclang-rt-dev fuzzer_runtime
need libc++-dev libcxx_links
need libc++abi-dev libcxx_links
cross_targets=(aarch64 armhf armel i686 ppc64el riscv64 s390x mips64el)
for target in "${cross_targets[@]}"; do
  need_cross_build "$target"
done
install_missing

# The Windows side: cross compilers, wine for each program (and the wine
# command that the README's Windows section uses), and the locale sources
# from which the wine run builds its Japanese locale. What wine recommends
# (fonts, sound, graphics) a console program does not need.
# 32-bit wine is an i386 package, which apt sees only once dpkg knows that
# architecture and the package lists have been read again.
need g++-mingw-w64-x86-64 command -v x86_64-w64-mingw32-g++
need g++-mingw-w64-i686 command -v i686-w64-mingw32-g++
need wine64 sh -c 'command -v wine64 || test -x /usr/lib/wine/wine64'
need wine32:i386 test -x /usr/lib/wine/wine
need wine command -v wine
need locales test -f /usr/share/i18n/locales/ja_JP
if [[ " ${missing[*]} " == *" wine32:i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  packages_updated=
fi
install_missing --no-install-recommends

# A Windows program, and tarnex.dll, must run with no MinGW DLLs beside
# them: they may import system DLLs only.
check_imports() {  # check_imports OBJDUMP EXE-OR-DLL
  local extra
  extra=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | grep -v -x -E 'KERNEL32\.dll|msvcrt\.dll' || true)
  if [ -n "$extra" ]; then
    echo "$2 imports DLLs beyond the system's:" $extra >&2
    return 1
  fi
}

step "windows builds"
for target in win64:x86_64 win32:i686; do
  dir=build-${target%%:*}
  arch=${target##*:}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake"
  cmake --build "$dir" -j "$jobs"
  check_imports "$arch-w64-mingw32-objdump" "$dir/tarnex.exe"
  check_imports "$arch-w64-mingw32-objdump" "$dir/tarnex.dll"
done

step "release build and tests, native and under wine"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=ON -DTARNEX_E2E_QEMU_CPU=Westmere \
  -DTARNEX_WINE_EXE="$root/build-win64/tarnex.exe" -DTARNEX_WINE32_EXE="$root/build-win32/tarnex.exe"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The builds after it, each tested while the next one builds: the tests
# under qemu leave much of a core idle. A build's test output is shown
# whole once its tests end.
tests_pid= tests_name=
wait_for_tests() {
  [ -n "$tests_pid" ] || return 0
  local status=0
  wait "$tests_pid" || status=$?
  cat "build-$tests_name/tests.log"
  tests_pid=
  if [ "$status" -ne 0 ]; then
    echo "test.sh: the tests of build-$tests_name failed" >&2
    exit "$status"
  fi
}
# Such a build cannot take the system's GoogleTest, which is built for
# g++ and libstdc++ on this processor. It takes one built for it once, and
# kept for later runs in ~/.cache/tarnex: one for each build, its options,
# the toolchain file and the versions of googletest and the compilers.
# (A process without a home keeps it in the tree.)
cache_home=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
gtest_cache=${cache_home:-$root/build-cache}/tarnex/googletest
built_gtest() {  # built_gtest NAME CMAKE-OPTION...: prints the option that finds it
  local name=$1 key dir toolchain
  shift
  toolchain=$(printf '%s\n' "$@" | sed -n 's/^-DCMAKE_TOOLCHAIN_FILE=//p')
  # The toolchain file by its contents: the tree may be anywhere.
  key=$( { printf '%s\n' "$@" | grep -v '^-DCMAKE_TOOLCHAIN_FILE='
           [ -z "$toolchain" ] || cat "$toolchain" "$root/cmake/linux-cross.cmake"
           dpkg-query -W googletest 'g++*' 'clang*' 'libc++*' 'libstdc++*' 'libc6-dev*' 2>/dev/null || true
         } | sha256sum | cut -c1-16)
  dir=$gtest_cache/$name-$key
  mkdir -p "$gtest_cache"
  if [ ! -f "$dir/built" ]; then
    rm -rf "$dir"
    # 64-bit file offsets, as in every build of the program's own files.
    CXXFLAGS=-D_FILE_OFFSET_BITS=64 \
      cmake -S /usr/src/googletest -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
      -DCMAKE_INSTALL_PREFIX="$dir" -DCMAKE_INSTALL_LIBDIR=lib "$@" >"$dir.log" 2>&1 &&
      cmake --build "$dir/build" -j "$jobs" >>"$dir.log" 2>&1 &&
      cmake --install "$dir/build" >>"$dir.log" 2>&1 ||
      { cat "$dir.log" >&2; return 1; }
    rm -rf "$dir/build" "$dir.log"
    touch "$dir/built"
  fi
  echo "-DGTest_DIR=$dir/lib/cmake/GTest"
}

build_then_test() {  # build_then_test NAME DESCRIPTION CMAKE-OPTION...
  local name=$1 description=$2 gtest
  shift 2
  step "$description: build"
  gtest=$(built_gtest "$name" "$@")
  cmake -S . -B "build-$name" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=ON "$gtest" "$@"
  cmake --build "build-$name" -j "$jobs"
  wait_for_tests
  step "$description: tests, beside the next build"
  ctest --test-dir "build-$name" --output-on-failure -j "$jobs" >"build-$name/tests.log" 2>&1 &
  tests_pid=$! tests_name=$name
}

build_then_test libcxx "clang and libc++" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
  -DTARNEX_PACKAGING_TEST=OFF
for target in "${cross_targets[@]}"; do
  build_then_test "$target" "$target under qemu" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$target.cmake"
done
wait_for_tests

if [ "$fuzz_seconds" -gt 0 ]; then
  step "fuzzing, ${fuzz_seconds}s a target"
  scripts/fuzz.sh "$fuzz_seconds"
fi

step "ThreadSanitizer build and the library's threads"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEX_TESTS=ON -DTARNEX_BENCH=OFF -DTARNEX_TSAN=ON
cmake --build build-tsan -j "$jobs" --target library_threads
ctest --test-dir build-tsan --output-on-failure

step "sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARNEX_TESTS=ON -DTARNEX_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

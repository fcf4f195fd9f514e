#!/usr/bin/env bash
# Builds programs against the installed library packages alone, as their
# users would, and checks what they convert:
#   - tarnex.h alone compiles as C99 and as C++11, every warning an error;
#   - the README's C example (taken from README.md) built with the flags of
#     `pkg-config --cflags --libs tarnex`, and again linked with libtarnex.a
#     by gcc as C alone, gives the bytes of `tarnex -` with pieces of 1, 3,
#     4096 and 1 MiB, on the sample and on a generated text;
#   - so do a C++ program and the C example built by CMake through
#     find_package(tarnex), with tarnex::tarnex and tarnex::tarnex_static;
#   - Python calls libtarnex.so.1 through ctypes (ctypes_consumer.py), and
#     the README's Python example runs as it stands.
# With a Windows folder, instead: the C example built by MinGW-w64 against
# the unzipped .zip's tarnex.h and import library, run under wine with
# tarnex.dll beside it, gives the same bytes as `tarnex -`.
# Usage: check_consumers.sh SOURCE_DIR ROOT [WINDOWS_DIR WINE...]
#   ROOT: / once the packages are installed (apt-get install), or a folder
#   that they were extracted into (dpkg-deb -x), at which the compilers,
#   pkg-config, CMake and the dynamic linker are then pointed. ROOT's
#   tarnex is the one that the consumers are compared with.
set -euo pipefail
src=$(cd "$1" && pwd)
root=$(cd "$2" && pwd)
windows=${3:-}
shift 2
[ -z "$windows" ] || shift
here="$src/tests/packaging"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first C block of the README's section on the library.
awk '/^## The library/ { s = 1 } s && /^```c$/ { b = 1; next } b && /^```/ { exit } b' \
  "$src/README.md" > "$scratch/example.c"
grep -q 'tarnex_convert' "$scratch/example.c" || fail "README.md's library section has no C example"
awk '/^## The library/ { s = 1 } s && /^```python$/ { b = 1; next } b && /^```/ { exit } b' \
  "$src/README.md" > "$scratch/example.py"
grep -q 'tarnex_convert_all' "$scratch/example.py" || fail "README.md's library section has no Python example"

# Each input with what `tarnex -` makes of it beside it, as INPUT.jis.
cp "$src/examples/sample.sjis.txt" "$scratch/sample.sjis.txt"
python3 "$here/consumer_input.py" > "$scratch/generated.txt"
python3 "$here/consumer_input.py" end > "$scratch/ended.txt"
inputs=("$scratch/sample.sjis.txt" "$scratch/generated.txt" "$scratch/ended.txt")
for input in "${inputs[@]}"; do
  "$root/usr/bin/tarnex" - < "$input" > "$input.jis"
done

# same_as_tarnex NAME COMMAND...: COMMAND, given each piece size, converts
# each input as `tarnex -` does. A run that loops is stopped by its time
# bound or by the size of what it writes (64 MiB, far past any output).
same_as_tarnex() {
  local name=$1 input size
  shift
  for input in "${inputs[@]}"; do
    for size in 1 3 4096 1048576; do
      (ulimit -f 65536; timeout 60 "$@" "$size") < "$input" > "$scratch/out" 2>"$scratch/errors" ||
        fail "$name $size < $(basename "$input") failed: $(head -c 2000 "$scratch/errors")"
      cmp -s "$input.jis" "$scratch/out" ||
        fail "$name $size converts $(basename "$input") otherwise than tarnex -"
    done
  done
}

strict_c=(-std=c99 -Wall -Wextra -pedantic -Werror)

if [ -n "$windows" ]; then
  case $(basename "$windows") in
    *-win64) triple=x86_64-w64-mingw32 ;;
    *-win32) triple=i686-w64-mingw32 ;;
    *) fail "$windows is not an unzipped tarnex-VERSION-win64 or -win32" ;;
  esac
  out="$scratch/windows"
  cp -r "$windows" "$out"
  "$triple-gcc" "${strict_c[@]}" -Dmain=example_main -I"$out" -c "$scratch/example.c" -o "$out/example.o"
  "$triple-gcc" "$here/windows_binary.c" "$out/example.o" -L"$out" -ltarnex -o "$out/filter.exe"
  imports=$("$triple-objdump" -p "$out/filter.exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  grep -qx tarnex.dll <<<"$imports" || fail "the C example does not import tarnex.dll: $imports"
  same_as_tarnex "wine filter.exe" "$@" "$out/filter.exe"
  echo "consumers: the README's C example against $(basename "$windows").zip's tarnex.dll under wine is good"
  exit 0
fi

# Pointed at ROOT, where it is not the system's own root.
cmake_prefix=()
if [ "$root" != / ]; then
  libs=("$root"/usr/lib/*/libtarnex.so.1)
  libdir=$(dirname "${libs[0]}")
  export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig LD_LIBRARY_PATH=$libdir
  cmake_prefix=(-DCMAKE_PREFIX_PATH="$root/usr")
fi
cflags=$(pkg-config --cflags tarnex)
libs=$(pkg-config --libs tarnex)
libdir=$(pkg-config --variable=libdir tarnex)

# shellcheck disable=SC2086 # pkg-config's flags are words
echo '#include <tarnex.h>' | gcc "${strict_c[@]}" $cflags -fsyntax-only -x c - ||
  fail "tarnex.h does not compile alone as C99"
# shellcheck disable=SC2086
echo '#include <tarnex.h>' | g++ -std=c++11 -Wall -Wextra -pedantic -Werror $cflags -fsyntax-only -x c++ - ||
  fail "tarnex.h does not compile alone as C++"

# The libraries that a program was linked with, one a line.
needed() {  # needed PROGRAM
  readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort
}
# Linked with the static library, a C program needs the C library alone.
needs_libc_only() {  # needs_libc_only PROGRAM
  [ "$(needed "$1")" = libc.so.6 ] || fail "$(basename "$1") needs more than libc.so.6:" $(needed "$1")
}
needs_libtarnex() {  # needs_libtarnex PROGRAM
  needed "$1" | grep -qx libtarnex.so.1 || fail "$(basename "$1") is not linked with libtarnex.so.1"
}

# shellcheck disable=SC2086
gcc "${strict_c[@]}" $cflags "$scratch/example.c" -o "$scratch/filter" $libs
needs_libtarnex "$scratch/filter"
same_as_tarnex "the C example (pkg-config)" "$scratch/filter"
# shellcheck disable=SC2086
gcc "${strict_c[@]}" $cflags "$scratch/example.c" -o "$scratch/filter_static" "$libdir/libtarnex.a"
needs_libc_only "$scratch/filter_static"
same_as_tarnex "the C example (libtarnex.a)" "$scratch/filter_static"

cmake -S "$here/consumer" -B "$scratch/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DREADME_EXAMPLE="$scratch/example.c" "${cmake_prefix[@]}" >"$scratch/cmake.log" 2>&1 &&
  cmake --build "$scratch/cmake" >>"$scratch/cmake.log" 2>&1 ||
  fail "the CMake consumer did not build: $(tail -n 30 "$scratch/cmake.log")"
package_dir=$(sed -n 's/^tarnex_DIR:PATH=//p' "$scratch/cmake/CMakeCache.txt")
[[ $package_dir == "${root%/}"/usr/* ]] || fail "CMake found tarnex in $package_dir, outside $root"
needs_libc_only "$scratch/cmake/filter_static"
same_as_tarnex "the C example (tarnex::tarnex_static)" "$scratch/cmake/filter_static"
needs_libtarnex "$scratch/cmake/convert_all"
for input in "${inputs[@]}"; do
  "$scratch/cmake/convert_all" < "$input" > "$scratch/out" &&
    cmp -s "$input.jis" "$scratch/out" ||
    fail "the C++ consumer (tarnex::tarnex) converts $(basename "$input") otherwise than tarnex -"
done

python3 "$here/ctypes_consumer.py" "$root/usr/include/tarnex.h"
python3 "$scratch/example.py" || fail "the README's Python example failed"

echo "consumers: tarnex.h alone, the README's C example (pkg-config, libtarnex.a)," \
  "the CMake consumers, ctypes and the README's Python example are good"

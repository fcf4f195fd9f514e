#!/usr/bin/env bash
# Builds of tarnex's converter timed side by side on the benchmark's texts,
# without the system's requests (bench/side_by_side.cpp): the user-mode work
# that bench.sh's CPU times hold, measured finely enough to tell a few
# percent on a machine whose speed drifts by tens.
#
#   scripts/side_by_side.sh [BUILD...]
#
# BUILD is a git revision, or "." for the work tree as it stands; the first
# is the one the others are measured against. "all:BUILD" and "stream:BUILD"
# are that build's libtarnex instead, converting each text whole in one
# call, or in pieces of 4096 bytes into 8192 bytes of room. Without any
# BUILD, 37f44ea (the last build before the block step) against the work
# tree.
#
# Each build runs from copies of its shared object, the next copy each turn:
# on a virtual machine a build's time can hang on the physical pages that
# its code, tables and buffers happen to get, by up to a third from one
# loading to the next, and the copies average that out. A BUILD given
# twice runs twice, from copies of its own: the two show the noise left.
#   SBS_TEXTS="edict man"   the texts (default: all six of bench.sh)
#   SBS_MB=32 SBS_ROUNDS=8  how much of each text, how many rounds (defaults)
#   SBS_COPIES=4            copies of each build (default)
#
# Each build's core is built with position-independent code into
# build-sbs/NAME/ (a revision's source from git archive, so a revision
# needs the git history; "." does not), and linked with
# bench/side_by_side_build.cpp into build-sbs/NAME.so; its libtarnex is
# build-sbs/NAME-libtarnex.so. The texts are bench.sh's, generated in
# build-bench/inputs/ when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-sbs"
bench_build="$root/build-bench"
source "$root/scripts/packages.sh"
need_build_tools
own_build_dirs "$out" "$bench_build"
[ $# -gt 0 ] || set -- 37f44ea .
mkdir -p "$out"

# build_so BUILD: the shared object's path, built when its sources changed.
build_so() {
  local name src call=
  case $1 in
    all:* | stream:*) call=${1%%:*}: ;;
  esac
  set -- "${1#"$call"}"
  if [ "$1" = . ]; then
    name=worktree
    src=$root
  else
    if ! command -v git >/dev/null; then
      echo "$(basename "$0"): a revision ($1) needs git; \".\" times the work tree without it" >&2
      exit 2
    fi
    if ! name=$(git -C "$root" rev-parse --short "$1^{commit}" 2>/dev/null); then
      echo "$(basename "$0"): $1 is not a revision of this tree's git history" >&2
      exit 2
    fi
    src="$out/$name/src"
    if [ ! -f "$src/CMakeLists.txt" ]; then
      mkdir -p "$src"
      git -C "$root" archive "$name" | tar -x -C "$src"
    fi
  fi
  cmake -S "$src" -B "$out/$name/build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON >/dev/null
  if [ -n "$call" ]; then
    if ! cmake --build "$out/$name/build" -j "$(nproc)" --target libtarnex >/dev/null; then
      echo "$(basename "$0"): $1 has no libtarnex to build" >&2
      exit 2
    fi
    cp "$out/$name/build/libtarnex.so.1" "$out/$name-libtarnex.so"
    echo "$call$out/$name-libtarnex.so"
    return
  fi
  cmake --build "$out/$name/build" -j "$(nproc)" --target tarnex_core >/dev/null
  c++ -O2 -std=c++17 -fPIC -shared -I "$src" "$root/bench/side_by_side_build.cpp" \
    -Wl,--whole-archive "$out/$name/build/libtarnex_core.a" -Wl,--no-whole-archive \
    -o "$out/$name.so"
  echo "$out/$name.so"
}

builds=()
# taken NAME: whether a contestant so far is NAME (its first copy).
taken() {
  local b
  for b in "${builds[@]}"; do
    [ "${b%%,*}" != "$1" ] || return 0
  done
  return 1
}

for b in "$@"; do
  so=$(build_so "$b")
  call=${so%"${so#*:}"}
  file=${so#*:}
  # A build named twice runs twice, the second time from other copies.
  while [ ${#builds[@]} -gt 0 ] && taken "$call$file"; do
    file=${file%.so}+.so
  done
  list=$file
  for ((k = 1; k < ${SBS_COPIES:-4}; k++)); do
    list+=,${file%.so}~$k.so
  done
  for copy in ${list//,/ }; do
    [ "$copy" = "${so#*:}" ] || cp "${so#*:}" "$copy"
  done
  builds+=("$call$list")
done

cmake -S "$root" -B "$bench_build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=OFF -DTARNEX_BENCH=ON >/dev/null
cmake --build "$bench_build" -j "$(nproc)" --target make_input side_by_side >/dev/null
mkdir -p "$bench_build/inputs"
for name in ${SBS_TEXTS:-ascii kanji mixed dict edict man}; do
  file="$bench_build/inputs/$name-100000000-4.sjis"
  [ -f "$file" ] || "$bench_build/make_input" "$name" 100000000 4 >"$file"
  echo "== $name (first ${SBS_MB:-32} MB, ${SBS_ROUNDS:-8} rounds; ns a byte, ratio to the first)"
  "$bench_build/side_by_side" "$file" "${SBS_MB:-32}" "${SBS_ROUNDS:-8}" "${builds[@]}" |
    sed "s|$out/||g"
done

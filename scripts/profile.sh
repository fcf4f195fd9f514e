#!/usr/bin/env bash
# Instructions per input byte, counted by callgrind, for the four texts of
# the benchmark at 10 MB (the first 10 MB of the benchmark's inputs). The
# counts repeat exactly from run to run, unlike timings, which is why the
# optimisations were judged by them; docs/performance.md has the figures.
#
#   scripts/profile.sh               build-bench/, as scripts/bench.sh builds it
#   scripts/profile.sh BUILD_DIR     any build of tarnex and make_input
#   PROFILE_SET=sse2 scripts/profile.sh
#                                    the instruction set capped (TARNEX_SET)
#
# valgrind runs the widest set that it knows: AVX2 (it does not emulate
# AVX-512, and tells the program that the processor lacks it).
#
# The callgrind files stay in BUILD_DIR/profile/ for callgrind_annotate.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
size=10000000
seed=4

source "$root/scripts/packages.sh"
need_build_tools
need valgrind command -v valgrind
install_missing
if [ ! -x "$build/tarnex" ] || [ ! -x "$build/make_input" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=OFF -DTARNEX_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target tarnex make_input >/dev/null
fi
program=("$build/tarnex")
[ -z "${PROFILE_SET:-}" ] || export TARNEX_SET="$PROFILE_SET"
out="$build/profile"
mkdir -p "$out"

echo "| input | instructions | per input byte | sha256 of the output |"
echo "|---|---:|---:|---|"
for kind in ascii kanji mixed dict; do
  file="$out/$kind-$size-$seed.sjis"
  [ -f "$file" ] || "$build/make_input" "$kind" "$size" "$seed" >"$file"
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$kind" \
    "${program[@]}" "$file" >"$out/$kind.out" 2>"$out/$kind.log"
  ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/$kind.log")
  bytes=$(stat -c %s "$file")
  sum=$(sha256sum <"$out/$kind.out" | cut -c1-16)
  echo "| $kind | $ir | $(awk -v a="$ir" -v b="$bytes" 'BEGIN { printf "%.2f", a / b }') | \`$sum\` |"
done

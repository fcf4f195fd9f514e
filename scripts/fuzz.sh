#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-fuzz/) and runs each for SECONDS,
# as many at once as there are cores (FUZZ_JOBS sets how many): a libFuzzer
# run takes one core. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# TARGET is convert, read_stream, write_stream, convert_paths or library; all
# five by default.
#
# Each starts from the seeds in fuzz/corpus/TARGET/ and keeps what it learns
# in build-fuzz/corpus/TARGET/; a crashing input goes to
# build-fuzz/findings/TARGET/. Exits non-zero when any target finds one.
#
# convert_paths and library run the bulk path in each instruction set that
# the processor has; CONVERT_PATHS_SET and LIBRARY_SET (sse2, avx2 or
# avx512) give a whole run to one of them (the run fails at once if the
# processor lacks it):
#   CONVERT_PATHS_SET=avx512 scripts/fuzz.sh 1800 convert_paths
set -euo pipefail
start=${TARNEX_TEST_START:-$(date +%s)}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-60}
shift || true
# libFuzzer takes 0 as "no limit".
if ! [ "$seconds" -gt 0 ] 2>/dev/null; then
  echo "usage: scripts/fuzz.sh [SECONDS > 0] [convert|read_stream|write_stream|convert_paths|library...]" >&2
  exit 2
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(convert read_stream write_stream convert_paths library)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNEX_TESTS=OFF -DTARNEX_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/%/_fuzz}"

# The stream targets need room for pieces on both sides of a full buffer,
# the two paths for several refills and write-outs, the library for
# several of its bulk blocks.
max_len() {
  case $1 in
    convert) echo 4096 ;;
    convert_paths) echo 20000 ;;
    *) echo 12000 ;;
  esac
}

fuzz_one() {  # fuzz_one TARGET: its run, with libFuzzer's output in its log
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  "$build/${t}_fuzz" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$build/$t.log" 2>&1
}

# report TARGET STATUS: a line of figures, and on a finding what it was.
report() {
  local t=$1 status=$2 log="$build/$1.log" runs cover set=
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cover=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1 || true)
  case $t in
    convert_paths) set=${CONVERT_PATHS_SET:-} ;;
    library) set=${LIBRARY_SET:-} ;;
  esac
  echo "fuzz $t${set:+ ($set)} (${seconds}s): ${runs:-?} runs, ${cover:-no coverage line}"
  if [ "$status" -ne 0 ]; then
    echo "fuzz $t: FINDING (status $status); the input is in $build/findings/$t/" >&2
    grep -E 'ERROR|runtime error|_fuzz: |SUMMARY' "$log" | head -20 >&2 || true
    tail -n 30 "$log" >&2
  fi
}

at_once=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
pids=() names=() found=0
finish_first() {
  local status=0
  wait "${pids[0]}" || status=$?
  report "${names[0]}" "$status"
  [ "$status" -eq 0 ] || found=1
  pids=("${pids[@]:1}") names=("${names[@]:1}")
}
for t in "${targets[@]}"; do
  while [ ${#pids[@]} -ge "$at_once" ]; do finish_first; done
  echo "== fuzz $t for ${seconds}s ($(( $(date +%s) - start ))s so far)"
  fuzz_one "$t" &
  pids+=($!) names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do finish_first; done
exit "$found"

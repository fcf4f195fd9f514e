#!/usr/bin/env bash
# libtarnex against glibc's iconv(3) and Python's codecs on messages of
# about 1 KB, each converted on its own in process, as mail and news
# software converts them; all the contestants take turns in one run
# (bench/library_bench.py, with bench/library_bench.c for the C ones).
#
#   scripts/bench_library.sh
#   LIB_TEXTS="edict man" LIB_MESSAGES=2000 LIB_ROUNDS=40 scripts/bench_library.sh
#                                    the texts that the messages are cut
#                                    from, how many, how many rounds (defaults)
#
# Builds Release into build-bench/, as bench.sh does, and cuts the messages
# from bench.sh's texts (generated in build-bench/inputs/ when missing): of
# whole lines, taken from the texts in turn, and only those on which the
# three converters give the same bytes. Prints the core count and the load
# before and after, since other work on the machine slows every contestant.
# This is a benchmark: nothing here fails on a timing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"

source "$root/scripts/packages.sh"
need_build_tools
need python3 command -v python3
install_missing
own_build_dirs "$build"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=OFF -DTARNEX_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target make_input library_bench libtarnex >/dev/null
mkdir -p "$build/inputs"
files=()
for name in ${LIB_TEXTS:-edict man}; do
  file="$build/inputs/$name-100000000-4.sjis"
  [ -f "$file" ] || "$build/make_input" "$name" 100000000 4 >"$file"
  files+=("$file")
done

echo "$(nproc) cores; load before:$(uptime | sed 's/.*load average://')"
python3 "$root/bench/library_bench.py" "$build/library_bench" "$build/libtarnex.so.1" \
  "${LIB_MESSAGES:-2000}" "${LIB_ROUNDS:-40}" "${files[@]}"
echo "load after:$(uptime | sed 's/.*load average://')"

#!/usr/bin/env bash
# Throughput and peak memory of tarnex against the usual converters.
#
#   scripts/bench.sh            build, check the output, time, print the report
#   BENCH_RUNS=9 scripts/bench.sh
#   BENCH_RECORD=1 scripts/bench.sh   record the output checksums instead of
#                                     checking them (done once, before any
#                                     change that must not alter the output)
#   BENCH_BASELINE=PROGRAM scripts/bench.sh
#                               time another build of tarnex as well, in the
#                               same rounds, as the column "baseline"
#   BENCH_PEERS=0 BENCH_BASELINE=PROGRAM BENCH_RUNS=21 scripts/bench.sh
#                               tarnex against the baseline alone, more rounds
#                               in the same time
#   BENCH_OUT=/dev/shm/tarnex-bench scripts/bench.sh
#                               outputs to that directory (a tmpfs, say, so
#                               that the disk's write-back is not timed too)
#   BENCH_SETS=1 scripts/bench.sh
#                               time tarnex in each instruction set that this
#                               processor runs as well (TARNEX_SET), as the
#                               columns "tarnex-sse2" and so on
#   BENCH_FILES="PATH.sjis..." scripts/bench.sh
#                               time Shift_JIS files of your own as well, as
#                               texts named after the files (real text, say:
#                               docs/performance.md shows how to make some)
#
# Builds Release into build-bench/ and generates the inputs there (never in
# git). tarnex's output for every input, read from the file and from a pipe,
# must match bench/expected_checksums. strace records tarnex's reads,
# writes and seeks on each input, and bench/replay makes the same requests
# of the same sizes in the same order between the same files and does
# nothing else (the check: strace's log of the replay is tarnex's). Then
# tarnex, iconv, uconv, nkf, cat, `dd bs=4096` and the replay run in turn
# on each text input, output to a file, BENCH_RUNS rounds with the order
# rotated each round; the report gives medians. The replay is the floor of
# tarnex's own requests, and the report gives tarnex's CPU time (user and
# system, as the kernel accounts for the child) as a multiple of the
# replay's; dd, whose 4096-byte requests are fewer than tarnex's, gives the
# floor of the old report, by wall time. Where perf can sample, the user
# time of tarnex, the baseline and each set is measured again from perf's
# clock samples, finer than the shell's figure. Peak resident memory comes
# from /usr/bin/time for a 1 MB and a full-size input. Last, 100 files of 1 MB
# are converted one process per file through xargs, one at a time and nproc
# at a time, alternating, to give the speedup.
# This is a benchmark, not a test: nothing here fails on a timing. It exits
# non-zero only when an output checksum differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
runs=${BENCH_RUNS:-5}
size=${BENCH_SIZE:-100000000}
seed=${BENCH_SEED:-4}
expected="$root/bench/expected_checksums"

# The build's and the peers' Debian packages, each with a command it brings.
source "$root/scripts/packages.sh"
need_build_tools
for wanted in libc-bin:iconv icu-devtools:uconv nkf:nkf time:/usr/bin/time strace:strace; do
  need "${wanted%%:*}" command -v "${wanted#*:}"
done
install_missing

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=OFF -DTARNEX_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarnex make_input replay >/dev/null
tarnex="$build/tarnex"
inputs="$build/inputs"
scratch=${BENCH_OUT:-$build/out}
mkdir -p "$inputs" "$scratch"

# name kind size: the texts are timed; mixed-1mb is for memory; soup only
# checks the output on bytes that no text has.
input_list=(
  "ascii ascii $size"
  "kanji kanji $size"
  "mixed mixed $size"
  "dict dict $size"
  "edict edict $size"
  "man man $size"
  "mixed-1mb mixed 1000000"
  "soup soup 10000000"
)
texts=(ascii kanji mixed dict edict man)
for entry in "${input_list[@]}"; do
  read -r name kind bytes <<<"$entry"
  file="$inputs/$name-$bytes-$seed.sjis"
  [ -f "$file" ] || "$build/make_input" "$kind" "$bytes" "$seed" >"$file"
done
# BENCH_FILES: of kind "file", with no checksum recorded.
declare -A own_files
for path in ${BENCH_FILES:-}; do
  name=$(basename "$path" .sjis)
  if [[ " ${texts[*]} mixed-1mb soup " == *" $name "* ]]; then
    echo "$(basename "$0"): BENCH_FILES: $path has the name of an input of the benchmark's own" >&2
    exit 2
  fi
  own_files[$name]=$(realpath "$path")
  input_list+=("$name file $(stat -c %s "$path")")
  texts+=("$name")
done
input_file() {  # input_file NAME
  local entry name kind bytes
  [ -z "${own_files[$1]:-}" ] || { echo "${own_files[$1]}"; return; }
  for entry in "${input_list[@]}"; do
    read -r name kind bytes <<<"$entry"
    [ "$name" = "$1" ] && { echo "$inputs/$name-$bytes-$seed.sjis"; return; }
  done
}
# The replay's requests for INPUT, recorded below.
requests_file() {  # requests_file INPUT
  echo "$inputs/$(basename "$1" .sjis).requests"
}

# Sets cmd to TOOL's command line: it reads the file INPUT and writes the
# converted text to standard output.
tool_command() {  # tool_command TOOL INPUT
  case $1 in
    tarnex) cmd=("$tarnex" "$2") ;;
    tarnex-*) cmd=(env TARNEX_SET="${1#tarnex-}" "$tarnex" "$2") ;;
    baseline) cmd=("$BENCH_BASELINE" "$2") ;;
    iconv) cmd=(iconv -f SHIFT_JIS -t ISO-2022-JP "$2") ;;
    uconv) cmd=(uconv -f shift_jis -t iso-2022-jp "$2") ;;
    nkf) cmd=(nkf -S -j -x "$2") ;;
    cat) cmd=(cat "$2") ;;
    dd) cmd=(dd if="$2" bs=4096 status=none) ;;
    replay) cmd=("$build/replay" "$(requests_file "$2")" "$2") ;;
  esac
}
tools=(tarnex iconv uconv nkf cat dd replay)
[ -z "${BENCH_BASELINE:-}" ] || tools=(tarnex baseline iconv uconv nkf cat dd replay)
with_peers=${BENCH_PEERS:-1}
[ "$with_peers" != 0 ] || tools=(tarnex ${BENCH_BASELINE:+baseline} dd replay)
peers=(iconv uconv nkf)
# The instruction sets this processor runs, for BENCH_SETS=1.
set_tools=()
if [ "${BENCH_SETS:-0}" != 0 ] && [ "$(uname -m)" = x86_64 ]; then
  set_tools=(tarnex-sse2)
  grep -qw avx2 /proc/cpuinfo && set_tools+=(tarnex-avx2)
  grep -qw avx512_vbmi2 /proc/cpuinfo && set_tools+=(tarnex-avx512)
  tools+=("${set_tools[@]}")
fi

report="$build/bench-report.md"
exec > >(tee "$report")

echo "## tarnex benchmark"
echo
settings="BENCH_RUNS=$runs"
for var in BENCH_PEERS BENCH_SETS BENCH_BASELINE BENCH_OUT; do
  [ -z "${!var:-}" ] || settings+=" $var=${!var}"
done
echo "- command: \`$settings scripts/bench.sh\` (inputs of $size bytes, seed $seed)"
echo "- commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "- machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo "- load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "- outputs written to: $scratch ($(df --output=fstype "$scratch" | tail -1))"
[ -z "${BENCH_BASELINE:-}" ] || echo "- baseline: $BENCH_BASELINE"
echo

# The requests that the replay makes: tarnex's reads, writes and seeks on
# the input and the output file, as strace logs them, one a line ("r SIZE",
# "w SIZE", "s i|o OFFSET WHENCE"; see bench/replay.c). strace's log of the
# replay must be tarnex's, results and all.
requests_log() {  # requests_log LOG INPUT COMMAND...: the output goes to $scratch/requests.out
  local log=$1 input=$2 out="$scratch/requests.out"
  shift 2
  strace -s 0 -o "$log" -P "$input" -P "$out" -e trace=read,write,lseek "$@" >"$out" 2>/dev/null
}
requests_rows=()
record_requests() {  # record_requests NAME INPUT: INPUT's requests, and their row in requests_rows
  local log="$scratch/tarnex.strace" requests same
  requests=$(requests_file "$2")
  requests_log "$log" "$2" "$tarnex" "$2"
  sed -n -E '
    s/^read\([0-9]+, .*, ([0-9]+)\) += .*/r \1/p
    s/^write\([0-9]+, .*, ([0-9]+)\) += .*/w \1/p
    s/^lseek\(1, /lseek(o, /
    s/^lseek\([0-9]+, /lseek(i, /
    s/^lseek\(([io]), (-?[0-9]+), SEEK_SET\) += .*/s \1 \2 0/p
    s/^lseek\(([io]), (-?[0-9]+), SEEK_CUR\) += .*/s \1 \2 1/p
    s/^lseek\(([io]), (-?[0-9]+), SEEK_END\) += .*/s \1 \2 2/p' "$log" >"$requests"
  requests_log "$scratch/replay.strace" "$2" "$build/replay" "$requests" "$2"
  if cmp -s "$log" "$scratch/replay.strace"; then
    same="the same, with the same results"
  else
    same="DIFFER"
    status=1
  fi
  requests_rows+=("| $1 | $(grep -c '^r' "$requests") | $(grep -c '^w' "$requests") | $(grep -c '^s' "$requests" || true) | $same |")
}

# Output checksums: from the file and through a pipe, the same bytes.
status=0
recorded=()
echo "### Output checksums (sha256 of tarnex's output)"
echo
echo "| input | bytes | sha256 of the output (input from the file) | from a pipe | against bench/expected_checksums |"
echo "|---|---:|---|---|---|"
for entry in "${input_list[@]}"; do
  read -r name kind bytes <<<"$entry"
  file=$(input_file "$name")
  from_file=$("$tarnex" "$file" | sha256sum | cut -c1-64)
  from_pipe=$(cat "$file" | "$tarnex" - | sha256sum | cut -c1-64)
  key="$kind $bytes $seed"
  want=$(awk -v k="$key" '$1 " " $2 " " $3 == k { print $4 }' "$expected" 2>/dev/null || true)
  if [ "${BENCH_RECORD:-0}" = 1 ] && [ "$kind" != file ]; then
    recorded+=("$key $from_file")
    verdict="recorded now"
  elif [ -z "$want" ]; then
    verdict="none recorded"
  elif [ "$from_file" = "$want" ] && [ "$from_pipe" = "$want" ]; then
    verdict="matches"
  else
    verdict="DIFFERS (recorded ${want:0:16}...)"
    status=1
  fi
  if [ "$from_file" = "$from_pipe" ]; then
    piped="same"
  else
    piped="DIFFERS: ${from_pipe:0:16}..."
    status=1
  fi
  echo "| $name | $(stat -c %s "$file") | \`$from_file\` | $piped | $verdict |"
  record_requests "$name" "$file"
  for tool in "${set_tools[@]}"; do
    tool_command "$tool" "$file"
    if [ "$("${cmd[@]}" | sha256sum | cut -c1-64)" != "$from_file" ]; then
      echo "| $name | | $tool's output DIFFERS | | |"
      status=1
    fi
  done
done
if [ "${BENCH_RECORD:-0}" = 1 ]; then
  {
    echo "# kind size seed sha256 of tarnex's output, recorded by BENCH_RECORD=1 scripts/bench.sh"
    echo "# with the build of commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
    printf '%s\n' "${recorded[@]}"
  } >"$expected"
fi
echo

echo "### The requests that the replay makes (strace's log of tarnex)"
echo
echo "| input | reads | writes | seeks | the replay's requests |"
echo "|---|---:|---:|---:|---|"
printf '%s\n' "${requests_rows[@]}"
rm -f "$scratch"/*.strace "$scratch/requests.out"
echo

# Timing: one round runs every tool once on every text, rotating the order.
# Wall time from the clock; user and system time from the shell's `time`
# (the kernel's accounting of the child, as wait4 gives it).
declare -A times user_times sys_times cpu_times
TIMEFORMAT='%3U %3S'
for ((round = 0; round < runs; round++)); do
  for text in "${texts[@]}"; do
    file=$(input_file "$text")
    for ((k = 0; k < ${#tools[@]}; k++)); do
      tool=${tools[$(((k + round) % ${#tools[@]}))]}
      tool_command "$tool" "$file"
      start=$EPOCHREALTIME
      { time "${cmd[@]}" >"$scratch/$tool.out" 2>/dev/null; } 2>"$scratch/cpu"
      stop=$EPOCHREALTIME
      times[$text,$tool]+="$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.6f", b - a }') "
      read -r user sys <"$scratch/cpu"
      user_times[$text,$tool]+="$user "
      sys_times[$text,$tool]+="$sys "
      cpu_times[$text,$tool]+="$(awk -v a="$user" -v b="$sys" 'BEGIN { printf "%.3f", a + b }') "
    done
  done
done
rm -f "$scratch/cpu"
rm -f "$scratch"/*.out

tool_header() {
  echo "| input |$(printf ' %s |' "${tools[@]}")"
  echo "|---|$(printf -- '---:|%.0s' "${tools[@]}")"
}
median() {  # median NUMBERS...
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
declare -A rate
for text in "${texts[@]}"; do
  bytes=$(stat -c %s "$(input_file "$text")")
  for tool in "${tools[@]}"; do
    # shellcheck disable=SC2086
    m=$(median ${times[$text,$tool]})
    rate[$text,$tool]=$(awk -v b="$bytes" -v s="$m" 'BEGIN { printf "%.0f", b / 1e6 / s }')
  done
done

echo "### Throughput (MB/s of input, median of $runs runs, output to a file)"
echo
tool_header
for text in "${texts[@]}"; do
  row="| $text"
  for tool in "${tools[@]}"; do row+=" | ${rate[$text,$tool]}"; done
  echo "$row |"
done
echo
echo "### The floor: \`dd bs=4096\` over the same file"
echo
echo "| input | dd bs=4096 (MB/s) | tarnex (MB/s) | tarnex's time as a multiple of dd's |"
echo "|---|---:|---:|---:|"
for text in "${texts[@]}"; do
  floor=$(awk -v a="${rate[$text,dd]}" -v b="${rate[$text,tarnex]}" 'BEGIN { printf "%.2f", a / b }')
  echo "| $text | ${rate[$text,dd]} | ${rate[$text,tarnex]} | $floor |"
done
echo
if [ "$with_peers" != 0 ]; then
  echo "### tarnex's throughput as a multiple of each tool's"
  echo
  echo "| input | iconv | uconv | nkf | fastest peer | cat |"
  echo "|---|---:|---:|---:|---:|---:|"
  for text in "${texts[@]}"; do
    row="| $text"
    best=0
    for tool in "${peers[@]}" cat; do
      ratio=$(awk -v a="${rate[$text,tarnex]}" -v b="${rate[$text,$tool]}" 'BEGIN { printf "%.2f", a / b }')
      if [ "$tool" = cat ]; then
        fastest=$(awk -v a="${rate[$text,tarnex]}" -v b="$best" 'BEGIN { printf "%.2f", a / b }')
        row+=" | $fastest"
      elif awk -v r="${rate[$text,$tool]}" -v b="$best" 'BEGIN { exit !(r > b) }'; then
        best=${rate[$text,$tool]}
      fi
      row+=" | $ratio"
    done
    echo "$row |"
  done
  echo
fi

if [ -n "${BENCH_BASELINE:-}" ]; then
  echo "### tarnex's throughput as a multiple of the baseline's"
  echo
  echo "| input | tarnex / baseline |"
  echo "|---|---:|"
  for text in "${texts[@]}"; do
    echo "| $text | $(awk -v a="${rate[$text,tarnex]}" -v b="${rate[$text,baseline]}" 'BEGIN { printf "%.3f", a / b }') |"
  done
  echo
fi

# tarnex's median over the baseline's, from FIGURES indexed by "text,tool".
baseline_ratio() {  # baseline_ratio FIGURES TEXT
  local -n figures=$1
  # shellcheck disable=SC2086
  awk -v a="$(median ${figures[$2,tarnex]})" -v b="$(median ${figures[$2,baseline]})" 'BEGIN { printf "%.2f", a / b }'
}

echo "### CPU time (ms, medians of $runs runs): user and system"
echo
cpu_tools=(tarnex ${BENCH_BASELINE:+baseline} "${set_tools[@]}" dd replay)
header="| input |"
rule="|---|"
for tool in "${cpu_tools[@]}"; do
  header+=" $tool user | $tool system |"
  rule+="---:|---:|"
done
if [ -n "${BENCH_BASELINE:-}" ]; then
  header+=" tarnex user / baseline user |"
  rule+="---:|"
fi
echo "$header"
echo "$rule"
for text in "${texts[@]}"; do
  row="| $text"
  for tool in "${cpu_tools[@]}"; do
    # shellcheck disable=SC2086
    u=$(median ${user_times[$text,$tool]})
    # shellcheck disable=SC2086
    sy=$(median ${sys_times[$text,$tool]})
    row+=" | $(awk -v a="$u" 'BEGIN { printf "%.0f", a * 1000 }') | $(awk -v a="$sy" 'BEGIN { printf "%.0f", a * 1000 }')"
  done
  if [ -n "${BENCH_BASELINE:-}" ]; then
    row+=" | $(baseline_ratio user_times "$text")"
  fi
  echo "$row |"
done
echo

echo "### CPU time (user + system) as a multiple of the replay's, the floor of tarnex's own requests (medians of $runs runs)"
echo
floor_tools=(tarnex ${BENCH_BASELINE:+baseline} "${set_tools[@]}")
echo "| input | replay (ms) |$(printf ' %s (ms) |' "${floor_tools[@]}")$(printf ' %s / replay |' "${floor_tools[@]}")"
echo "|---|---:|$(printf -- '---:|%.0s' "${floor_tools[@]}" "${floor_tools[@]}")"
for text in "${texts[@]}"; do
  # shellcheck disable=SC2086
  floor=$(median ${cpu_times[$text,replay]})
  row="| $text | $(awk -v a="$floor" 'BEGIN { printf "%.0f", a * 1000 }')"
  ratios=""
  for tool in "${floor_tools[@]}"; do
    # shellcheck disable=SC2086
    m=$(median ${cpu_times[$text,$tool]})
    row+=" | $(awk -v a="$m" 'BEGIN { printf "%.0f", a * 1000 }')"
    ratios+=" | $(awk -v a="$m" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')"
  done
  echo "$row$ratios |"
done
echo

# The shell's user time is the process's CPU time split by the clock ticks
# that found it in user mode (a few dozen in a run of tarnex's), so one run's
# figure moves by a third. perf's clock samples at 10 kHz, user mode only,
# split it a hundred times finer; they slow the run, alike for every tool.
sample_user() {  # sample_user TOOL INPUT: ms of user time, from samples
  tool_command "$1" "$2"
  perf record -q -e cpu-clock:u -c 100000 -o "$scratch/perf.data" -- "${cmd[@]}" >"$scratch/$1.out" 2>/dev/null &&
    perf script -i "$scratch/perf.data" -F ip 2>/dev/null | awk 'END { printf "%.1f", NR / 10 }'
}
if command -v perf >/dev/null && sample_user tarnex "$(input_file mixed-1mb)" >/dev/null; then
  sampled_tools=(tarnex ${BENCH_BASELINE:+baseline} "${set_tools[@]}")
  declare -A sampled
  for ((round = 0; round < runs; round++)); do
    for text in "${texts[@]}"; do
      for ((k = 0; k < ${#sampled_tools[@]}; k++)); do
        tool=${sampled_tools[$(((k + round) % ${#sampled_tools[@]}))]}
        sampled[$text,$tool]+="$(sample_user "$tool" "$(input_file "$text")") "
      done
    done
  done
  rm -f "$scratch/perf.data"* "$scratch"/*.out
  echo "### User time from perf's samples (ms, medians of $runs runs, 10 kHz)"
  echo
  header="| input |$(printf ' %s |' "${sampled_tools[@]}")"
  rule="|---|$(printf -- '---:|%.0s' "${sampled_tools[@]}")"
  if [ -n "${BENCH_BASELINE:-}" ]; then
    header+=" tarnex / baseline |"
    rule+="---:|"
  fi
  echo "$header"
  echo "$rule"
  for text in "${texts[@]}"; do
    row="| $text"
    # shellcheck disable=SC2086
    for tool in "${sampled_tools[@]}"; do row+=" | $(median ${sampled[$text,$tool]})"; done
    if [ -n "${BENCH_BASELINE:-}" ]; then
      row+=" | $(baseline_ratio sampled "$text")"
    fi
    echo "$row |"
  done
  echo
else
  echo "(perf cannot sample here: no user time from samples.)"
  echo
fi

echo "### Peak resident memory (KiB, /usr/bin/time -f %M, mixed text)"
echo
tool_header
for name in mixed-1mb mixed; do
  file=$(input_file "$name")
  row="| $name ($(stat -c %s "$file") bytes)"
  for tool in "${tools[@]}"; do
    tool_command "$tool" "$file"
    /usr/bin/time -f %M -o "$scratch/rss" "${cmd[@]}" >"$scratch/$tool.out"
    row+=" | $(tail -1 "$scratch/rss")"
  done
  echo "$row |"
done
rm -f "$scratch"/*.out "$scratch/rss"
echo

# Many files: one process per file, through xargs as the README shows it.
many="$build/many"
if [ ! -f "$many/100.sjis" ]; then
  mkdir -p "$many"
  for ((i = 1; i <= 100; i++)); do "$build/make_input" mixed 1000000 "$i" >"$many/$i.sjis"; done
fi
convert_all() {  # convert_all PROCESSES
  find "$many" -name '*.sjis' -print0 |
    PATH="$build:$PATH" xargs -0 -P "$1" -n 1 sh -c 'tarnex "$1" > "$1.jis"' _
}
declare -A many_times
for ((round = 0; round < runs; round++)); do
  for p in $( ((round % 2)) && echo "$(nproc) 1" || echo "1 $(nproc)"); do
    start=$EPOCHREALTIME
    convert_all "$p"
    stop=$EPOCHREALTIME
    many_times[$p]+="$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.6f", b - a }') "
  done
done
rm -f "$many"/*.jis
# shellcheck disable=SC2086
one=$(median ${many_times[1]})
# shellcheck disable=SC2086
all=$(median ${many_times[$(nproc)]})
total=$(cat "$many"/*.sjis | wc -c)
echo "### Many files: 100 files of 1 MB, one tarnex per file through xargs (median of $runs runs)"
echo
echo "| processes at once | seconds | MB/s of input |"
echo "|---:|---:|---:|"
for p in 1 "$(nproc)"; do
  m=$(median ${many_times[$p]})
  echo "| $p | $m | $(awk -v b="$total" -v s="$m" 'BEGIN { printf "%.0f", b / 1e6 / s }') |"
done
echo
echo "- speedup with $(nproc) processes: $(awk -v a="$one" -v b="$all" 'BEGIN { printf "%.2f", a / b }')"
echo "- load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"

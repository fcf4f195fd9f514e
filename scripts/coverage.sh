#!/usr/bin/env bash
# Line and branch coverage of the program's sources by the unit tests and
# the native end-to-end tests, per file. A tool for reading: no figure is
# checked against anything.
#
# Builds with gcc's coverage counters into build-coverage/ (the program
# writes its counts before it exits, see sys_exit in platform/posix.cpp),
# runs the tests there and reads the counts with gcovr. The bulk path's
# files compiled for AVX2 and for AVX-512 are reported apart from the
# baseline build (SSE2 on x86-64), which the unit tests run in as well: each
# is a program of its own. Exits non-zero when a test failed, after the figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build-coverage
jobs=$(nproc 2>/dev/null || echo 2)

source "$root/scripts/packages.sh"
need_test_tools
need gcovr command -v gcovr
install_missing

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DTARNEX_TESTS=ON \
  -DTARNEX_BENCH=OFF -DTARNEX_COVERAGE=ON >/dev/null
# Counts from an earlier build would not match this one's code, and the
# build's own listing of the unit tests leaves counts of its own.
find "$build" -name '*.gcda' -delete 2>/dev/null || true
cmake --build "$build" -j "$jobs" >/dev/null
find "$build" -name '*.gcda' -delete

status=0
ctest --test-dir "$build" -E 'wine|packag|consumer' -j "$jobs" --output-on-failure >"$build/tests.log" 2>&1 || status=$?
tail -n 3 "$build/tests.log"

# report TITLE OBJECT-DIRECTORY...: the files under cli/, convert/, cpu/,
# textio/ and platform/ that those objects were compiled from.
report() {
  local title=$1; shift
  echo
  echo "== $title"
  gcovr --root . --filter 'cli/' --filter 'convert/' --filter 'cpu/' --filter 'textio/' --filter 'platform/' \
    --exclude-unreachable-branches --exclude-throw-branches --json-summary "$build/summary.json" "$@"
  python3 - "$build/summary.json" <<'EOF'
import json, sys
summary = json.load(open(sys.argv[1]))
row = "{:<28} {:>8} {:>10} {:>8} {:>10}"
print(row.format("file", "lines", "", "branches", ""))
def figures(d):
    percent = lambda covered, total: "%.1f" % (100 * covered / total) if total else "-"
    return (percent(d["line_covered"], d["line_total"]), "%d/%d" % (d["line_covered"], d["line_total"]),
            percent(d["branch_covered"], d["branch_total"]), "%d/%d" % (d["branch_covered"], d["branch_total"]))
for f in sorted(summary["files"], key=lambda f: f["filename"]):
    print(row.format(f["filename"], *figures(f)))
print(row.format("total", *figures(summary)))
EOF
}

objects=$build/CMakeFiles
report "baseline build (SSE2 on x86-64) and everything else" \
  "$objects/tarnex_core.dir" "$objects/tarnex_platform.dir" "$objects/tarnex.dir" \
  "$build/tests/CMakeFiles/unit_tests.dir"
if [ -d "$objects/tarnex_avx2.dir" ]; then
  report "AVX2 build of the bulk path" "$objects/tarnex_avx2.dir"
fi
if [ -d "$objects/tarnex_avx512.dir" ]; then
  report "AVX-512 build of the bulk path (run only where the processor has it)" \
    "$objects/tarnex_avx512.dir"
fi

if [ "$status" -ne 0 ]; then
  echo "some tests failed: see $build/tests.log" >&2
fi
exit "$status"

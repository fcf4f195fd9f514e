#!/bin/sh
# Runs PROGRAM under valgrind: it passes when the program exits 0, memcheck
# finds nothing, and valgrind's heap summary counts no allocation at all.
# Usage: heap_untouched.sh VALGRIND PROGRAM
log=$("$1" --error-exitcode=99 "$2" 2>&1)
status=$?
printf '%s\n' "$log"
[ "$status" -eq 0 ] || exit "$status"
printf '%s\n' "$log" | grep -q 'total heap usage: 0 allocs,'

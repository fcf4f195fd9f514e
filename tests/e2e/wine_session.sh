#!/bin/sh
# Starts or stops the wine session that the end-to-end tests of tarnex.exe
# run in. Usage: wine_session.sh start|stop, with WINE, WINESERVER,
# WINEPREFIX and LOCPATH set.
#
# The session is a prefix of its own, a Japanese locale (so that the system
# code page is 932, as on a Japanese Windows) and a wine server with its
# helper processes started here, with their output going nowhere. A helper
# started by a test's first run would hold that test's output pipes open and
# keep it waiting. The server ends by itself 30 seconds after the last
# program, so a stop that never comes leaves nothing running for long.
set -eu

start() {
    mkdir -p "$WINEPREFIX" "$LOCPATH"
    if [ ! -d "$LOCPATH/$LC_ALL" ]; then
        localedef -i ja_JP -f UTF-8 "$LOCPATH/$LC_ALL" || [ -d "$LOCPATH/$LC_ALL" ]
    fi
    stop
    "$WINESERVER" -p30 </dev/null >/dev/null 2>&1
    timeout 300 "$WINE" wineboot -i </dev/null >/dev/null 2>&1
}

stop() {
    timeout 30 "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac

#!/bin/sh
# Starts or stops the wine session that the end-to-end tests of tarnex.exe
# run in. Usage: wine_session.sh start|stop, with WINE, WINESERVER,
# WINEPREFIX and LOCPATH set, and WINE32 too when 32-bit programs are to run.
#
# The session is a prefix of its own, a Japanese locale (so that the system
# code page is 932, as on a Japanese Windows), the Western locale that
# TARNEX_WINE_WESTERN names if it names one (the names test runs programs in
# it too: wine takes each process's locale from its environment), and a wine
# server with its helper processes started here, with their output going
# nowhere. A helper started by a test's first run would hold that test's
# output pipes open and keep it waiting. So would the desktop process, which
# the first program to load user32 brings up (on a terminal, the console's
# host does): a GUI program that ends at once starts it here. The server
# ends by itself 30 seconds after the last program, so a stop that never
# comes leaves nothing running for long.
#
# A prefix made while 32-bit wine was missing has no 32-bit system DLLs, and
# wine does not add them when 32-bit wine comes later: a 32-bit program then
# fails with "could not load kernel32.dll". Such a prefix is made anew.
set -eu

lacks_32bit() {
    [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]
}

start() {
    mkdir -p "$WINEPREFIX" "$LOCPATH"
    for locale in "$LC_ALL" ${TARNEX_WINE_WESTERN:-}; do
        if [ ! -d "$LOCPATH/$locale" ]; then
            localedef -i "${locale%%.*}" -f UTF-8 "$LOCPATH/$locale" || [ -d "$LOCPATH/$locale" ]
        fi
    done
    stop
    if [ -n "${WINE32:-}" ] && [ -d "$WINEPREFIX/drive_c" ] && lacks_32bit; then
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
    fi
    "$WINESERVER" -p30 </dev/null >/dev/null 2>&1
    timeout 300 "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    timeout 60 "$WINE" rundll32.exe </dev/null >/dev/null 2>&1
    if [ -n "${WINE32:-}" ] && lacks_32bit; then
        echo "wine made a prefix without 32-bit DLLs: is 32-bit wine (wine32:i386) installed?" >&2
        exit 1
    fi
}

stop() {
    timeout 30 "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac

#!/bin/sh
# Runs a cross-built test exe under Wine, but only inside the environment
# tools/wine-env.sh sets up: without it Wine would quietly create ~/.wine
# (slowly) and every test would fail for want of a display.
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ] || [ -z "${QV_WINE:-}" ]; then
    echo "e2e: no Wine test environment here; first run: source tools/wine-env.sh && qv_wine_up" >&2
    exit 1
fi
# Debian 13's Wine aborts whenever TMPDIR is set (tools/wine-env.sh).
unset TMPDIR
# A 32-bit exe (PE machine 0x14c) is started by Wine's 32-bit loader itself:
# the 64-bit one would leave a start.exe between ctest and the test, and a
# test killed on its timeout would go on running.
if [ -f "${1:-}" ]; then
    pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
    machine=$(od -An -tx2 -j$((${pe:-0} + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
    if [ "$machine" = 014c ]; then
        exec "${QV_WINE32:-/usr/lib/wine/wine}" "$@"
    fi
fi
exec "$QV_WINE" "$@"

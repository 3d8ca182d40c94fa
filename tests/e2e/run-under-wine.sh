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
exec "$QV_WINE" "$@"

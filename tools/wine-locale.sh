#!/usr/bin/env bash
# Locales and keyboard maps for running the end-to-end tests under other
# languages.
#
#   tools/wine-locale.sh generate DIR LOCALE...
#       Compiles each locale (e.g. de_DE.UTF-8) into DIR/<locale> with
#       localedef, once: an existing one is left as it is. Needs no root; use
#       it with LOCPATH=DIR. Installs Debian's `locales` package (the locale
#       sources) first if it is missing and we may.
#   tools/wine-locale.sh with-keymap LAYOUT COMMAND...
#       Runs COMMAND with the X keyboard map of $DISPLAY set to LAYOUT (as
#       setxkbmap names it: de, gr, ...), and puts back the map it found
#       afterwards, also when COMMAND fails or is interrupted. Exits with
#       COMMAND's status.
#
# What follows what under Wine (measured with Debian's Wine 8): LANG/LC_ALL
# of a process give its input locale (GetKeyboardLayout: 0407 for de_DE,
# 0408 for el_GR), its ANSI code page and its user locale, per process (no
# server restart). Which key types which character (VkKeyScan, and what a
# key event turns into) follows the X keyboard map, which setxkbmap changes
# for the whole display.
set -u

die() {
    printf 'wine-locale: %s\n' "$*" >&2
    exit 2
}

generate() {
    [ $# -ge 2 ] || die "usage: generate DIR LOCALE..."
    local dir=$1 loc input charset
    shift
    command -v localedef >/dev/null || die "localedef missing (Debian package libc-bin)"
    if [ ! -d /usr/share/i18n/locales ] && [ "$(id -u)" = 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends locales >/dev/null 2>&1 ||
            { apt-get update -qq >/dev/null 2>&1 &&
                DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends locales >/dev/null 2>&1; }
    fi
    [ -d /usr/share/i18n/locales ] || die "locale sources missing (Debian package locales)"
    mkdir -p "$dir" || die "cannot create $dir"
    for loc in "$@"; do
        # A finished locale has LC_IDENTIFICATION; localedef writes into a
        # temporary folder, so an interrupted run leaves no half locale.
        [ -e "$dir/$loc/LC_IDENTIFICATION" ] && continue
        input=${loc%%.*}
        charset=${loc#*.}
        [ "$charset" != "$loc" ] || charset=UTF-8
        rm -rf "$dir/.$loc.tmp"
        localedef -i "$input" -f "$charset" "$dir/.$loc.tmp" >/dev/null 2>&1 ||
            # localedef warns (status 1) on some locales' sources but still writes them.
            [ -e "$dir/.$loc.tmp/LC_IDENTIFICATION" ] || die "localedef failed for $loc"
        rm -rf "${dir:?}/$loc"
        mv "$dir/.$loc.tmp" "$dir/$loc" || die "cannot move $loc into place"
    done
}

with_keymap() {
    [ $# -ge 2 ] || die "usage: with-keymap LAYOUT COMMAND..."
    local layout=$1 before variant status
    shift
    [ -n "${DISPLAY:-}" ] || die "DISPLAY is not set"
    command -v setxkbmap >/dev/null || die "setxkbmap missing (Debian package x11-xkb-utils)"
    before=$(setxkbmap -query | sed -n 's/^layout: *//p')
    variant=$(setxkbmap -query | sed -n 's/^variant: *//p')
    [ -n "$before" ] || die "cannot read the current keyboard map of $DISPLAY"
    restore() {
        if [ -n "$variant" ]; then setxkbmap -layout "$before" -variant "$variant"; else setxkbmap -layout "$before"; fi
    }
    trap 'restore; exit 130' INT TERM
    setxkbmap -layout "$layout" || die "setxkbmap -layout $layout failed"
    "$@"
    status=$?
    restore
    trap - INT TERM
    return $status
}

case ${1:-} in
generate) shift; generate "$@" ;;
with-keymap) shift; with_keymap "$@" ;;
*) die "usage: $0 generate DIR LOCALE... | with-keymap LAYOUT COMMAND..." ;;
esac

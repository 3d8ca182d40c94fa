#!/usr/bin/env bash
# tools/wine-env.sh making a Wine environment from nothing, against a Wine
# that fails where a newcomer's first run has seen it fail:
#   1. a `reg add` that fails once (as Debian 12's first Wine run did, with
#      "ShellExecuteEx failed"): the step is named with what it wrote, the
#      prefix is made once more from scratch, and the start succeeds;
#   2. a wineboot that always fails: named, made again once, then the start
#      fails and leaves nothing running and no prefix behind;
#   3. a machine where 32-bit exes cannot run (a 32-bit loader the kernel
#      refuses with "Exec format error", none at all, or one whose exe does
#      not run as a 32-bit WoW64 one): qv_wine32_probe says so, with the
#      reason it found.
# Each case in a Wine home of its own; prints "wine-env test: ok" or what
# went wrong, and exits non-zero then.
set -u
cd "$(dirname "$0")/../.." || exit 2
root=$PWD
tmp=$(mktemp -d /tmp/qv-wine-env-test.XXXXXX) || exit 2
trap 'rm -rf "$tmp"' EXIT
bad=0
fail() { echo "wine-env test: $*"; bad=1; }

# A Wine whose command $1 fails the first $2 times (0: always), with $3 on
# standard error; the rest goes to the real Wine.
fake_wine() { # command times message
    cat >"$tmp/wine-$1" <<EOF_WINE
#!/bin/sh
if [ "\$1" = "$1" ]; then
    n=\$(cat "$tmp/count-$1" 2>/dev/null || echo 0)
    echo \$((n + 1)) >"$tmp/count-$1"
    if [ "$2" -eq 0 ] || [ "\$n" -lt "$2" ]; then echo "$3" >&2; exit 1; fi
fi
exec /usr/lib/wine/wine64 "\$@"
EOF_WINE
    chmod +x "$tmp/wine-$1"
    printf '%s' "$tmp/wine-$1"
}

# Runs qv_wine_up in a fresh Wine home with the given Wine; its standard
# error in $tmp/$name.err, its status in $tmp/$name.rc, then the run's
# state file (if any) in $tmp/$name.state, and what is left in the home's
# runs folder after qv_wine_down in $tmp/$name.left.
up_with() { # name wine
    (
        export QV_WINE_HOME=$tmp/$1
        # shellcheck source=tools/wine-env.sh
        source "$root/tools/wine-env.sh"
        QV_WINE=$2
        qv_wine_up 96 2>"$tmp/$1.err"
        echo $? >"$tmp/$1.rc"
        cp "${QV_WINE_RUN:-/nonexistent}/state" "$tmp/$1.state" 2>/dev/null
        qv_wine_down
        ls -A "$QV_WINE_HOME/runs" >"$tmp/$1.left" 2>/dev/null
    )
}

message='ShellExecuteEx failed: Internal error.'
up_with once "$(fake_wine reg 1 "$message")"
[ "$(cat "$tmp/once.rc")" = 0 ] || fail "a reg add that failed once: the start failed: $(cat "$tmp/once.err")"
grep -q "'reg add X11 Driver Managed=N' failed" "$tmp/once.err" || fail "the failed step is not named: $(cat "$tmp/once.err")"
grep -qF "    $message" "$tmp/once.err" || fail "what the failed step wrote is not shown"
grep -q 'again, from scratch' "$tmp/once.err" || fail "the prefix was not made again"
[ -s "$tmp/once.state" ] || fail "no run was recorded after the second making"
[ ! -s "$tmp/once.left" ] || fail "qv_wine_down left the run behind: $(cat "$tmp/once.left")"

up_with never "$(fake_wine wineboot 0 'wineboot: cannot start')"
[ "$(cat "$tmp/never.rc")" != 0 ] || fail "a wineboot that always fails: the start succeeded"
[ "$(grep -c "'wineboot -i (Wine's first start in the new prefix)' failed" "$tmp/never.err")" = 2 ] ||
    fail "wineboot's failure is not named once for each of the two makings: $(cat "$tmp/never.err")"
grep -q 'nothing of it is left running' "$tmp/never.err" || fail "the failed start does not say it stopped what it started"
[ ! -e "$tmp/never/template" ] || fail "the failed prefix was left behind"
[ ! -e "$tmp/never.state" ] && [ ! -s "$tmp/never.left" ] || fail "the failed start left a run recorded"
# Its Xvfb, started before the prefix, must be gone: a process that runs
# with that Wine home in its environment.
for p in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "QV_WINE_HOME=$tmp/never"; then
        fail "a program the failed start started is still running: pid ${p#/proc/}, $(tr '\0' ' ' <"$p/cmdline")"
    fi
done
# The probe, in the first case's home (its prefix is kept), up again.
probe_with() { # loader
    (
        export QV_WINE_HOME=$tmp/once
        # shellcheck source=tools/wine-env.sh
        source "$root/tools/wine-env.sh"
        qv_wine_up 96 2>/dev/null || { echo "up failed"; exit; }
        QV_WINE32=$1
        qv_wine32_probe
        echo "$?: $QV_WINE32_WHY"
        qv_wine_down
    )
}
# The start of a 32-bit ELF header and nothing after it: no kernel runs it.
printf '\177ELF\001\001\001\000\000\000' >"$tmp/loader-refused"
chmod +x "$tmp/loader-refused"
printf '#!/bin/sh\necho 64-bit\n' >"$tmp/loader-64"
chmod +x "$tmp/loader-64"
for c in "loader-refused|Exec format error" "loader-missing|is missing" "loader-64|it said: 64-bit"; do
    got=$(probe_with "$tmp/${c%%|*}")
    case $got in
    "1: "*"${c#*|}"*) ;;
    *) fail "the 32-bit probe with ${c%%|*}: '$got', not a refusal saying '${c#*|}'" ;;
    esac
done
[ $bad -eq 0 ] && echo "wine-env test: ok"
exit $bad

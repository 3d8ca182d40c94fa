#!/usr/bin/env bash
# shellcheck disable=SC2016
# Runs side by side on the default Wine home (no QV_WINE_HOME; HOME a fresh
# folder, so the machine's own ~/.cache/quorvane is neither used nor
# touched), as when someone tries the program in one terminal while the
# tests run in another:
#   A. this shell's run at 96 dpi, with tools/soak joined to it, as
#      tools/test runs it;
#   B. tools/run, started from another "terminal" while the soak clicks;
#   C. a run at 120 dpi, started together with A, so that the two make the
#      prefix template at once.
# Each must succeed on a display, server and prefix of its own, and none may
# stop, restart or change the density of another's: A's and C's Xvfb,
# server and desktop holder are the same processes, on the same display at
# the same density, after the others have come and gone. Prints
# "two runs test: ok" or what went wrong, and exits non-zero then.
set -u
cd "$(dirname "$0")/../.." || exit 2
tmp=$(mktemp -d /tmp/qv-two-runs-test.XXXXXX) || exit 2
export HOME=$tmp/home
unset QV_WINE_HOME QV_WINE_RUN QV_USE_DISPLAY
export QV_HEADLESS=1
home=$HOME/.cache/quorvane
bad=0
fail() { echo "two runs test: $*"; bad=1; }
cpids=()
# On the way out, whatever is still running is ended: the programs this
# test started, its own run, and the runs their owners left behind.
cleanup() {
    local p
    for p in "${cpids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    qv_wine_down
    _qv_init
    [ ! -d "$home/runs" ] || _qv_sweep
    rm -rf "$tmp"
}
trap cleanup EXIT

# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh

# What tools/run and tools/soak build, built here first, one build at a
# time: the runs below only find it up to date.
if ! { cmake --preset win64-release >/dev/null && cmake --build --preset win64-release --target quorvane >/dev/null &&
    cmake --preset win64 >/dev/null && cmake --build --preset win64 --target fakemirc first_command soak >/dev/null; }; then
    echo "two runs test: the build failed"
    exit 1
fi

# Waits up to $1 seconds for a shell condition, polling.
wait_for() {
    local n=$(($1 * 10))
    shift
    until "$@"; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || return 1
        sleep 0.1
    done
}

# A run's processes and place, from its state file, in one line; and
# whether each of its processes is alive and its Xvfb at the density.
snapshot() { # state-file
    sed -n 's/^\(xvfb_pid\|display\|server_pid\|holder_pid\|dpi\)=/\1=/p' "$1" 2>/dev/null | tr '\n' ' '
}
intact() { # name snapshot
    local name=$1 line=$2 xvfb server holder dpi
    xvfb=$(sed -n 's/.*xvfb_pid=\([0-9]*\) .*/\1/p' <<<"$line")
    server=$(sed -n 's/.*server_pid=\([0-9]*\) .*/\1/p' <<<"$line")
    holder=$(sed -n 's/.*holder_pid=\([0-9]*\) .*/\1/p' <<<"$line")
    dpi=$(sed -n 's/.*dpi=\([0-9]*\) .*/\1/p' <<<"$line")
    _qv_alive "$xvfb" Xvfb || fail "$name: its Xvfb ($xvfb) was stopped"
    _qv_alive "$server" wineserver || fail "$name: its wineserver ($server) was stopped"
    _qv_alive "$holder" desktop-holder || fail "$name: its desktop holder ($holder) was stopped"
    { tr '\0' ' ' <"/proc/$xvfb/cmdline"; } 2>/dev/null | grep -q -- "-dpi $dpi " ||
        fail "$name: its Xvfb is no longer at $dpi dpi"
}

# C: a run of its own at 120 dpi, up until told to end.
mkfifo "$tmp/c.go"
env -u QV_WINE_RUN bash -c '
    source tools/wine-env.sh
    qv_wine_up 120 || exit 1
    cp "$QV_WINE_RUN/state" "$0/c.state"
    read -r _ <"$0/c.go"
    # Still its own, as it started.
    cmp -s "$QV_WINE_RUN/state" "$0/c.state" || exit 3
    qv_wine_down' "$tmp" 2>"$tmp/c.err" &
cpid=$!
cpids+=("$cpid")

# A: this shell's run at 96 dpi.
if ! qv_wine_up 96 2>"$tmp/a.err"; then
    cat "$tmp/a.err"
    echo "two runs test: A's run did not start"
    exit 1
fi
a_state=$(snapshot "$QV_WINE_RUN/state")
a_display=$DISPLAY
wait_for 120 test -s "$tmp/c.state" || { cat "$tmp/c.err"; fail "C's run did not start"; }
c_state=$(snapshot "$tmp/c.state")
echo "A: $a_state"
echo "C: $c_state"
made=$(cat "$tmp/a.err" "$tmp/c.err" | grep -c 'creating the Wine prefix')
[ "$made" = 1 ] || fail "the template was made $made times, not once: $(cat "$tmp/a.err" "$tmp/c.err")"
grep -h 'waiting for' "$tmp/a.err" "$tmp/c.err"
[[ " $c_state" != *" display=$a_display "* ]] || fail "A and C share the display $a_display"

# The soak joined to A, and tools/run beside it once the soak clicks.
tools/soak 6 --seed 1 >"$tmp/soak.out" 2>"$tmp/soak.err" &
soak=$!
cpids+=("$soak")
wait_for 120 grep -q '^run 1:' "$tmp/soak.err" || fail "the soak did not start clicking: $(cat "$tmp/soak.err")"
env -u QV_WINE_RUN tools/run >"$tmp/run.out" 2>"$tmp/run.err" &
run=$!
cpids+=("$run")
wait "$run"
run_rc=$?
wait "$soak"
soak_rc=$?
cpids=("$cpid")
[ "$run_rc" = 0 ] || fail "tools/run ended with $run_rc: $(cat "$tmp/run.out" "$tmp/run.err")"
grep '^received: ' "$tmp/run.out" | grep -qv '^received: nothing$' ||
    fail "tools/run printed no received line: $(cat "$tmp/run.out")"
[ "$soak_rc" = 0 ] || fail "the soak ended with $soak_rc: $(tail -n 30 "$tmp/soak.err"; cat "$tmp/soak.out")"
tr -d '\r' <"$tmp/soak.out" | grep -qx 'runs: 6' || fail "the soak printed no figures: $(cat "$tmp/soak.out")"
grep -q "joined run=${QV_WINE_RUN##*/} .* by=$soak " "$home/runs.log" || fail "the soak did not join A's run"
b_line=$(grep " up run=.* by=$run " "$home/runs.log" | head -n 1)
echo "B: ${b_line:-(no run of its own)}"
[ -n "$b_line" ] || fail "tools/run had no run of its own"
[[ "$b_line" != *" display=$a_display "* ]] || fail "tools/run used A's display $a_display"
if [ -n "$b_line" ]; then
    b_dir=$home/runs/$(sed -n 's/.* run=\([^ ]*\) .*/\1/p' <<<"$b_line")
    [ ! -e "$b_dir" ] || fail "tools/run left its run behind: $b_dir"
fi

# A and C as they were.
[ "$(snapshot "$QV_WINE_RUN/state")" = "$a_state" ] || fail "A's run changed: $(snapshot "$QV_WINE_RUN/state")"
[ "$DISPLAY" = "$a_display" ] || fail "A's display changed to $DISPLAY"
intact A "$a_state"
intact C "$c_state"
timeout 10 sh -c 'echo go >"$1"' _ "$tmp/c.go"
wait "$cpid"
c_rc=$?
cpids=()
[ "$c_rc" = 0 ] || fail "C ended with $c_rc: $(cat "$tmp/c.err")"
intact A "$a_state"
qv_wine_down

left=$(ls -A "$home/runs" 2>/dev/null)
[ -z "$left" ] || fail "runs left behind: $left"
# Every program a run starts has its prefix in its environment.
unset WINEPREFIX
for p in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -q "^WINEPREFIX=$home/"; then
        fail "still running: pid ${p#/proc/}, $(tr '\0' ' ' <"$p/cmdline")"
    fi
done
[ $bad -eq 0 ] && echo "two runs test: ok"
exit $bad

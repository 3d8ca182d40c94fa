# shellcheck shell=bash disable=SC2016
# Wine test environment for the end-to-end tests: a warm WINEPREFIX, an Xvfb
# display, one persistent wineserver and a hidden process that keeps Wine's
# desktop (explorer.exe /desktop) alive for the whole run.
#
#   source tools/wine-env.sh
#   qv_wine_deps            # once per machine: apt packages (root or sudo),
#                           #   wine32:i386 among them (qv_wine32_deps)
#   qv_wine_up [dpi]        # idempotent; exports DISPLAY, WINEPREFIX, ...
#   ctest --preset win64
#   qv_wine32_probe         # can 32-bit exes run here? (QV_WINE32_WHY if not)
#   qv_wine_down            # stops what qv_wine_up started
#
# Settings: QV_WINE_HOME (default ~/.cache/quorvane) holds template/ (a warm
# prefix, made once and never started again), runs/ and bin/.
# QV_USE_DISPLAY=1 uses the current $DISPLAY instead of an Xvfb.
#
# Each run has an environment of its own: its own Xvfb display, its own copy
# of the template (so its own wineserver) and its own state, in
# $QV_WINE_HOME/runs/run.*, removed by qv_wine_down. The shell whose
# qv_wine_up started it owns it; QV_WINE_RUN (exported) names it, so the
# programs that shell starts (tools/soak under tools/test) join it, and
# their qv_wine_down leaves it as it is. Another terminal, or a joiner that
# needs another density, gets a run of its own: no run ever stops, restarts
# or changes the density of a run it did not start. $QV_WINE_HOME/runs.log
# says which run was up where.
# QV_WINE_ARCH=win32 (set before sourcing) makes a 32-bit prefix
# (WINEARCH=win32), as a 32-bit Windows has, run by Wine's 32-bit loader: a
# 64-bit program does not start there.

QV_WINE=/usr/lib/wine/wine64
[ "${QV_WINE_ARCH:-win64}" != win32 ] || QV_WINE=/usr/lib/wine/wine
# Debian's own wrapper takes the 64-bit server for 32-bit prefixes too.
QV_WINESERVER=/usr/lib/wine/wineserver64
# The 32-bit loader (Debian's wine32:i386): it runs every 32-bit exe under
# Wine's WoW64 in the same 64-bit prefix and server. wine64 hands a 32-bit
# exe to it too (through start.exe /exec, which stays as a parent), so the
# 32-bit test exes are started by this one directly (run-under-wine.sh).
export QV_WINE32=/usr/lib/wine/wine

# Bump when the prefix configuration below changes: older prefixes are rebuilt.
_QV_PREFIX_VERSION=1

_qv_err() { printf 'wine-env: %s\n' "$*" >&2; }

# Sets the paths of this home and of the run this shell owns or has joined
# (QV_WINE_RUN, when it names a run of this home), and exports the Wine
# environment. Kept free of subprocesses: qv_wine_up on a running setup
# should cost next to nothing.
_qv_init() {
    _qv_h=${QV_WINE_HOME:-${HOME:-/tmp/quorvane-$UID}/.cache/quorvane}
    # A 32-bit prefix is made from a template of its own.
    _qv_tpl=$_qv_h/template
    [ "${QV_WINE_ARCH:-win64}" != win32 ] || _qv_tpl=$_qv_h/template-win32
    _qv_run=''
    case ${QV_WINE_RUN:-} in
    "$_qv_h"/runs/run.*) [ -r "$QV_WINE_RUN/owner" ] && _qv_run=$QV_WINE_RUN ;;
    esac
    export QV_WINE
    [ -z "$_qv_run" ] || export WINEPREFIX=$_qv_run/prefix
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    [ "${QV_WINE_ARCH:-win64}" != win32 ] || export WINEARCH=win32
    # Wine keeps its server's socket in a folder of its own under /tmp
    # (Debian's Wine names it in the prefix's "wineserver" file), one server
    # per prefix, so a run's own copy of the prefix keeps it apart from every
    # other.
    # TMPDIR stays unset for every Wine command: Debian 12's Wine would put
    # that folder under it instead, and Debian 13's aborts at start whenever
    # it is set at all ("free(): invalid pointer").
    unset TMPDIR
}

# The start time of process $1 (clock ticks since boot), which with its pid
# tells it apart from a later process given the same pid.
_qv_starttime() {
    local s
    read -r s 2>/dev/null <"/proc/$1/stat" || return 1
    s=${s##*) }
    # shellcheck disable=SC2086
    set -- $s
    printf '%s' "${20}"
}

# The command line of process $1, on one line, for messages.
_qv_cmdline() {
    local c
    c=$(tr '\0\n\t' '   ' 2>/dev/null <"/proc/$1/cmdline") || return 1
    c=${c% }
    [ "${#c}" -le 160 ] || c="${c:0:157}..."
    printf '%s' "$c"
}

# The owner of run $1, from its owner file, into _qv_o_pid, _qv_o_start and
# _qv_o_cmd.
_qv_owner_load() {
    _qv_o_pid='' _qv_o_start='' _qv_o_cmd=''
    read -r _qv_o_pid _qv_o_start _qv_o_cmd 2>/dev/null <"$1/owner" || :
}

# True if the process that started run $1 is still running.
_qv_owner_alive() {
    _qv_owner_load "$1"
    [ -n "$_qv_o_pid" ] && [ "$(_qv_starttime "$_qv_o_pid")" = "$_qv_o_start" ]
}

# True if this shell started the run in $_qv_run.
_qv_mine() {
    local me=$BASHPID
    _qv_owner_load "$_qv_run"
    [ "$_qv_o_pid" = "$me" ] && [ "$(_qv_starttime "$me")" = "$_qv_o_start" ]
}

# One line in $_qv_h/runs.log: when, what, which run, whose, where.
_qv_log() { # what
    local f=$_qv_h/runs.log n=0 me=$BASHPID
    [ ! -r "$f" ] || n=$(wc -l <"$f")
    if [ "$n" -gt 400 ]; then tail -n 200 "$f" >"$f.$BASHPID" && mv -f "$f.$BASHPID" "$f"; fi
    printf '%s %s run=%s pid=%s display=%s xvfb=%s server=%s dpi=%s by=%s cmd=%s\n' \
        "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$1" "${_qv_run##*/}" "${_qv_o_pid:-}" "${_qv_s_display:-}" "${_qv_s_xvfb_pid:-}" \
        "${_qv_s_server_pid:-}" "${_qv_s_dpi:-}" "$me" "$(_qv_cmdline "$me")" >>"$f" 2>/dev/null
}

# What the run has started, from $_qv_run/state, into _qv_s_* variables.
_qv_state_load() {
    _qv_s_xvfb_pid='' _qv_s_display='' _qv_s_server_pid='' _qv_s_socket='' _qv_s_holder_pid='' _qv_s_dpi=''
    [ -r "$_qv_run/state" ] || return 0
    local k v
    while IFS='=' read -r k v; do
        case $k in
        xvfb_pid | display | server_pid | socket | holder_pid | dpi) printf -v "_qv_s_$k" '%s' "$v" ;;
        esac
    done <"$_qv_run/state"
}

# Records a process the moment it is started, so that a start cut short
# (killed, its terminal closed) leaves it where qv_wine_down or the next
# run's sweep finds it.
_qv_started() { # what pid
    printf -v "_qv_s_$1" '%s' "$2"
    _qv_state_save
}

_qv_state_save() {
    printf 'xvfb_pid=%s\ndisplay=%s\nserver_pid=%s\nsocket=%s\nholder_pid=%s\ndpi=%s\n' \
        "$_qv_s_xvfb_pid" "$_qv_s_display" "$_qv_s_server_pid" "$_qv_s_socket" "$_qv_s_holder_pid" "$_qv_s_dpi" \
        >"$_qv_run/state.new" && mv -f "$_qv_run/state.new" "$_qv_run/state"
}

# True if $1 is a live (not zombie) process whose argv[0] contains $2.
# Zombies matter: in containers without a reaping init, kill -0 succeeds on them.
_qv_alive() {
    local pid=$1 what=$2 stat cmd=''
    [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] || return 1
    read -r stat <"/proc/$pid/stat" 2>/dev/null || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ] || return 1
    IFS= read -r -d '' cmd <"/proc/$pid/cmdline" 2>/dev/null
    case $cmd in *"$what"*) return 0 ;; esac
    return 1
}

# Polls a shell condition every 50 ms for at most $1 seconds.
_qv_wait() {
    local n=$(($1 * 20))
    shift
    while [ "$n" -gt 0 ]; do
        "$@" && return 0
        sleep 0.05
        n=$((n - 1))
    done
    "$@"
}

# The server socket of the current WINEPREFIX, as Debian's Wine lays it out:
# /tmp/<name recorded in the prefix>/server-<dev>-<inode>/socket.
_qv_server_socket() {
    local dir stat
    [ -r "$WINEPREFIX/wineserver" ] || return 1
    read -r dir <"$WINEPREFIX/wineserver" || [ -n "$dir" ] || return 1
    stat=$(stat -c '%d %i' "$WINEPREFIX") || return 1
    # shellcheck disable=SC2086
    printf '/tmp/%s/server-%x-%x/socket' "$dir" $stat
}

_qv_server_up() {
    local s
    s=$(_qv_server_socket) && [ -S "$s" ]
}

# Everything tools/run and tools/test use, down to what a minimal Debian
# root lacks (git and python3 for the release and its checks), and Wine's
# 32-bit half for the 32-bit exes.
qv_wine_deps() {
    _qv_wine_deps_main || return 1
    qv_wine32_deps || _qv_err "without wine32:i386 the 32-bit exes cannot run here; their tests will be skipped"
    return 0
}

_qv_wine_deps_main() {
    local pkgs="g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 xvfb xdotool fonts-wine imagemagick googletest libgtest-dev cmake ninja-build g++ locales x11-xkb-utils git python3"
    local missing="" p
    for p in $pkgs; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
    done
    [ -n "$missing" ] || return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { _qv_err "need root or sudo to install:$missing"; return 1; }
        sudo="sudo -n"
    fi
    echo "wine-env: installing$missing" >&2
    # shellcheck disable=SC2086
    if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null; then
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null || return 1
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null || return 1
    fi
}

# Wine's 32-bit half (wine32:i386), for the 32-bit exes: Debian's multiarch
# first (the i386 architecture, then the package lists again, which only
# then name i386 packages). Quiet when it is all there. A machine that
# cannot have it is told so; the 32-bit runs then say why they are skipped
# (qv_wine32_probe), and the 64-bit ones go on.
qv_wine32_deps() {
    if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { _qv_err "need root or sudo to install wine32:i386"; return 1; }
        sudo="sudo -n"
    fi
    echo "wine-env: installing wine32:i386 (Wine for 32-bit programs)" >&2
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386 || { _qv_err "dpkg --add-architecture i386 failed"; return 1; }
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null ||
            { _qv_err "apt-get update failed after adding the i386 architecture"; return 1; }
    fi
    # The same version as the 64-bit half: Debian's wine32 and wine64 must
    # agree, and apt picks the candidate of the same release.
    if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null; then
        if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null ||
            ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null; then
            _qv_err "could not install wine32:i386"
            return 1
        fi
    fi
}

# Can this machine run 32-bit Windows programs? Asked, not assumed: the
# kernel must run Wine's 32-bit loader (an i386 ELF; a kernel without IA32
# emulation refuses it with "Exec format error"), and a small i686 exe
# started in the running environment (qv_wine_up first) must say that it
# is 32-bit and runs under WoW64. Sets QV_WINE32_WHY to the one-line
# reason when it cannot, and returns 1.
export QV_WINE32_WHY=''
qv_wine32_probe() {
    local out exe
    QV_WINE32_WHY=''
    _qv_init
    if [ ! -x "$QV_WINE32" ]; then
        QV_WINE32_WHY="Wine's 32-bit loader $QV_WINE32 is missing (wine32:i386 not installed)"
        return 1
    fi
    if ! out=$("$QV_WINE32" --version 2>&1 </dev/null); then
        out=$(printf '%s' "$out" | tail -n 1)
        QV_WINE32_WHY="the kernel does not run Wine's 32-bit loader $QV_WINE32 (an i386 program): ${out##*: }"
        return 1
    fi
    if [ ! -r "$WINEPREFIX/.quorvane-ready" ] || [ ! -r "$_qv_run/state" ]; then
        QV_WINE32_WHY="no Wine test environment is up in $_qv_h (qv_wine_up first)"
        return 1
    fi
    exe=$(_qv_wow64_probe_exe) || { QV_WINE32_WHY="the 32-bit probe exe could not be built"; return 1; }
    out=$("$QV_WINE32" "$exe" 2>/dev/null </dev/null | tr -d '\r')
    if [ "$out" != "32-bit WoW64" ]; then
        QV_WINE32_WHY="a 32-bit exe under Wine did not run as one under WoW64; it said: ${out:-nothing}"
        return 1
    fi
    return 0
}

# The probe's exe: prints what it runs as. Built once with mingw.
_qv_wow64_probe_exe() {
    local exe=$_qv_h/bin/wow64-probe-1.exe
    if [ ! -x "$exe" ]; then
        command -v i686-w64-mingw32-gcc >/dev/null || return 1
        mkdir -p "$_qv_h/bin"
        cat >"$_qv_h/bin/wow64-probe.c" <<'EOF_PROBE'
#include <windows.h>
#include <stdio.h>
int main(void)
{
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64)) return 2;
    printf("%d-bit%s\n", (int)(sizeof(void *) * 8), wow64 ? " WoW64" : "");
    return 0;
}
EOF_PROBE
        i686-w64-mingw32-gcc -O2 -s -o "$exe.tmp" "$_qv_h/bin/wow64-probe.c" && mv -f "$exe.tmp" "$exe" || return 1
    fi
    printf '%s' "$exe"
}

# Sets LogPixels (the system DPI) in the prefix for Wine processes started
# from now on.
_qv_set_logpixels() {
    if ! "$QV_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; then
        _qv_err "could not set LogPixels to $1"
        return 1
    fi
}

# The screen's density for the run: the same as qv_wine_up DPI, which
# starts the run again at that density when it runs at another.
qv_wine_dpi() {
    qv_wine_up "$@"
}

_qv_start_xvfb() {
    local out=$_qv_run/xvfb.display pid n=''
    rm -f "$out"
    # -displayfd lets Xvfb pick a free display and report it once it accepts
    # connections, so there is no race over lock files.
    # The display's own density is the run's (-dpi): Wine 10 takes the X
    # screen's pixels for pixels at the density the display reports, and
    # on a display of 96 dpi with LogPixels at 144 it shows DPI-aware
    # programs a screen of 1.5 times as many pixels, each one not a pixel
    # of the display. Windows shows a DPI-aware program the screen's own
    # pixels, and so does Wine 10 when the two densities agree. (Wine 8
    # takes only LogPixels.)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi "$1" -nolisten tcp -noreset \
        3>"$out" </dev/null >>"$_qv_run/xvfb.log" 2>&1 &
    pid=$!
    disown "$pid" 2>/dev/null
    _qv_started xvfb_pid "$pid"
    if ! _qv_wait 15 test -s "$out"; then
        kill "$pid" 2>/dev/null || :
        _qv_err "Xvfb did not start; $_qv_run/xvfb.log ends:"
        tail -n 20 "$_qv_run/xvfb.log" | sed 's/^/    /' >&2
        return 1
    fi
    read -r n <"$out"
    _qv_s_xvfb_pid=$pid
    _qv_s_display=:$n
}

# One step of making the prefix: runs it with its output in the log, and
# when it fails names the step and prints what it wrote.
# Runs a command without the template's lock, so that nothing it leaves
# running holds it.
_qv_nolock() {
    if [ -n "${_qv_lock_fd:-}" ]; then "$@" {_qv_lock_fd}>&-; else "$@"; fi
}

_qv_step() { # name command...
    local name=$1 out=$_qv_h/step.$BASHPID.log status
    shift
    printf '== %s\n' "$name" >>"$_qv_h/wineboot.log"
    _qv_nolock "$@" >"$out" 2>&1
    status=$?
    cat "$out" >>"$_qv_h/wineboot.log"
    if [ "$status" -ne 0 ]; then
        _qv_err "making the Wine prefix: '$name' failed (exit status $status); it wrote:"
        sed 's/^/    /' "$out" >&2
        [ -s "$out" ] || echo "    (nothing)" >&2
    fi
    rm -f "$out"
    return "$status"
}

# True if the saved registry file $1 holds the line $3 under key [$2].
_qv_reg_saved() { # file key line
    QV_KEY="[$2]" QV_WANT=$3 awk 'index($0, ENVIRON["QV_KEY"]) == 1 { d = 1; next } /^\[/ { d = 0 }
        d && $0 == ENVIRON["QV_WANT"] { found = 1 } END { exit !found }' "$WINEPREFIX/$1" 2>/dev/null
}

# Makes the prefix and its settings, every step checked. Runs with a
# short-lived server that writes the registry to disk when it exits, so the
# ready mark is only set on a prefix whose settings really are saved.
_qv_make_prefix() {
    local prefix=$WINEPREFIX r=("$QV_WINE" reg add)
    _qv_step "wineboot -i (Wine's first start in the new prefix)" "$QV_WINE" wineboot -i || return 1
    # wineboot returns while the processes it started may still be at work
    # on the new prefix; the settings below go in once all of them are done.
    _qv_step "wineserver -w (waiting for wineboot's processes to end)" "$QV_WINESERVER" -w || return 1
    # Without a window manager, Wine waits 2 s for one on every hidden or
    # closed managed window.
    _qv_step "reg add X11 Driver Managed=N" \
        "${r[@]}" 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || return 1
    # Wine's Tahoma lacks Greek; Windows' has it.
    _qv_step "reg add FontLink Tahoma=DejaVu Sans" \
        "${r[@]}" 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v Tahoma /t REG_MULTI_SZ /d 'DejaVuSans.ttf,DejaVu Sans' /f || return 1
    _qv_step "reg add LogPixels=96" \
        "${r[@]}" 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f || return 1
    # Debian's Wine does not look in /usr/share/wine/fonts.
    _qv_step "copying Wine's fonts into the prefix" \
        cp -r /usr/share/wine/fonts/. "$prefix/drive_c/windows/Fonts/" || return 1
    _qv_step "wineserver -w (saving the registry)" "$QV_WINESERVER" -w || return 1
    local missing=''
    _qv_reg_saved user.reg 'Software\\Wine\\X11 Driver' '"Managed"="N"' || missing="$missing Managed"
    _qv_reg_saved user.reg 'Control Panel\\Desktop' '"LogPixels"=dword:00000060' || missing="$missing LogPixels"
    grep -q '^"Tahoma"=str(7):"DejaVuSans.ttf' "$prefix/system.reg" 2>/dev/null || missing="$missing Tahoma"
    if [ -n "$missing" ]; then
        _qv_err "making the Wine prefix: the saved registry lacks:$missing"
        return 1
    fi
    printf '%s\n' "$_QV_PREFIX_VERSION" >"$prefix/.quorvane-ready"
}

# Removes the prefix: no server may be using it.
_qv_remove_prefix() {
    _qv_nolock "$QV_WINESERVER" -k >/dev/null 2>&1
    _qv_nolock "$QV_WINESERVER" -w >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
}

# Creates the prefix in $WINEPREFIX. A creation that fails is removed and
# made once more from scratch; a second failure is reported with its log.
_qv_create_prefix() {
    local try
    for try in 1 2; do
        [ ! -e "$WINEPREFIX" ] || _qv_remove_prefix
        : >"$_qv_h/wineboot.log"
        if [ "$try" = 1 ]; then
            echo "wine-env: creating the Wine prefix $WINEPREFIX ($($QV_WINE --version 2>/dev/null), once, 10-20 s)" >&2
        else
            echo "wine-env: making the Wine prefix again, from scratch" >&2
        fi
        mkdir -p "$WINEPREFIX" && _qv_make_prefix && return 0
    done
    _qv_remove_prefix
    _qv_err "the Wine prefix could not be made (twice); the whole log: $_qv_h/wineboot.log"
    return 1
}

# True if the template is made, by this version of this file, for the Wine
# installed now (Wine marks a prefix with the time of its wine.inf, and
# brings a prefix whose mark differs up to date at its next start).
_qv_template_ready() {
    local t=$_qv_tpl v='' mark='' inf=/usr/share/wine/wine.inf
    if [ -r "$t/.quorvane-ready" ]; then read -r v <"$t/.quorvane-ready" || :; fi
    [ "$v" = "$_QV_PREFIX_VERSION" ] || return 1
    [ -e "$inf" ] || return 0
    read -r mark 2>/dev/null <"$t/.update-timestamp" || :
    [ "${mark%$'\r'}" = "$(stat -c %Y "$inf")" ]
}

# Makes $_qv_tpl once and copies it to $WINEPREFIX. The template is
# made under an exclusive lock and copied under a shared one, so runs that
# start together make it once; one that has to wait says for whom.
_qv_prefix_from_template() {
    local lock=$_qv_tpl.lock me=$BASHPID who
    who="pid $me ($(_qv_cmdline "$me"))"
    exec {_qv_lock_fd}<>"$lock" || { _qv_err "cannot open $lock"; return 1; }
    _qv_lock -s
    if ! _qv_template_ready; then
        flock -u "$_qv_lock_fd"
        _qv_lock -x
        if ! _qv_template_ready; then
            printf '%s\n' "$who" >"$lock"
            (
                # shellcheck disable=SC2030
                export WINEPREFIX=$_qv_tpl
                _qv_create_prefix
            ) || { _qv_unlock; return 1; }
            : >"$lock"
        fi
        flock -s "$_qv_lock_fd"
    fi
    _qv_copy_template
    local rc=$?
    _qv_unlock
    return $rc
}

# Takes the template's lock (-s shared, -x exclusive), saying for whom it
# waits when it has to.
_qv_lock() {
    local who=''
    flock -n "$1" "$_qv_lock_fd" && return 0
    # One that makes it names itself there as soon as it has the lock.
    _qv_wait 1 eval 'read -r who <"$_qv_tpl.lock"' || :
    echo "wine-env: waiting for ${who:-another run, copying it,} to finish the Wine prefix template" >&2
    flock "$1" "$_qv_lock_fd"
}

_qv_unlock() {
    exec {_qv_lock_fd}>&-
    unset _qv_lock_fd
}

# The run's own prefix: Wine's own programs and libraries (most of its
# 1.3 GB), which nothing writes once the prefix is made, are hard links to
# the template's; everything else (the registry, the users' folders, the
# fonts...) is copied. Wine may not bring the copy up to date in place
# (that would write through the links): a newer Wine makes a new template.
_qv_copy_template() {
    # shellcheck disable=SC2031
    local t=$_qv_tpl p=$WINEPREFIX
    rm -rf "$p"
    if ! cp -al "$t" "$p" ||
        ! (cd "$t" && find . -type f ! \( -name '*.dll' -o -name '*.exe' -o -name '*.sys' -o -name '*.drv' \) -print0 |
            xargs -0r cp -a --parents --remove-destination -t "$p"); then
        _qv_err "could not copy the Wine prefix template $t to $p"
        return 1
    fi
    # Wine names a server folder of its own under /tmp for a prefix that
    # names none.
    rm -f "$p/wineserver" "$p/.update-timestamp"
    echo disable >"$p/.update-timestamp"
}

_qv_start_server() {
    local pid had_socket=no
    _qv_server_up && had_socket=yes
    "$QV_WINESERVER" -f -p </dev/null >>"$_qv_run/wineserver.log" 2>&1 &
    pid=$!
    disown "$pid" 2>/dev/null
    _qv_started server_pid "$pid"
    if ! _qv_wait 15 _qv_server_up; then
        kill "$pid" 2>/dev/null || :
        _qv_err "wineserver did not start; $_qv_run/wineserver.log ends:"
        tail -n 20 "$_qv_run/wineserver.log" | sed 's/^/    /' >&2
        return 1
    fi
    # If a server started elsewhere already serves this prefix, ours exits at
    # once; that one is used as it is and left alone.
    [ $had_socket = no ] || _qv_wait 2 eval '! _qv_alive "$pid" wineserver'
    if _qv_alive "$pid" wineserver; then _qv_s_server_pid=$pid; else _qv_s_server_pid=''; fi
    _qv_s_socket=$(_qv_server_socket)
}

# A hidden top-level window that lives for the whole run. It starts Wine's
# desktop process (explorer.exe /desktop) with its output going nowhere (the
# first test would otherwise start it, and its stdout would stay held until
# the desktop exits) and keeps that desktop alive between tests (it closes
# about 1 s after its last user). Built once with mingw; bump the version
# when the source changes.
_QV_HOLDER_VERSION=1
_qv_holder_exe() {
    local exe=$_qv_h/bin/desktop-holder-$_QV_HOLDER_VERSION.exe cc=x86_64-w64-mingw32-gcc
    if [ "${QV_WINE_ARCH:-win64}" = win32 ]; then
        exe=$_qv_h/bin/desktop-holder32-$_QV_HOLDER_VERSION.exe cc=i686-w64-mingw32-gcc
    fi
    if [ ! -x "$exe" ]; then
        command -v "$cc" >/dev/null ||
            { _qv_err "$cc missing (run qv_wine_deps)"; return 1; }
        mkdir -p "$_qv_h/bin"
        # Under names of this shell's own: runs that start together may
        # each build it.
        local src=$_qv_h/bin/desktop-holder.$BASHPID.c
        cat >"$src" <<'EOF_HOLDER'
#include <windows.h>
/* Argument: a file to create once the window, and so the desktop, exists. */
int WINAPI WinMain(HINSTANCE hi, HINSTANCE prev, LPSTR cmd, int show)
{
    WNDCLASSA wc = {0};
    HWND h;
    MSG m;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = hi;
    wc.lpszClassName = "QuorvaneDesktopHolder";
    RegisterClassA(&wc);
    h = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, hi, NULL);
    if (!h) return 1;
    if (cmd && *cmd) {
        HANDLE f = CreateFileA(cmd, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    while (GetMessageA(&m, NULL, 0, 0) > 0) DispatchMessageA(&m);
    return 0;
}
EOF_HOLDER
        if ! "$cc" -O2 -s -mwindows -o "$exe.$BASHPID" "$src" ||
            ! mv -f "$exe.$BASHPID" "$exe"; then
            rm -f "$src" "$exe.$BASHPID"
            _qv_err "could not build the desktop holder"
            return 1
        fi
        rm -f "$src"
    fi
    printf '%s' "$exe"
}

_qv_start_holder() {
    local exe pid mark=$_qv_run/holder.ready
    exe=$(_qv_holder_exe) || return 1
    rm -f "$mark"
    "$QV_WINE" "$exe" "Z:${mark//\//\\}" </dev/null >/dev/null 2>&1 &
    pid=$!
    disown "$pid" 2>/dev/null
    _qv_started holder_pid "$pid"
    if ! _qv_wait 30 test -e "$mark"; then
        kill "$pid" 2>/dev/null || :
        _qv_err "the desktop holder did not start"
        return 1
    fi
    _qv_s_holder_pid=$pid
}

# Stops what the run in $_qv_run has started (as loaded by _qv_state_load)
# and forgets it; its prefix stays.
_qv_stop() {
    local pid=$_qv_s_server_pid
    if _qv_alive "$pid" wineserver; then
        # Ends every Wine process of the run's prefix (tests, holder,
        # desktop) and the server, which saves the registry on the way out.
        WINEPREFIX=$_qv_run/prefix "$QV_WINESERVER" -k >/dev/null 2>&1 || :
        _qv_wait 10 eval '! _qv_alive "$pid" wineserver' || kill -9 "$pid" 2>/dev/null || :
    fi
    pid=$_qv_s_holder_pid
    if _qv_alive "$pid" desktop-holder; then kill "$pid" 2>/dev/null || :; fi
    pid=$_qv_s_xvfb_pid
    if _qv_alive "$pid" Xvfb; then
        kill "$pid" 2>/dev/null || :
        _qv_wait 5 eval '! _qv_alive "$pid" Xvfb' || kill -9 "$pid" 2>/dev/null || :
    fi
    rm -f "$_qv_run/state" "$_qv_run/holder.ready" "$_qv_run/xvfb.display"
    _qv_s_xvfb_pid='' _qv_s_display='' _qv_s_server_pid='' _qv_s_socket='' _qv_s_holder_pid='' _qv_s_dpi=''
}

# Removes the stopped run in $_qv_run: its prefix, and the server's folder
# under /tmp that Wine made for that prefix alone.
_qv_remove_run() {
    local dir=''
    # (Wine writes the name without a newline.)
    if [ -r "$_qv_run/prefix/wineserver" ]; then read -r dir <"$_qv_run/prefix/wineserver" || :; fi
    case $dir in '' | . | .. | */*) ;; *) rm -rf "/tmp/$dir" ;; esac
    rm -rf "$_qv_run" 2>/dev/null || :
}

# Runs whose owner has ended without qv_wine_down (killed, its terminal
# closed) are stopped and removed; so is a run folder left without an owner
# for ten minutes.
_qv_sweep() {
    local d
    for d in "$_qv_h"/runs/run.*; do
        [ -d "$d" ] || continue
        if [ -r "$d/owner" ]; then
            ! _qv_owner_alive "$d" || continue
        else
            [ -n "$(find "$d" -maxdepth 0 -mmin +10 2>/dev/null)" ] || continue
        fi
        echo "wine-env: removing the run ${d##*/} of pid ${_qv_o_pid:-?} (${_qv_o_cmd:-?}), which ended without stopping it" >&2
        (
            _qv_run=$d
            _qv_state_load
            _qv_log removed
            _qv_stop
            _qv_remove_run
        )
    done
}

# True if what the run in $_qv_run has started is up.
_qv_run_up() {
    [ -S "$_qv_s_socket" ] && _qv_alive "$_qv_s_holder_pid" desktop-holder &&
        { [ -z "$_qv_s_xvfb_pid" ] || _qv_alive "$_qv_s_xvfb_pid" Xvfb; }
}

# A new run, owned by this shell, in $_qv_run.
_qv_new_run() {
    mkdir -p "$_qv_h/runs" || return 1
    _qv_sweep
    _qv_run=$(mktemp -d "$_qv_h/runs/run.XXXXXX") || { _qv_err "cannot make a run folder in $_qv_h/runs"; return 1; }
    local me=$BASHPID
    # Whole or not at all: another run's sweep may read it at any moment.
    if ! printf '%s %s %s\n' "$me" "$(_qv_starttime "$me")" "$(_qv_cmdline "$me")" >"$_qv_run/owner.new" ||
        ! mv -f "$_qv_run/owner.new" "$_qv_run/owner"; then
        _qv_err "cannot write $_qv_run/owner"
        rm -rf "$_qv_run"
        return 1
    fi
    # shellcheck disable=SC2031
    export WINEPREFIX=$_qv_run/prefix
    _qv_state_load
}

# A start that failed leaves nothing running: what it started, and what the
# run had started before, is stopped and the run removed (it cannot go on
# without it).
_qv_up_failed() {
    _qv_owner_load "$_qv_run"
    _qv_log failed
    _qv_stop
    _qv_remove_run
    [ "${QV_WINE_RUN:-}" != "$_qv_run" ] || unset QV_WINE_RUN
    _qv_err "the Wine test environment did not start; nothing of it is left running"
}

qv_wine_up() {
    local dpi=${1:-96}
    case $dpi in *[!0-9]* | '') _qv_err "qv_wine_up: dpi must be a number, got '$dpi'"; return 1 ;; esac
    if [ ! -x "$QV_WINE" ] || [ ! -x "$QV_WINESERVER" ]; then
        _qv_err "Wine is not installed (run qv_wine_deps)"
        return 1
    fi
    command -v flock >/dev/null || { _qv_err "flock missing (util-linux)"; return 1; }
    _qv_init
    if [ -n "$_qv_run" ]; then
        _qv_state_load
        if ! _qv_mine; then
            # Another's run, joined as it is, or not at all.
            if [ "$_qv_s_dpi" = "$dpi" ] && _qv_run_up; then
                export DISPLAY=$_qv_s_display
                _qv_log joined
                return 0
            fi
            if [ "$_qv_s_dpi" != "$dpi" ] && _qv_run_up; then
                echo "wine-env: the run of pid $_qv_o_pid ($_qv_o_cmd) is at $_qv_s_dpi dpi; this one needs $dpi: it starts a run of its own" >&2
            else
                echo "wine-env: the run of pid $_qv_o_pid ($_qv_o_cmd) is not up; this one starts a run of its own" >&2
            fi
            _qv_run=''
        elif [ -n "$_qv_s_dpi" ] && [ "$_qv_s_dpi" != "$dpi" ]; then
            # A run at another density starts again: the display's density
            # is set when it starts, and Wine's desktop takes LogPixels when
            # it starts.
            _qv_stop
        fi
    fi
    [ -n "$_qv_run" ] || _qv_new_run || return 1
    local saved=$_qv_s_xvfb_pid/$_qv_s_display/$_qv_s_server_pid/$_qv_s_socket/$_qv_s_holder_pid/$_qv_s_dpi

    # Display.
    if [ "${QV_USE_DISPLAY:-}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        _qv_s_display=$DISPLAY
    elif _qv_alive "$_qv_s_xvfb_pid" Xvfb; then
        DISPLAY=$_qv_s_display
    else
        command -v Xvfb >/dev/null || { _qv_err "Xvfb missing (run qv_wine_deps)"; _qv_up_failed; return 1; }
        _qv_start_xvfb "$dpi" || { _qv_up_failed; return 1; }
        DISPLAY=$_qv_s_display
    fi
    export DISPLAY

    # The run's own prefix, from the template.
    if [ ! -r "$WINEPREFIX/.quorvane-ready" ]; then
        _qv_prefix_from_template || { _qv_up_failed; return 1; }
    fi

    # Persistent server (ours, or one found running; see _qv_start_server).
    # One that is already up keeps its registry in memory.
    if ! { [ -S "$_qv_s_socket" ] &&
        { [ -z "$_qv_s_server_pid" ] || _qv_alive "$_qv_s_server_pid" wineserver; }; }; then
        _qv_start_server || { _qv_up_failed; return 1; }
    fi

    # DPI, before the desktop starts.
    if [ "$_qv_s_dpi" != "$dpi" ]; then
        _qv_set_logpixels "$dpi" || { _qv_up_failed; return 1; }
        _qv_s_dpi=$dpi
    fi

    # Desktop holder.
    _qv_alive "$_qv_s_holder_pid" desktop-holder || _qv_start_holder || { _qv_up_failed; return 1; }

    if [ "$saved" != "$_qv_s_xvfb_pid/$_qv_s_display/$_qv_s_server_pid/$_qv_s_socket/$_qv_s_holder_pid/$_qv_s_dpi" ]; then
        _qv_state_save
        _qv_owner_load "$_qv_run"
        _qv_log up
    fi
    export QV_WINE_RUN=$_qv_run
    return 0
}

# Stops and removes the run this shell started. A run it joined is left as
# it is, for the shell that started it.
qv_wine_down() {
    _qv_init
    [ -n "$_qv_run" ] || return 0
    _qv_mine || return 0
    _qv_state_load
    _qv_log down
    _qv_stop
    _qv_remove_run
    unset QV_WINE_RUN
    return 0
}

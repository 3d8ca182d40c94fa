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
#   qv_wine_down            # stops what qv_wine_up started, keeps the prefix
#
# Settings: QV_WINE_HOME (default ~/.cache/quorvane) holds prefix/, run/ and
# bin/. QV_USE_DISPLAY=1 uses the current $DISPLAY instead of an Xvfb.
# QV_WINE_ARCH=win32 (set before sourcing) makes a 32-bit prefix
# (WINEARCH=win32), as a 32-bit Windows has, run by Wine's 32-bit loader: a
# 64-bit program does not start there.
# Everything a run starts is recorded in $QV_WINE_HOME/run, so another shell
# that sources this file and calls qv_wine_up joins the same run.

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

# Sets the paths of this run and exports the Wine environment. Kept free of
# subprocesses where it can be: qv_wine_up on a running setup should cost
# next to nothing.
_qv_init() {
    _qv_h=${QV_WINE_HOME:-${HOME:-/tmp/quorvane-$UID}/.cache/quorvane}
    _qv_run=$_qv_h/run
    export QV_WINE
    export WINEPREFIX=$_qv_h/prefix
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    [ "${QV_WINE_ARCH:-win64}" != win32 ] || export WINEARCH=win32
    # Wine keeps its server's socket in a folder of its own under /tmp
    # (Debian's Wine names it in the prefix's "wineserver" file), one server
    # per prefix, so the prefix alone keeps a run apart from every other.
    # TMPDIR stays unset for every Wine command: Debian 12's Wine would put
    # that folder under it instead, and Debian 13's aborts at start whenever
    # it is set at all ("free(): invalid pointer").
    unset TMPDIR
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
    if ! _qv_wait 15 test -s "$out"; then
        kill "$pid" 2>/dev/null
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
_qv_step() { # name command...
    local name=$1 out=$_qv_run/step.log status
    shift
    printf '== %s\n' "$name" >>"$_qv_run/wineboot.log"
    "$@" >"$out" 2>&1
    status=$?
    cat "$out" >>"$_qv_run/wineboot.log"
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
    "$QV_WINESERVER" -k >/dev/null 2>&1
    "$QV_WINESERVER" -w >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
}

# Creates the prefix once. A creation that fails is removed and made once
# more from scratch; a second failure is reported with its log.
_qv_create_prefix() {
    local try
    for try in 1 2; do
        [ ! -e "$WINEPREFIX" ] || _qv_remove_prefix
        : >"$_qv_run/wineboot.log"
        if [ "$try" = 1 ]; then
            echo "wine-env: creating the Wine prefix $WINEPREFIX ($($QV_WINE --version 2>/dev/null), once, 10-20 s)" >&2
        else
            echo "wine-env: making the Wine prefix again, from scratch" >&2
        fi
        mkdir -p "$WINEPREFIX" && _qv_make_prefix && return 0
    done
    _qv_remove_prefix
    _qv_err "the Wine prefix could not be made (twice); the whole log: $_qv_run/wineboot.log"
    return 1
}

_qv_start_server() {
    local pid had_socket=no
    _qv_server_up && had_socket=yes
    "$QV_WINESERVER" -f -p </dev/null >>"$_qv_run/wineserver.log" 2>&1 &
    pid=$!
    disown "$pid" 2>/dev/null
    if ! _qv_wait 15 _qv_server_up; then
        kill "$pid" 2>/dev/null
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
        cat >"$_qv_h/bin/desktop-holder.c" <<'EOF_HOLDER'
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
        if ! "$cc" -O2 -s -mwindows -o "$exe.tmp" "$_qv_h/bin/desktop-holder.c" ||
            ! mv -f "$exe.tmp" "$exe"; then
            _qv_err "could not build the desktop holder"
            return 1
        fi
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
    if ! _qv_wait 30 test -e "$mark"; then
        kill "$pid" 2>/dev/null
        _qv_err "the desktop holder did not start"
        return 1
    fi
    _qv_s_holder_pid=$pid
}

# A start that failed leaves nothing running: what it started, and what the
# run had started before, is stopped (the run cannot go on without it).
_qv_up_failed() {
    _qv_state_save
    qv_wine_down
    _qv_err "the Wine test environment did not start; nothing of it is left running"
}

qv_wine_up() {
    local dpi=${1:-96} v=''
    case $dpi in *[!0-9]* | '') _qv_err "qv_wine_up: dpi must be a number, got '$dpi'"; return 1 ;; esac
    if [ ! -x "$QV_WINE" ] || [ ! -x "$QV_WINESERVER" ]; then
        _qv_err "Wine is not installed (run qv_wine_deps)"
        return 1
    fi
    _qv_init
    [ -d "$_qv_run" ] || mkdir -p "$_qv_run" || return 1
    _qv_state_load
    # A run at another density starts again: the display's density is set
    # when it starts, and Wine's desktop takes LogPixels when it starts.
    if [ -n "$_qv_s_dpi" ] && [ "$_qv_s_dpi" != "$dpi" ]; then
        qv_wine_down
        _qv_state_load
    fi
    local saved=$_qv_s_xvfb_pid/$_qv_s_display/$_qv_s_server_pid/$_qv_s_socket/$_qv_s_holder_pid/$_qv_s_dpi

    # Display.
    if [ "${QV_USE_DISPLAY:-}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        :
    elif _qv_alive "$_qv_s_xvfb_pid" Xvfb; then
        DISPLAY=$_qv_s_display
    else
        command -v Xvfb >/dev/null || { _qv_err "Xvfb missing (run qv_wine_deps)"; return 1; }
        _qv_start_xvfb "$dpi" || { _qv_up_failed; return 1; }
        DISPLAY=$_qv_s_display
    fi
    export DISPLAY

    # Prefix.
    [ -r "$WINEPREFIX/.quorvane-ready" ] && read -r v <"$WINEPREFIX/.quorvane-ready"
    if [ "$v" != "$_QV_PREFIX_VERSION" ]; then
        _qv_create_prefix || { _qv_up_failed; return 1; }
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

    [ "$saved" = "$_qv_s_xvfb_pid/$_qv_s_display/$_qv_s_server_pid/$_qv_s_socket/$_qv_s_holder_pid/$_qv_s_dpi" ] ||
        _qv_state_save
    return 0
}

qv_wine_down() {
    _qv_init
    [ -r "$_qv_run/state" ] || return 0
    _qv_state_load
    local pid=$_qv_s_server_pid
    if _qv_alive "$pid" wineserver; then
        # Ends every Wine process of the prefix (tests, holder, desktop) and
        # the server, which saves the registry on the way out.
        "$QV_WINESERVER" -k >/dev/null 2>&1
        _qv_wait 10 eval '! _qv_alive "$pid" wineserver' || kill -9 "$pid" 2>/dev/null
    fi
    pid=$_qv_s_holder_pid
    if _qv_alive "$pid" desktop-holder; then kill "$pid" 2>/dev/null; fi
    pid=$_qv_s_xvfb_pid
    if _qv_alive "$pid" Xvfb; then
        kill "$pid" 2>/dev/null
        _qv_wait 5 eval '! _qv_alive "$pid" Xvfb' || kill -9 "$pid" 2>/dev/null
    fi
    rm -f "$_qv_run/state" "$_qv_run/holder.ready" "$_qv_run/xvfb.display"
    return 0
}

#!/usr/bin/env bash
# Screenshots for the documentation, taken from the real program under Wine:
#
#   docs/main-window.png        the main window once the About box is closed
#   docs/main-window-hint.png   the mouse over Register, its hint in the bar
#   docs/about-box.png          the About box shown at start
#
#   tools/screenshots.sh                 builds build/win64 if needed
#   QV_BUILD_DIR=DIR tools/screenshots.sh   uses another win64 build tree
#
# The pictures show the release exe (build/win64-release/Quorvane.exe, the
# win64 zip's), which the win64 tree's release_exe target brings up to date.
#
# A small Windows helper (built here from the end-to-end harness) starts the
# stand-in IRC client and Quorvane, brings each state about and reports the
# window's place on the screen; this script then grabs the screen with
# ImageMagick's import and crops it to the window. Nothing waits for a fixed
# time: the helper waits until the window has painted, and the script grabs
# again until two grabs in a row are the same (Wine draws to the X screen a
# moment after the program has painted).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QV_BUILD_DIR:-$root/build/win64}

# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh
command -v import >/dev/null || { echo "screenshots: ImageMagick's import is missing (apt-get install imagemagick)" >&2; exit 1; }

# The program and the stand-in, built if they are missing or out of date.
if [ -z "${QV_BUILD_DIR:-}" ]; then
    [ -f build/win64/build.ninja ] || cmake --preset win64 >/dev/null
    cmake --build --preset win64 --target release_exe fakemirc >/dev/null
else
    cmake --build "$build" --target release_exe fakemirc >/dev/null
fi
exe=$(sed -n 's/^QV_RELEASE_DIR:PATH=//p' "$build/CMakeCache.txt")/Quorvane.exe
standin=$build/tests/e2e/fakemirc.exe
if [ ! -f "$exe" ] || [ ! -f "$standin" ]; then
    echo "screenshots: $exe or $standin missing" >&2
    exit 1
fi

# The helper, rebuilt when its source or the harness changes.
helper_dir=$build/screenshots
mkdir -p "$helper_dir"
helper_src=$helper_dir/screenshot_helper.cpp
cat >"$helper_src.new" <<'EOF'
// Brings Quorvane into each state the screenshots show. For each state it
// prints "<name> <left> <top> <width> <height>" (the window on the screen)
// and waits for a line on stdin before going on.
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "harness.h"
#include "app/main_window.h"

namespace {

bool painted(HWND w) {
    if (GetUpdateRect(w, nullptr, FALSE)) return false;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && GetUpdateRect(c, nullptr, FALSE)) return false;
    return true;
}

void report(const char* name, HWND w) {
    if (!e2e::waitFor([&] { return painted(w); })) throw std::runtime_error(std::string(name) + " did not paint");
    const RECT r = e2e::windowRect(w);
    std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) throw std::runtime_error("no answer on stdin");
}

HWND control(HWND form, const char* name) { return GetDlgItem(form, ui::controlId(app::kMainWindow, name)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    try {
        e2e::StandInClient::Options o;
        o.exe = e2e::widen(argv[2]);
        o.position = POINT{480, 420};  // below and right of the main window
        e2e::StandInClient mirc(o);
        e2e::Process quorvane(e2e::widen(argv[1]));
        const HWND form = e2e::waitTopLevel(L"TForm1", quorvane.pid());
        if (!form || !e2e::waitFor([&] { return e2e::isVisible(form) && e2e::foregroundWindow() == form; }))
            throw std::runtime_error("the main window did not come up");
        HWND about = nullptr;
        if (!e2e::waitFor([&] { return (about = e2e::findTopLevel(L"TAboutBox", quorvane.pid())) && e2e::isVisible(about); }))
            throw std::runtime_error("no About box");
        e2e::mouseMoveTo(4, 4);  // out of every window of ours

        // The About box, brought in front of the main window.
        if (!e2e::activate(about)) throw std::runtime_error("the About box did not come to the front");
        report("about", about);

        // The main window, the About box closed, the mouse elsewhere.
        e2e::clickCenter(GetDlgItem(about, ui::kFirstControlId));
        if (!e2e::waitFor([&] { return !IsWindow(about) || !e2e::isVisible(about); }))
            throw std::runtime_error("the About box did not close");
        if (!e2e::activate(form)) throw std::runtime_error("the main window did not come to the front");
        // Over the bare window the bar goes blank; then out of the window.
        POINT bare{600, 100};
        ClientToScreen(form, &bare);
        e2e::mouseMoveTo(bare.x, bare.y);
        const HWND bar = control(form, "hint_bar");
        if (!e2e::waitFor([&] { return e2e::windowText(bar) == L" "; })) throw std::runtime_error("the hint bar is not blank");
        e2e::mouseMoveTo(4, 4);
        report("main", form);

        // The mouse over Register: its hint in the bar.
        const POINT c = e2e::centerOf(control(form, "register"));
        e2e::mouseMoveTo(c.x, c.y);
        if (!e2e::waitFor([&] { return e2e::windowText(bar).size() > 1; })) throw std::runtime_error("no hint shown");
        report("hint", form);

        PostMessageW(form, WM_CLOSE, 0, 0);
        quorvane.waitExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshot helper: %s\n", e.what());
        return 1;
    }
    return 0;
}
EOF
if ! cmp -s "$helper_src.new" "$helper_src"; then mv -f "$helper_src.new" "$helper_src"; else rm -f "$helper_src.new"; fi
helper=$helper_dir/screenshot_helper.exe
if [ ! -f "$helper" ] || [ "$helper_src" -nt "$helper" ] || [ tests/e2e/harness.cpp -nt "$helper" ] ||
    [ tests/e2e/harness.h -nt "$helper" ] || [ app/main_window.h -nt "$helper" ]; then
    x86_64-w64-mingw32-g++ -std=c++20 -O1 -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
        -D_WIN32_WINNT=0x0601 -I"$root" -I"$root/tests/e2e" -o "$helper" "$helper_src" tests/e2e/harness.cpp \
        -static -static-libgcc -static-libstdc++ -luser32 -lgdi32
fi

qv_wine_up 96
trap 'qv_wine_down' EXIT

# Grabs the screen until two grabs of the area in a row are the same, then
# saves the last one as PNG.
grab() { # file left top width height
    local file=$1 geom="$4x$5+$2+$3" last="" now tries=0
    while :; do
        now=$(import -display "$DISPLAY" -window root -crop "$geom" +repage rgb:- | md5sum)
        [ "$now" = "$last" ] && break
        last=$now
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "screenshots: the screen did not settle for $file" >&2; break; }
    done
    import -display "$DISPLAY" -window root -crop "$geom" +repage "$file"
    echo "screenshots: $file ($4x$5)"
}

mkdir -p docs
coproc HELPER { "$QV_WINE" "$helper" "$exe" "$standin"; }
# shellcheck disable=SC2153
helper_pid=$HELPER_PID  # bash unsets HELPER_PID once the helper has ended
declare -A files=([about]=docs/about-box.png [main]=docs/main-window.png [hint]=docs/main-window-hint.png)
while IFS=' ' read -r name left top width height <&"${HELPER[0]}"; do
    name=${name%$'\r'} height=${height%$'\r'}
    [ -n "${files[$name]:-}" ] || { echo "screenshots: unexpected '$name'" >&2; exit 1; }
    grab "${files[$name]}" "$left" "$top" "$width" "$height"
    echo next >&"${HELPER[1]}"
done
wait "$helper_pid"

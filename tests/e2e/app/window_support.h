// Helpers shared by the main-window and About-box tests: where things are in
// the main window's client area, what the hint bar shows, and input barriers.
// Expected texts come from the test fixture (tests/fixtures), never from the
// program's own tables.
//
// An input barrier proves that the program has handled every input event
// sent before it: keyboard and mouse events reach a thread through one input
// queue, in the order they were sent, so once a later event has had its
// visible effect the earlier ones have been handled too. That lets a test
// check that something did NOT happen without sleeping.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.h"
#include "app/main_window.h"
#include "ui/scaling.h"
#include "quorvane_app.h"
#include "tests/fixtures/user_visible.h"

namespace qvwin {

inline std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// A text of the fixture as the window shows it.
inline std::wstring expected(std::string_view utf8) { return wide(fixture::utf16(utf8)); }

// The hint the bar shows over a command button, e.g. buttonHint("register").
inline std::wstring buttonHint(std::string_view button) {
    const fixture::CommandRow* row = fixture::rowOfButton(button);
    if (!row) throw std::runtime_error("no command button " + std::string(button));
    return expected(row->hint);
}

inline const ui::ControlDesc& desc(std::string_view name) {
    const ui::ControlDesc* d = ui::findControl(app::kMainWindow, name);
    if (!d) throw std::runtime_error("no control named " + std::string(name));
    return *d;
}

// A point of a window's client area in screen coordinates.
inline POINT screenPoint(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

// What lies at a screen point, for messages: "<class> of pid <n>".
inline std::string describeAt(POINT p) {
    const HWND w = WindowFromPoint(p);
    if (!w) return "nothing";
    return e2e::narrow(e2e::className(w)) + " of pid " + std::to_string(e2e::processOf(w));
}

inline void moveToClient(HWND window, int x, int y) {
    const POINT p = screenPoint(window, x, y);
    e2e::mouseMoveTo(p.x, p.y);
}

// Moves the mouse from where it is to a screen point one pixel at a time, so
// that every window on the way sees it.
inline void glideTo(int x, int y) {
    POINT at{};
    GetCursorPos(&at);
    while (at.x != x || at.y != y) {
        at.x += (x > at.x) - (x < at.x);
        at.y += (y > at.y) - (y < at.y);
        e2e::mouseMoveTo(at.x, at.y);
    }
}

// Clicks into a field; for a combo box into its edit part, clear of the
// arrow button.
inline void clickEditPart(HWND field) {
    e2e::scrollIntoView(field);
    const RECT r = e2e::windowRect(field);
    e2e::clickAt(r.left + (r.right - r.left) / 3, r.top + 10);
}

inline std::wstring hintBarText(const qve2e::QuorvaneApp& app) { return e2e::windowText(app.control("hint_bar")); }

// Waits until the hint bar shows the text; returns whether it did.
inline bool waitHint(const qve2e::QuorvaneApp& app, const std::wstring& text, e2e::Ms timeout = e2e::kDefaultTimeout) {
    return e2e::waitFor([&] { return hintBarText(app) == text; }, timeout);
}

// Barrier by mouse: moves over a command button and waits for its hint.
// The button must first be the window under its middle (shown, enabled,
// covered by nothing); then the cursor makes two real moves, to a pixel
// beside the middle and onto it, so the button sees a move even when the
// cursor was there already.
inline void mouseBarrier(const qve2e::QuorvaneApp& app, std::string_view button = "memo_list") {
    const HWND h = app.control(button);
    e2e::scrollIntoView(h);
    const POINT c = e2e::centerOf(h);
    if (!e2e::waitFor([&] { return WindowFromPoint(c) == h; }))
        throw std::runtime_error(std::string(button) + " is not under its middle (under it: " + describeAt(c) + ")");
    e2e::mouseMoveTo(c.x + 2, c.y + 1);
    e2e::mouseMoveTo(c.x, c.y);
    if (!waitHint(app, buttonHint(button)))
        throw std::runtime_error("the hint bar did not follow the mouse onto " + std::string(button) + " (under it: " +
                                 describeAt(c) + ")");
}

// Barrier by posted message, after a step that may have started a command
// (which takes the front and may end the program, so no barrier by mouse or
// keyboard can follow it): a mouse move posted to the main window blanks the
// hint bar once the program has taken every message posted before it, in its
// own loop or a command's; then any command begun meanwhile is waited out,
// until the main window takes input again or the program has ended. True
// when both happened in time; a program that has ended is no failure here.
inline bool postedBarrier(qve2e::QuorvaneApp& app) {
    const HWND form = app.form(), bar = app.control("hint_bar");
    const std::wstring bare = expected(fixture::kBackgroundHint);
    const auto hint = [bar] {
        wchar_t text[512] = {};
        DWORD_PTR n = 0;
        if (!SendMessageTimeoutW(bar, WM_GETTEXT, 512, LPARAM(text), SMTO_ABORTIFHUNG, 2000, &n)) return std::wstring();
        return std::wstring(text, n < 512 ? n : 511);
    };
    SetWindowTextW(bar, L"-");
    const bool taken = e2e::waitFor([&] {
        if (!app.process().running()) return true;
        PostMessageW(form, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        return hint() == bare;
    });
    return taken && e2e::waitFor([&] { return !app.process().running() || e2e::isEnabled(form); });
}

// Barrier by keyboard: types one character into the field that has the
// focus and waits until it has arrived. A key typed into a field scrolled out
// of view brings it into view, which moves whatever lay under the mouse, and
// the window under it then sees a move: so the field must be in view, and
// the barrier fails if the window under the cursor has changed.
inline void keyboardBarrier(HWND field) {
    POINT cursor{};
    GetCursorPos(&cursor);
    const HWND under = WindowFromPoint(cursor);
    const std::wstring before = e2e::windowText(field);
    e2e::typeText(L".");
    if (!e2e::waitFor([&] { return e2e::windowText(field) == before + L"."; }))
        throw std::runtime_error("a typed \".\" did not arrive in a " + e2e::narrow(e2e::className(field)) +
                                 ": it holds \"" + e2e::narrow(e2e::windowText(field)) + "\", before \"" +
                                 e2e::narrow(before) + "\"");
    if (WindowFromPoint(cursor) != under)
        throw std::runtime_error("typing into a " + e2e::narrow(e2e::className(field)) +
                                 " scrolled the window: under the cursor was a " +
                                 e2e::narrow(e2e::className(under)) + ", now " + describeAt(cursor));
}

// The screen's density as this process sees it (the test exes are DPI
// aware, as Quorvane is).
inline int screenDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi;
}

// For a test whose expected places are those of one density: skips it, with
// the reason, on a screen of another (the test download runs on whatever
// screen it finds). Under Wine the test command sets the density first.
#define QV_SKIP_UNLESS_DPI(dpi)                                                                             \
    do {                                                                                                  \
        if (qvwin::screenDpi() != (dpi))                                                                  \
            GTEST_SKIP() << "the screen is at " << qvwin::screenDpi() << " dpi; this test measures the " \
                         << (dpi) << "-dpi layout (the test command runs it at " << (dpi) << " dpi)";     \
    } while (0)

// The text height of the main window's font on this screen, measured here as
// the program measures it: the height of "0" in the window font at the
// height the density asks for. The layout of the description scales by it.
inline int windowFontTextHeight() {
    LOGFONTW lf{};
    lf.lfHeight = ui::fontHeightForDpi(app::kMainWindow.font.height, screenDpi());
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf.lfFaceName, L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&lf);
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, L"0", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cy;
}

// A length or coordinate of the main window's description at this screen's
// density.
inline int scaled(int design) {
    static const int textHeight = windowFontTextHeight();
    return ui::mulDiv(design, textHeight, app::kMainWindow.designTextHeight);
}

// The horizontal and vertical scroll position of the main window, read from
// where register (designed at 0, 32) lies now, at this screen's density.
inline POINT scrollOffset(const qve2e::QuorvaneApp& app) {
    const RECT r = e2e::rectInParent(app.control("register"));
    return POINT{scaled(0) - r.left, scaled(32) - r.top};
}

// A point of the main window's description, in screen coordinates where it
// lies now: scaled to this screen's density, less the scroll position.
inline POINT designPoint(const qve2e::QuorvaneApp& app, int x, int y) {
    const POINT at = scrollOffset(app);
    return screenPoint(app.form(), scaled(x) - at.x, scaled(y) - at.y);
}

// The visible top-level window of a class in a process, or nullptr.
inline HWND visibleTopLevel(DWORD pid, const wchar_t* cls) {
    for (HWND w : e2e::topLevelWindows(pid)) {
        if (e2e::className(w) == cls && e2e::isVisible(w)) return w;
    }
    return nullptr;
}

// SendMessage to another process's window that fails instead of hanging.
inline LRESULT send(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result))
        throw std::runtime_error("message " + std::to_string(msg) + " got no answer");
    return LRESULT(result);
}

inline bool hasStyle(HWND w, LONG_PTR bits) { return (GetWindowLongPtrW(w, GWL_STYLE) & bits) == bits; }

// Where the main window belongs on this system: its client area as designed
// at its place, inside the frame this system draws around a window of its
// style (caption and borders differ between Windows versions, Wine
// versions and densities), in screen coordinates. Scroll bars lie inside
// the client area's share and do not count.
inline RECT designedWindowRect(HWND form) {
    const auto style = DWORD(GetWindowLongPtrW(form, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL));
    const auto exStyle = DWORD(GetWindowLongPtrW(form, GWL_EXSTYLE));
    RECT r{0, 0, fixture::kMainWindowPlace.clientWidth, fixture::kMainWindowPlace.clientHeight};
    if (!AdjustWindowRectEx(&r, style, FALSE, exStyle)) throw std::runtime_error("AdjustWindowRectEx failed");
    OffsetRect(&r, fixture::kMainWindowPlace.left - r.left, fixture::kMainWindowPlace.top - r.top);
    return r;
}

// The control whose name owns the window that has the focus: a combo box
// when the focus is in its edit part.
inline std::string focusedName(const qve2e::QuorvaneApp& app) {
    const HWND focus = e2e::focusedWindow(app.form());
    if (!focus) return "(none)";
    for (const ui::ControlDesc& d : app::kMainWindow.controls) {
        const HWND h = app.control(d.name);
        if (h == focus || (d.kind == ui::Kind::ComboBox && GetParent(focus) == h)) return std::string(d.name);
    }
    return focus == app.form() ? "(the window)" : "(another window)";
}

inline bool waitFocus(const qve2e::QuorvaneApp& app, std::string_view name) {
    return e2e::waitFor([&] { return focusedName(app) == name; }, e2e::Ms(5000));
}

// Puts the focus into a field (or a combo box's edit part) with a click.
// The main window is brought to the front first and its activation waited
// for: under Wine an activation still being handled can take the focus back
// from a click that came right after it.
inline testing::AssertionResult focusByClick(const qve2e::QuorvaneApp& app, std::string_view name) {
    if (!e2e::activate(app.form())) return testing::AssertionFailure() << "the main window did not come to the front";
    clickEditPart(app.control(name));
    if (e2e::waitFor([&] { return focusedName(app) == name; })) return testing::AssertionSuccess();
    POINT cursor{};
    GetCursorPos(&cursor);
    const HWND fg = e2e::foregroundWindow();
    return testing::AssertionFailure() << "a click did not put the focus into " << name << ": focus on "
                                       << focusedName(app) << ", under the cursor " << describeAt(cursor)
                                       << ", foreground " << (fg ? e2e::narrow(e2e::className(fg)) : "none")
                                       << ", main window enabled " << e2e::isEnabled(app.form());
}

// ---- colours on the screen

// The colours the screen shows in a rectangle (screen coordinates): how many
// of its pixels have each colour (COLORREF).
inline std::map<COLORREF, int> screenColoursIn(const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::map<COLORREF, int> counts;
    if (width <= 0 || height <= 0) return counts;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const auto* px = static_cast<const DWORD*>(bits);
    // A DIB pixel is 0x00RRGGBB; a COLORREF 0x00BBGGRR.
    for (int i = 0; i < width * height; ++i) ++counts[RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF)];
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return counts;
}

// The colours a control shows on the screen, where the control lies, in
// the part of it its window shows, less `inset` pixels at each side (a
// panel's bevel).
inline std::map<COLORREF, int> screenColours(HWND control, int inset = 0) {
    RECT r = e2e::windowRect(control);
    InflateRect(&r, -inset, -inset);
    RECT view = e2e::clientRect(GetAncestor(control, GA_PARENT));
    MapWindowPoints(GetAncestor(control, GA_PARENT), nullptr, reinterpret_cast<POINT*>(&view), 2);
    IntersectRect(&r, &r, &view);
    return screenColoursIn(r);
}

inline std::string hex(COLORREF c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buffer;
}

inline std::string describeColours(const std::map<COLORREF, int>& counts) {
    std::vector<std::pair<int, COLORREF>> most;
    for (const auto& [colour, n] : counts) most.emplace_back(n, colour);
    std::sort(most.rbegin(), most.rend());
    std::string out;
    // The six most common, each as " RRGGBBxCOUNT".
    for (std::size_t i = 0; i < most.size() && i < 6; ++i) {
        out += ' ';
        out += hex(most[i].second);
        out += 'x';
        out += std::to_string(most[i].first);
    }
    return out.empty() ? " nothing in view" : out;
}

// The colour a control shows most, the background aside: its text's, since
// a glyph's edges blend its colour with the background's in many shades
// (and with ClearType in coloured ones), each far rarer than the colour
// itself. 0xFFFFFFFF when it shows nothing else.
inline COLORREF mostBesides(const std::map<COLORREF, int>& counts, COLORREF background) {
    COLORREF most = 0xFFFFFFFF;
    int n = 0;
    for (const auto& [colour, count] : counts) {
        if (colour != background && count > n) {
            most = colour;
            n = count;
        }
    }
    return most;
}

// A text painted in `text` on `background`: the control (less `inset`
// pixels at each side) shows the background, the text's colour most besides
// it, and none of the `absent` colours (which no blend of the two may give).
// Waits for it, since a repaint comes when the control's thread gets to it;
// false, with what it showed last, when it never did.
inline ::testing::AssertionResult waitPainted(HWND control, COLORREF text, COLORREF background,
                                              const std::vector<COLORREF>& absent = {}, int inset = 0) {
    e2e::scrollIntoView(control);
    std::map<COLORREF, int> seen;
    const bool painted = e2e::waitFor([&] {
        seen = screenColours(control, inset);
        if (!seen.count(background) || mostBesides(seen, background) != text) return false;
        for (const COLORREF c : absent) {
            if (seen.count(c)) return false;
        }
        return true;
    });
    if (painted) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "text " << hex(text) << " on " << hex(background);
    if (absent.size()) failure << " and none of";
    for (const COLORREF c : absent) failure << ' ' << hex(c);
    return failure << " wanted; shown:" << describeColours(seen);
}

inline bool highContrastOn() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace qvwin

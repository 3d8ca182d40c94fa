// The main window as a user meets it at 96 dpi: its place and layout, the
// keyboard, scrolling in a small window, and the start-up show states. (The
// error box needs the test build: errorbox_test.cpp.)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

std::string str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// ---------------------------------------------------------------- layout

TEST(MainWindow, PlaceCaptionAndOwner) {
    QV_SKIP_UNLESS_DPI(96);
    QuorvaneApp app;
    // Its client area as designed, so the whole content shows with no
    // scroll bar, inside whatever frame this system draws.
    EXPECT_EQ(str(windowRect(app.form())), str(qvwin::designedWindowRect(app.form())));
    EXPECT_EQ(str(clientRect(app.form())), str(RECT{0, 0, fixture::kMainWindowPlace.clientWidth,
                                                    fixture::kMainWindowPlace.clientHeight}));
    EXPECT_FALSE(qvwin::hasStyle(app.form(), WS_HSCROLL));
    EXPECT_FALSE(qvwin::hasStyle(app.form(), WS_VSCROLL));
    EXPECT_EQ(windowText(app.form()), qvwin::expected(fixture::kMainCaption));
    ASSERT_NE(app.owner(), nullptr);
    EXPECT_EQ(windowText(app.owner()), qvwin::expected(fixture::kAppTitle));
    EXPECT_FALSE(IsZoomed(app.form()));
}

TEST(MainWindow, EveryVisibleControlLiesAtItsPlace) {
    QV_SKIP_UNLESS_DPI(96);
    QuorvaneApp app;
    for (const fixture::Place& p : fixture::kPlaces) {
        SCOPED_TRACE(std::string(p.control));
        const HWND h = app.control(p.control);
        EXPECT_TRUE(isVisible(h));
        const RECT r = rectInParent(h);
        RECT want{p.left, p.top, p.left + p.width, p.top + p.height};
        switch (qvwin::desc(p.control).kind) {
            case ui::Kind::Label:  // sizes itself to its text
                want.right = p.left + (r.right - r.left);
                want.bottom = p.top + (r.bottom - r.top);
                break;
            case ui::Kind::ComboBox:  // closed height: see ClosedComboBoxesAre21High
                want.bottom = p.top + (r.bottom - r.top);
                break;
            default:
                break;
        }
        EXPECT_EQ(str(r), str(want));
    }
    // The hint bar: along the bottom, full width.
    const RECT client = clientRect(app.form());
    const HWND bar = app.control(fixture::kHintBar.control);
    EXPECT_TRUE(isVisible(bar));
    EXPECT_EQ(str(rectInParent(bar)),
              str(RECT{0, client.bottom - fixture::kHintBar.height, client.right, client.bottom}));
}

// Under Windows 10's and 11's own frame (a 23-pixel caption and 8-pixel
// borders at 100%, thicker than Wine's), the client area is still as
// designed and the whole content shows: a fixed outer size would leave it
// 631 by 323, with both scroll bars. Windows' metrics are set in Wine's
// registry for the programs started while the test runs; on Windows the
// system's own frame is in force and PlaceCaptionAndOwner checks it.
class WindowMetrics {
public:
    explicit WindowMetrics(const fixture::FrameMetrics& m) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop\\WindowMetrics", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot open the registry's window metrics");
        set(L"CaptionHeight", m.captionHeight);
        set(L"CaptionWidth", m.captionWidth);
        set(L"BorderWidth", m.borderWidth);
        set(L"PaddedBorderWidth", m.paddedBorderWidth);
    }
    ~WindowMetrics() {
        for (const Saved& v : saved_) {
            if (v.had)
                RegSetValueExW(key_, v.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                               DWORD((v.text.size() + 1) * sizeof(wchar_t)));
            else
                RegDeleteValueW(key_, v.name.c_str());
        }
        RegCloseKey(key_);
    }
    WindowMetrics(const WindowMetrics&) = delete;
    WindowMetrics& operator=(const WindowMetrics&) = delete;

private:
    struct Saved {
        std::wstring name, text;
        bool had;
    };
    void set(const wchar_t* name, std::wstring_view value) {
        wchar_t old[64] = {};
        DWORD type = 0, size = sizeof old - sizeof(wchar_t);
        const bool had = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(old), &size) ==
                             ERROR_SUCCESS &&
                         type == REG_SZ;
        saved_.push_back({name, had ? std::wstring(old) : std::wstring(), had});
        const std::wstring v(value);
        if (RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                           DWORD((v.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
            throw std::runtime_error("cannot set a window metric");
    }
    HKEY key_ = nullptr;
    std::vector<Saved> saved_;
};

TEST(MainWindow, ShowsItsWholeContentInsideWindows10sFrame) {
    QV_SKIP_UNLESS_DPI(96);
    if (!underWine()) GTEST_SKIP() << "on Windows the system's own frame is in force (see PlaceCaptionAndOwner)";
    const fixture::FrameMetrics& frame = fixture::kWindows10Frame;
    const fixture::WindowPlace& place = fixture::kMainWindowPlace;
    WindowMetrics windows10(frame);
    QuorvaneApp app;
    EXPECT_EQ(str(clientRect(app.form())), str(RECT{0, 0, place.clientWidth, place.clientHeight}));
    EXPECT_FALSE(qvwin::hasStyle(app.form(), WS_HSCROLL)) << "a horizontal scroll bar";
    EXPECT_FALSE(qvwin::hasStyle(app.form(), WS_VSCROLL)) << "a vertical scroll bar";
    EXPECT_EQ(str(windowRect(app.form())),
              str(RECT{place.left, place.top, place.left + frame.side + place.clientWidth + frame.side,
                       place.top + frame.top + place.clientHeight + frame.side}))
        << "the frame is not Windows 10's: are the metrics in force?";
}

// A closed drop-down list is as high as an edit field (21), as designed.
TEST(MainWindow, ClosedComboBoxesAre21High) {
    QV_SKIP_UNLESS_DPI(96);
    QuorvaneApp app;
    for (const char* name : {"memo_set.option", "memo_set.value"}) {
        SCOPED_TRACE(name);
        const RECT r = rectInParent(app.control(name));
        EXPECT_EQ(r.bottom - r.top, 21);
    }
}

// The window's children are the controls of its table, each shown: nothing
// the user cannot see or reach. Besides them there are only the hidden
// labels that name the fields for screen readers (see AccessibleNames).
TEST(MainWindow, EveryChildIsAControlOfTheTableAndShows) {
    QuorvaneApp app;
    std::set<HWND> children;
    for (HWND c = GetWindow(app.form(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.insert(c);
    std::set<HWND> controls;
    for (const ui::ControlDesc& d : app::kMainWindow.controls) {
        const HWND h = app.control(d.name);
        EXPECT_TRUE(isVisible(h)) << d.name;
        controls.insert(h);
    }
    for (const fixture::Text& n : fixture::kFieldNames) {
        const HWND label = GetWindow(app.control(n.control), GW_HWNDPREV);
        if (label && !isVisible(label) && className(label) == L"Static") children.erase(label);
    }
    EXPECT_EQ(children, controls);
}

// The headings, and the fields that do not start empty.
TEST(MainWindow, HeadingsAndFirstTexts) {
    QuorvaneApp app;
    for (const fixture::Text& t : fixture::kHeadings) {
        EXPECT_EQ(windowText(app.control(t.control)), qvwin::expected(t.text)) << t.control;
    }
    // Read with WM_GETTEXT, which Wine answers for password fields of
    // another process too.
    std::set<std::string_view> withText;
    for (const fixture::Text& t : fixture::kFirstTexts) {
        EXPECT_EQ(windowText(app.control(t.control)), qvwin::expected(t.text)) << t.control;
        withText.insert(t.control);
    }
    // Every other field starts empty.
    for (const fixture::Place& p : fixture::kPlaces) {
        const ui::Kind kind = qvwin::desc(p.control).kind;
        if ((kind != ui::Kind::Edit && kind != ui::Kind::ComboBox) || withText.count(p.control)) continue;
        EXPECT_EQ(windowText(app.control(p.control)), L"") << p.control;
    }
}

// ---------------------------------------------------------------- colours

// Reads high contrast's state, changing nothing: with it off the headings
// are navy; with it on (Windows only: Wine cannot turn it on) they take the
// system's window-text colour, as every other text of the window does.
// Always on the system's button face.
TEST(Colours, TheHeadingsArePaintedInTheColourHighContrastsStateAsks) {
    QuorvaneApp app;
    app.dismissAbout();
    const bool on = qvwin::highContrastOn();
    const COLORREF navy = fixture::kHeadingNavy, windowText = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF text = on ? windowText : navy, face = GetSysColor(COLOR_BTNFACE);
    std::printf("[ RULE     ] high contrast %s (%s): the headings painted in %s on %s\n", on ? "on" : "off",
                systemName().c_str(), qvwin::hex(text).c_str(), qvwin::hex(face).c_str());
    for (const fixture::Text& h : fixture::kHeadings) {
        EXPECT_TRUE(qvwin::waitPainted(app.control(h.control), text, face)) << h.control;
    }
}

// Password fields show a '*' for each character (the mask the README
// promises, not just any mask); every other field shows its text.
TEST(MainWindow, PasswordFieldsMaskWithAnAsterisk) {
    QuorvaneApp app;
    const std::set<std::string_view> passwords(std::begin(fixture::kPasswordFields), std::end(fixture::kPasswordFields));
    for (const fixture::Place& p : fixture::kPlaces) {
        if (qvwin::desc(p.control).kind != ui::Kind::Edit) continue;
        const wchar_t want = passwords.count(p.control) ? wchar_t(fixture::kPasswordMask) : 0;
        EXPECT_EQ(int(passwordChar(app.control(p.control))), int(want)) << p.control;
    }
}

// ---------------------------------------------------------------- keyboard

TEST(Keyboard, TabAndShiftTabAroundThePrivateField) {
    QuorvaneApp app;
    app.dismissAbout();
    ASSERT_TRUE(qvwin::focusByClick(app, "set_secure.on_off"));
    struct Step {
        unsigned mods;
        const char* then;
    };
    for (const Step s : {Step{kNoMods, "set_private.on_off"}, {kNoMods, "identify"}, {kShift, "set_private.on_off"}, {kShift, "set_secure.on_off"}}) {
        pressKey(VK_TAB, s.mods);
        EXPECT_TRUE(qvwin::waitFocus(app, s.then)) << "expected " << s.then << ", focus on " << qvwin::focusedName(app);
    }
}

TEST(Keyboard, TabVisitsTheControlsInTheKeyboardOrderAndWraps) {
    QuorvaneApp app;
    app.dismissAbout();
    // Onto the first control (a button: a click would run it) from the
    // second, then all the way round to it again.
    const auto& order = fixture::kKeyboardOrder;
    ASSERT_TRUE(qvwin::focusByClick(app, order[1]));
    pressKey(VK_TAB, kShift);
    ASSERT_TRUE(qvwin::waitFocus(app, order[0])) << qvwin::focusedName(app);

    std::vector<std::string> expected, visited;
    for (size_t i = 1; i <= std::size(order); ++i) expected.emplace_back(order[i % std::size(order)]);
    for (const std::string& next : expected) {
        pressKey(VK_TAB);
        qvwin::waitFocus(app, next);
        visited.push_back(qvwin::focusedName(app));
        if (visited.back() != next) break;  // the rest would only repeat the fault
    }
    EXPECT_EQ(visited, expected);
}

TEST(Keyboard, ReactivationGivesTheFocusBackToTheSameControl) {
    StandInClient other;
    QuorvaneApp app;
    app.dismissAbout();
    for (const char* name : {"set_language.language", "memo_set.value", "set_language"}) {
        SCOPED_TRACE(name);
        if (std::string_view(name) == "set_language") {
            // A click would run the command: reach it with the keyboard,
            // Tab from set_private.on_off goes to identify, set_password, set_language.
            ASSERT_TRUE(qvwin::focusByClick(app, "set_private.on_off"));
            for (int i = 0; i < 3; ++i) pressKey(VK_TAB);
        } else {
            ASSERT_TRUE(qvwin::focusByClick(app, name));
        }
        ASSERT_TRUE(qvwin::waitFocus(app, name)) << "focus on " << qvwin::focusedName(app);
        ASSERT_TRUE(activate(other.hwnd()));
        ASSERT_NE(foregroundWindow(), app.form());
        ASSERT_TRUE(activate(app.form()));
        EXPECT_TRUE(qvwin::waitFocus(app, name)) << "focus on " << qvwin::focusedName(app);
    }
}

// Escape in a field presses nothing, and neither does Enter in an open list:
// it picks the list's item and closes the list, as always. No command line
// is typed and the program goes on. (Enter in a field with a closed list
// runs its row: enter_test.)
TEST(Keyboard, EscapeInAFieldAndEnterInAnOpenListRunNothing) {
    StandInClient mirc;
    QuorvaneApp app;
    app.dismissAbout();
    const auto stillThere = [&](const char* field) {
        EXPECT_TRUE(mirc.lines().empty());
        EXPECT_TRUE(app.process().running());
        EXPECT_TRUE(isVisible(app.form()));
        EXPECT_EQ(foregroundWindow(), app.form());
        EXPECT_EQ(qvwin::focusedName(app), field);
    };
    for (const char* field : {"identify.password", "memo_send.text", "memo_set.option"}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(qvwin::focusByClick(app, field));
        pressKey(VK_ESCAPE);
        qvwin::mouseBarrier(app, "memo_read");
        stillThere(field);
    }
    EXPECT_EQ(app.text("memo_set.option"), L"NOTIFY ");

    const HWND list = app.control("memo_set.value");
    ASSERT_TRUE(qvwin::focusByClick(app, "memo_set.value"));
    pressKey(VK_F4);
    ASSERT_TRUE(waitFor([&] { return qvwin::send(list, CB_GETDROPPEDSTATE, 0, 0) != 0; })) << "not open";
    pressKey(VK_DOWN);
    pressKey(VK_RETURN);
    ASSERT_TRUE(waitFor([&] { return qvwin::send(list, CB_GETDROPPEDSTATE, 0, 0) == 0; })) << "still open";
    // Any command the Enter began has run its course by then.
    ASSERT_TRUE(qvwin::postedBarrier(app));
    stillThere("memo_set.value");
    // (A program that ended has failed above already.)
    if (app.process().running() && IsWindow(list)) {
        EXPECT_EQ(app.text("memo_set.value"), L"LOGON ") << "not the list's choice";
    }
}

// ---------------------------------------------------------------- scrolling

TEST(Scrolling, ASmallWindowScrollsAndALargeOneDoesNot) {
    QV_SKIP_UNLESS_DPI(96);
    QuorvaneApp app;
    app.dismissAbout();
    const HWND form = app.form(), bar = app.control("hint_bar");
    const auto resize = [&](int w, int h) {
        SetWindowPos(form, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const bool ok = waitFor([&] { return str(windowRect(form)) == "54,110 " + std::to_string(w) + "x" + std::to_string(h); });
        if (!ok) ADD_FAILURE() << "the window is at " << str(windowRect(form));
        return ok;
    };

    ASSERT_TRUE(resize(400, 250));
    ASSERT_TRUE(waitFor([&] { return qvwin::hasStyle(form, WS_HSCROLL | WS_VSCROLL); }));
    RECT client = clientRect(form);
    ASSERT_LT(client.bottom, 330);
    EXPECT_EQ(str(rectInParent(bar)), "0,313 633x17") << "the bar lies at the bottom of the scrolled area";

    // A real click on the down arrow scrolls by one line.
    {
        const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYVSCROLL);
        const POINT arrow = qvwin::screenPoint(form, client.right + cx / 2, client.bottom - cy / 2);
        clickAt(arrow.x, arrow.y);
        // The children move one after another: wait until all have.
        const auto scrolled = [&] {
            const POINT at = qvwin::scrollOffset(app);
            return at.y > 0 && rectInParent(bar).top == 313 - at.y;
        };
        EXPECT_TRUE(waitFor(scrolled)) << qvwin::scrollOffset(app).y << " " << str(rectInParent(bar));
        const POINT at = qvwin::scrollOffset(app);
        EXPECT_EQ(at.x, 0);
        EXPECT_EQ(str(rectInParent(bar)), "0," + std::to_string(313 - at.y) + " 633x17");
    }

    // To the bottom: the bar comes into view along the client's bottom edge.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(form, WM_VSCROLL, SB_BOTTOM, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
    const int bottom = 330 - client.bottom;
    EXPECT_TRUE(waitFor([&] { return qvwin::scrollOffset(app).y == bottom; })) << qvwin::scrollOffset(app).y;
    EXPECT_EQ(str(rectInParent(bar)), "0," + std::to_string(client.bottom - 17) + " 633x17");
    ASSERT_TRUE(SendMessageTimeoutW(form, WM_HSCROLL, SB_BOTTOM, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
    EXPECT_TRUE(waitFor([&] { return qvwin::scrollOffset(app).x == 633 - client.right; }));
    const POINT end = qvwin::scrollOffset(app);
    EXPECT_EQ(str(rectInParent(bar)), std::to_string(-end.x) + "," + std::to_string(client.bottom - 17) + " 633x17");

    // Large again: no bars, everything back in its place, the bar along the
    // bottom edge at full width.
    ASSERT_TRUE(resize(800, 500));
    EXPECT_TRUE(waitFor([&] { return !qvwin::hasStyle(form, WS_HSCROLL) && !qvwin::hasStyle(form, WS_VSCROLL); }));
    client = clientRect(form);
    EXPECT_EQ(qvwin::scrollOffset(app).x, 0);
    EXPECT_EQ(qvwin::scrollOffset(app).y, 0);
    EXPECT_EQ(str(rectInParent(bar)), "0," + std::to_string(client.bottom - 17) + " " +
                                          std::to_string(client.right) + "x17");
    const RECT designed = qvwin::designedWindowRect(form);
    EXPECT_EQ(client.right, 800 - ((designed.right - designed.left) - fixture::kMainWindowPlace.clientWidth));
}

// ---------------------------------------------------------------- show states

TEST(ShowState, StartedMaximizedTheWindowIsMaximized) {
    QuorvaneApp app(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(app.form()));
    EXPECT_TRUE(isVisible(app.form()));
}

TEST(ShowState, StartedMinimizedTheWindowWaitsHiddenUntilRestored) {
    QV_SKIP_UNLESS_DPI(96);
    Process quorvane(qve2e::quorvaneExe(), {}, SW_SHOWMINNOACTIVE);
    const HWND form = waitTopLevel(L"TForm1", quorvane.pid());
    ASSERT_NE(form, nullptr);
    const HWND owner = GetWindow(form, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(waitFor([&] { return IsIconic(owner) != FALSE; })) << "the owner is not minimized";
    // A round trip through the message loop: start-up is over.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
    EXPECT_FALSE(isVisible(form));
    EXPECT_NE(foregroundWindow(), form);

    ASSERT_TRUE(PostMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0));
    EXPECT_TRUE(waitFor([&] { return isVisible(form); })) << "the main window did not show";
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_FALSE(IsZoomed(form));
    EXPECT_FALSE(IsIconic(form));
    EXPECT_EQ(str(windowRect(form)), str(qvwin::designedWindowRect(form)));
}

}  // namespace

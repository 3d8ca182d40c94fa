// The system's colours, and high contrast, changed while the main window is
// open: what it paints itself (the headings, the hint bar) follows at once,
// and back again.
//
// Runs the test build: Wine keeps each process's system colours as it first
// read them, so colours set by this test's process never reach a running
// Quorvane (measured under Wine 8: its GetSysColor still answers the old
// colour after the WM_SYSCOLORCHANGE). A test hook has Quorvane set them in
// its own process, which then gets WM_SYSCOLORCHANGE like every other
// window. On Windows the test skips: it would change the user's colours.
// High contrast itself cannot be turned on under Wine: another hook has
// Quorvane take the state from the test. What the system answers is the
// unit tests' model (tests/unit/colors_test.cpp) and, on Windows, the test
// download's Colours.TheHeadingsArePaintedInTheColourHighContrastsStateAsks.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

constexpr int kIndices[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT, COLOR_BTNTEXT};
// The hint bar's bevel, in the system's shadow and highlight colours, left
// out of what is read of it (a pixel wide; two for any density).
constexpr int kBevel = 2;

// The system colours this test sets, as they were when it started, put back
// however it ends (the colours set are kept for every process started later).
class ColoursRestored {
public:
    ColoursRestored() {
        for (const int i : kIndices) saved_.push_back(GetSysColor(i));
    }
    ~ColoursRestored() { SetSysColors(static_cast<int>(saved_.size()), kIndices, saved_.data()); }
    ColoursRestored(const ColoursRestored&) = delete;
    ColoursRestored& operator=(const ColoursRestored&) = delete;
    COLORREF face() const { return saved_[0]; }
    COLORREF text() const { return saved_[1]; }

private:
    std::vector<COLORREF> saved_;
};

// Quorvane sets the colours of the scheme in its own process.
void setScheme(const QuorvaneApp& app, COLORREF face, COLORREF text) {
    static const UINT setColor = RegisterWindowMessageW(L"QuorvaneTestSetSysColor");
    const COLORREF values[] = {face, text, text};
    for (std::size_t i = 0; i < std::size(kIndices); ++i) {
        DWORD_PTR set = 0;
        ASSERT_TRUE(SendMessageTimeoutW(app.form(), setColor, static_cast<WPARAM>(kIndices[i]),
                                        static_cast<LPARAM>(values[i]), SMTO_ABORTIFHUNG,
                                        static_cast<UINT>(kDefaultTimeout.count()), &set));
        ASSERT_TRUE(set) << "SetSysColors refused colour " << kIndices[i];
    }
}

// Scrolls the hint bar into view and moves the mouse over a button shown
// with it, so that the bar shows that button's hint; returns the button.
std::string_view showHint(const QuorvaneApp& app) {
    scrollIntoView(app.control(fixture::kHintBar.control));
    RECT view = clientRect(app.form());
    MapWindowPoints(app.form(), nullptr, reinterpret_cast<POINT*>(&view), 2);
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        RECT r = windowRect(app.control(row.button)), in{};
        if (IntersectRect(&in, &r, &view) && EqualRect(&in, &r)) {
            qvwin::mouseBarrier(app, row.button);
            return row.button;
        }
    }
    return {};
}

TEST(Colours, ASchemePickedWhileTheWindowIsOpenIsPaintedAtOnceAndBackAgain) {
    if (!underWine()) GTEST_SKIP() << "it would change this user's colours: " << systemName();
    ASSERT_FALSE(qvwin::highContrastOn()) << "high contrast is on, which Wine cannot do";
    const ColoursRestored restored;
    const COLORREF oldFace = restored.face(), oldText = restored.text();
    // Colours other than the old ones, which no blend of the old ones at a
    // glyph's edge can take (Wine's own are a light grey and black).
    const COLORREF face = oldFace != RGB(0x30, 0x70, 0x40) ? RGB(0x30, 0x70, 0x40) : RGB(0x70, 0x30, 0x40);
    const COLORREF text = oldText != RGB(0xF0, 0xD0, 0x20) ? RGB(0xF0, 0xD0, 0x20) : RGB(0xD0, 0xF0, 0x20);
    const COLORREF navy = fixture::kHeadingNavy;

    QuorvaneApp app;
    app.dismissAbout();
    const HWND bar = app.control(fixture::kHintBar.control);
    const std::string_view button = showHint(app);
    ASSERT_FALSE(button.empty()) << "no button in view with the hint bar";
    ASSERT_TRUE(qvwin::waitPainted(bar, oldText, oldFace, {}, kBevel));

    // The hint bar's text in the new window-text colour, the headings still
    // navy (high contrast is off), all on the new button face, nothing of
    // the old colours left.
    ASSERT_NO_FATAL_FAILURE(setScheme(app, face, text));
    EXPECT_TRUE(qvwin::waitPainted(bar, text, face, {oldFace, oldText}, kBevel)) << "the hint bar";
    EXPECT_EQ(qvwin::hintBarText(app), qvwin::buttonHint(button));
    for (const fixture::Text& h : fixture::kHeadings) {
        EXPECT_TRUE(qvwin::waitPainted(app.control(h.control), navy, face, {oldFace, text})) << h.control;
    }

    // And back.
    ASSERT_NO_FATAL_FAILURE(setScheme(app, oldFace, oldText));
    scrollIntoView(bar);
    EXPECT_TRUE(qvwin::waitPainted(bar, oldText, oldFace, {face, text}, kBevel)) << "the hint bar, back";
    for (const fixture::Text& h : fixture::kHeadings) {
        EXPECT_TRUE(qvwin::waitPainted(app.control(h.control), navy, oldFace, {face})) << h.control << ", back";
    }
}

// Has Quorvane take high contrast as on or off (the test build's hook: 1
// off, 2 on), then tells it, as Windows does, that the setting changed.
void turnHighContrast(const QuorvaneApp& app, bool on) {
    static const UINT highContrast = RegisterWindowMessageW(L"QuorvaneTestHighContrast");
    DWORD_PTR ignored = 0;
    const UINT timeout = static_cast<UINT>(kDefaultTimeout.count());
    ASSERT_TRUE(SendMessageTimeoutW(app.form(), highContrast, on ? 2 : 1, 0, SMTO_ABORTIFHUNG, timeout, &ignored));
    ASSERT_TRUE(SendMessageTimeoutW(app.form(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, SMTO_ABORTIFHUNG, timeout,
                                    &ignored));
}

// High contrast turned on and off while the window is open, with a theme of
// the colours already in use: no colour changes, so no WM_SYSCOLORCHANGE
// comes and the system repaints nothing; the window repaints itself on
// WM_SETTINGCHANGE, the headings in the window-text colour and navy again.
// Wine cannot turn high contrast on, so the test build takes the state from
// the test; the system's answer to it is the unit model's part.
TEST(Colours, HighContrastTurnedOnAndOffWhileTheWindowIsOpenRepaintsTheHeadings) {
    QuorvaneApp app;
    app.dismissAbout();
    const COLORREF navy = fixture::kHeadingNavy, text = GetSysColor(COLOR_WINDOWTEXT), face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(navy, text);
    ASSERT_FALSE(qvwin::highContrastOn()) << "high contrast is on here already";
    for (const fixture::Text& h : fixture::kHeadings) {
        ASSERT_TRUE(qvwin::waitPainted(app.control(h.control), navy, face)) << h.control;
    }
    ASSERT_NO_FATAL_FAILURE(turnHighContrast(app, true));
    for (const fixture::Text& h : fixture::kHeadings) {
        EXPECT_TRUE(qvwin::waitPainted(app.control(h.control), text, face)) << h.control << ", on";
    }
    ASSERT_NO_FATAL_FAILURE(turnHighContrast(app, false));
    for (const fixture::Text& h : fixture::kHeadings) {
        EXPECT_TRUE(qvwin::waitPainted(app.control(h.control), navy, face)) << h.control << ", off";
    }
}

}  // namespace

// The default error box for errors raised inside a handler: an error of the
// program's own type, and running out of memory. Either way the box shows the
// message with the error icon, and the program goes on and takes input once
// it is closed, by the mouse or by the keyboard. The errors are raised
// through messages only the test build (Quorvane-testhooks.exe) answers, so
// this suite runs that build: the program's own code and runtime hooks, with
// those messages added.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

struct Case {
    const char* name;
    const wchar_t* message;  // the test hook to post
    const wchar_t* text;     // what the box says
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ErrorBox : public testing::TestWithParam<Case> {};

TEST_P(ErrorBox, ShowsTheMessageAndTheProgramGoesOn) {
    QuorvaneApp app;
    app.dismissAbout();
    const UINT msg = RegisterWindowMessageW(GetParam().message);
    ASSERT_NE(msg, 0u);
    ASSERT_TRUE(PostMessageW(app.form(), msg, 0, 0));

    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = qvwin::visibleTopLevel(app.process().pid(), L"#32770")) != nullptr; }))
        << "no error box";
    std::wstring text;
    HWND icon = nullptr;
    std::vector<HWND> buttons;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!isVisible(c)) continue;
        const std::wstring cls = className(c);
        if (_wcsicmp(cls.c_str(), L"Button") == 0) buttons.push_back(c);
        else if ((GetWindowLongPtrW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = c;
        else if (!windowText(c).empty()) text = windowText(c);
    }
    EXPECT_EQ(windowText(box), L"Quorvane");
    EXPECT_EQ(text, GetParam().text);
    EXPECT_NE(icon, nullptr) << "no icon";
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0) << "no icon";
    EXPECT_FALSE(isEnabled(app.form())) << "the box is modal";
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(windowText(buttons[0]), L"OK");

    clickCenter(buttons[0]);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(box) || !isVisible(box); }));
    EXPECT_TRUE(waitFor([&] { return isEnabled(app.form()); }));
    qvwin::mouseBarrier(app, "register");  // it still handles input
    EXPECT_TRUE(app.process().running());
    ASSERT_TRUE(PostMessageW(app.form(), WM_CLOSE, 0, 0));
    EXPECT_EQ(app.waitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorBox,
    testing::Values(Case{"OwnError", L"QuorvaneTestRaiseError", L"Test error raised on request."},
                    Case{"OutOfMemory", L"QuorvaneTestRunOutOfMemory", L"std::bad_alloc."}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- then closed

// The error box of the process: its caption, text, icon and buttons.
struct BoxSeen {
    HWND hwnd = nullptr;
    std::wstring caption, text;
    std::vector<std::wstring> buttons;
    HWND icon = nullptr;
};

BoxSeen readErrorBox(HWND box) {
    BoxSeen b;
    b.hwnd = box;
    b.caption = windowText(box);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!isVisible(c)) continue;
        const std::wstring cls = className(c);
        if (_wcsicmp(cls.c_str(), L"Button") == 0) {
            b.buttons.push_back(windowText(c));
        } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
            if ((GetWindowLongPtrW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) b.icon = c;
            else if (!windowText(c).empty()) b.text = windowText(c);
        }
    }
    return b;
}

// Counts the clearly red pixels of a window as it is on the screen: the
// error icon is a red disc; the information, question and warning icons are
// blue or yellow.
int redPixels(HWND w) {
    int red = 0;
    for (const auto& [colour, n] : qvwin::screenColoursIn(windowRect(w)))
        if (GetRValue(colour) > 160 && GetGValue(colour) < 90 && GetBValue(colour) < 90) red += n;
    return red;
}

void raiseTestError(HWND form) {
    const UINT msg = RegisterWindowMessageW(L"QuorvaneTestRaiseError");
    ASSERT_NE(msg, 0u);
    ASSERT_TRUE(PostMessageW(form, msg, 0, 0));
}

enum class CloseBy { AltF4, WmClose };

class ErrorBoxThenClose : public testing::TestWithParam<CloseBy> {};

TEST_P(ErrorBoxThenClose, TheErrorIsShownAndTheProgramGoesOn) {
    QuorvaneApp app;
    app.dismissAbout();
    raiseTestError(app.form());
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = qvwin::visibleTopLevel(app.process().pid(), L"#32770")) != nullptr; }))
        << "no error box";
    const BoxSeen b = readErrorBox(box);
    EXPECT_EQ(b.caption, L"Quorvane");
    EXPECT_EQ(b.text, L"Test error raised on request.");
    EXPECT_EQ(b.buttons, std::vector<std::wstring>{L"OK"});
    ASSERT_NE(b.icon, nullptr) << "no icon";
    EXPECT_TRUE(waitFor([&] { return redPixels(b.icon) > 100; }, Ms(5000)))
        << "not the error icon: " << redPixels(b.icon) << " red pixels";
    EXPECT_FALSE(isEnabled(app.form())) << "the box is modal";

    std::vector<HWND> okButtons;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (isVisible(c) && windowText(c) == L"OK") okButtons.push_back(c);
    ASSERT_EQ(okButtons.size(), 1u);
    clickCenter(okButtons[0]);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(box) || !isVisible(box); }));

    // Still running and taking input.
    EXPECT_TRUE(waitFor([&] { return isEnabled(app.form()); }));
    qvwin::mouseBarrier(app, "register");
    EXPECT_TRUE(app.process().running());
    ASSERT_TRUE(activate(app.form()));
    EXPECT_TRUE(qvwin::focusByClick(app, "set_language.language"));

    if (GetParam() == CloseBy::AltF4) {
        pressKey(VK_F4, kAlt);
    } else {
        ASSERT_TRUE(PostMessageW(app.form(), WM_CLOSE, 0, 0));
    }
    EXPECT_EQ(app.waitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorBoxThenClose, testing::Values(CloseBy::AltF4, CloseBy::WmClose),
                         [](const testing::TestParamInfo<CloseBy>& p) { return p.param == CloseBy::AltF4 ? "AltF4" : "WmClose"; });

}  // namespace

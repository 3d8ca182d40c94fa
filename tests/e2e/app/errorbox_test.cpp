// The default error box for errors raised inside a handler, with the
// release's runtime: an error of the program's own type, and running out of
// memory. Either way the box shows the message with the error icon, and the
// program goes on and takes input once it is closed.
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

}  // namespace

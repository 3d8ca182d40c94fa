// The About box: the one shown at start, the ones the icon opens, and how
// each of them closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

// A control of an About box by its name.
HWND aboutControl(HWND box, std::string_view name) {
    const int id = ui::controlId(app::kAboutBox, name);
    if (id < 0) throw std::runtime_error("no About box control named " + std::string(name));
    return GetDlgItem(box, id);
}

HWND okButton(HWND box) { return aboutControl(box, fixture::kAboutButtonPlace.control); }

std::vector<HWND> aboutBoxes(QuorvaneApp& app) {
    std::vector<HWND> boxes;
    for (HWND w : topLevelWindows(app.process().pid()))
        if (className(w) == L"TAboutBox" && isVisible(w)) boxes.push_back(w);
    return boxes;
}

TEST(AboutBox, AtStartOneBoxCentredBehindTheMainWindow) {
    QV_SKIP_UNLESS_DPI(96);
    QuorvaneApp app;
    const std::vector<HWND> boxes = aboutBoxes(app);
    ASSERT_EQ(boxes.size(), 1u);
    const HWND box = boxes[0];
    EXPECT_EQ(windowText(box), qvwin::expected(fixture::kAboutCaption));
    EXPECT_EQ(GetWindow(box, GW_OWNER), app.owner());

    const RECT client = clientRect(box);
    EXPECT_EQ(client.right, fixture::kAboutWidth);
    EXPECT_EQ(client.bottom, fixture::kAboutHeight);
    const RECT r = windowRect(box);
    EXPECT_LE(std::abs((r.left + r.right) - GetSystemMetrics(SM_CXSCREEN)), 4) << "not centred across";
    EXPECT_LE(std::abs((r.top + r.bottom) - GetSystemMetrics(SM_CYSCREEN)), 4) << "not centred down";
    EXPECT_EQ(windowText(okButton(box)), qvwin::expected(fixture::kAboutButton));
    for (const fixture::AboutText& t : fixture::kAboutTexts) {
        const std::wstring text = windowText(aboutControl(box, t.control)), want = qvwin::expected(t.text);
        if (t.whole) {
            EXPECT_EQ(text, want) << t.control;
        } else {
            EXPECT_TRUE(text.starts_with(want) && text.size() > want.size()) << t.control << ": " << narrow(text);
        }
    }

    // Z-order, topmost first: the main window lies above the box.
    const std::vector<HWND> order = topLevelWindows(app.process().pid());
    const auto form = std::find(order.begin(), order.end(), app.form());
    const auto about = std::find(order.begin(), order.end(), box);
    ASSERT_NE(form, order.end());
    ASSERT_NE(about, order.end());
    EXPECT_LT(form - order.begin(), about - order.begin());
    EXPECT_EQ(foregroundWindow(), app.form());
}

TEST(AboutBox, EnterClosesItAndEscapeDoesNot) {
    QuorvaneApp app;
    const HWND box = app.aboutBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(activate(box));

    pressKey(VK_ESCAPE);
    qvwin::mouseBarrier(app, "register");  // the Escape has been handled
    EXPECT_TRUE(IsWindow(box) && isVisible(box)) << "Escape closed the box";
    EXPECT_EQ(app.aboutBoxCount(), 1);

    ASSERT_TRUE(activate(box));
    pressKey(VK_RETURN);
    EXPECT_TRUE(waitFor([&] { return app.aboutBoxCount() == 0; })) << "Enter did not close the box";
    EXPECT_TRUE(app.process().running());
    EXPECT_TRUE(isVisible(app.form()));
}

// Each click on the icon opens a box of its own, and each closes on its own.
TEST(AboutBox, TheIconOpensANewBoxPerClick) {
    QuorvaneApp app;
    app.dismissAbout();
    std::vector<HWND> opened;
    for (int i = 0; i < 2; ++i) {
        app.click("about_icon");
        ASSERT_TRUE(waitFor([&] { return app.aboutBoxCount() == i + 1; })) << "click " << i + 1;
        for (HWND b : aboutBoxes(app))
            if (std::find(opened.begin(), opened.end(), b) == opened.end()) opened.push_back(b);
        ASSERT_EQ(opened.size(), size_t(i + 1));
        if (i > 0) break;
        // The first box out of the way as a user would drag it, to the
        // bottom left corner of the screen, so that neither the main window
        // nor the second box (which opens on top of everything, where the
        // program places it) covers its OK button. On a denser screen the box
        // is larger, and its top may reach behind the main window.
        const RECT r = windowRect(opened.back());
        const int y = GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top);
        ASSERT_GE(y + (windowRect(okButton(opened.back())).top - r.top), windowRect(app.form()).bottom)
            << "the screen has no room for the OK button below the main window";
        SetWindowPos(opened.back(), nullptr, 0, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(waitFor([&] { return windowRect(opened.back()).left == 0; }));
    }
    ASSERT_NE(opened[0], opened[1]);

    clickCenter(okButton(opened[1]));
    EXPECT_TRUE(waitFor([&] { return !isVisible(opened[1]); }));
    EXPECT_EQ(aboutBoxes(app), std::vector<HWND>{opened[0]});
    clickCenter(okButton(opened[0]));
    EXPECT_TRUE(waitFor([&] { return app.aboutBoxCount() == 0; }));
    EXPECT_TRUE(app.process().running());
    EXPECT_TRUE(isVisible(app.form()));
}

// The box is no dialog the program waits on: a command goes through while it
// is open, and the program ends as after any command.
TEST(AboutBox, ACommandWhileTheBoxIsOpenEndsTheProgram) {
    StandInClient mirc;
    QuorvaneApp app;
    ASSERT_EQ(app.aboutBoxCount(), 1);
    app.fill("identify.password", L"secret");
    EXPECT_EQ(app.aboutBoxCount(), 1);
    app.click("identify");
    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{L"/nickserv id secret", "none"}));
    EXPECT_EQ(app.waitExit(), 0u);
}

}  // namespace

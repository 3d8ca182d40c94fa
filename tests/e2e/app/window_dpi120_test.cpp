// The main window and the About box on a 120-dpi screen (LogPixels 120):
// the main window keeps its size and place, the layout grows with the text
// height of the window font, and scroll bars reach what no longer fits.
//
// Runs only after the screen density has been switched (ctest label dpi120).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/scaling.h"
#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

std::string str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}
RECT toRect(const ui::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

using qvwin::screenDpi;

using qvwin::windowFontTextHeight;

class Dpi120 : public testing::Test {
protected:
    void SetUp() override {
        // Under the test command it runs after qv_wine_dpi 120; on another
        // screen (the test download) it says why it does not.
        QV_SKIP_UNLESS_DPI(120);
        th_ = windowFontTextHeight();
        ASSERT_GT(th_, 13) << "the window font did not grow with the density";
    }
    ui::Rect scaled(int left, int top, int width, int height) const {
        return ui::scaleEdges(ui::Rect{left, top, left + width, top + height}, th_, 13);
    }
    int th_ = 0;
};

TEST_F(Dpi120, TheWindowKeepsItsSizeAndPlaceAndScrolls) {
    QuorvaneApp app;
    // The client area keeps its size (the frame around it is the system's
    // at this density); the scaled content needs more, so it scrolls.
    EXPECT_EQ(str(windowRect(app.form())), str(qvwin::designedWindowRect(app.form())));
    EXPECT_TRUE(qvwin::hasStyle(app.form(), WS_HSCROLL)) << "no horizontal scroll bar";
    EXPECT_TRUE(qvwin::hasStyle(app.form(), WS_VSCROLL)) << "no vertical scroll bar";

    // register's height is the design height scaled by the same ratio.
    EXPECT_EQ(rectInParent(app.control("register")).bottom - rectInParent(app.control("register")).top,
              ui::mulDiv(25, th_, 13));

    // Scrolled to the end, the far corner of the scaled area is in view.
    const RECT client = clientRect(app.form());
    const ui::Rect range = scaled(0, 0, fixture::kHintBar.scrollWidth, fixture::kHintBar.scrollHeight);
    ASSERT_GT(range.right, client.right);
    ASSERT_GT(range.bottom, client.bottom);
    qvwin::send(app.form(), WM_VSCROLL, SB_BOTTOM, 0);
    qvwin::send(app.form(), WM_HSCROLL, SB_BOTTOM, 0);
    const HWND bar = app.control("hint_bar");
    EXPECT_TRUE(waitFor([&] { return rectInParent(bar).bottom == client.bottom; })) << str(rectInParent(bar));
    EXPECT_EQ(rectInParent(bar).right, client.right);
}

TEST_F(Dpi120, ControlsAreScaledByTheTextHeight) {
    QuorvaneApp app;
    for (const fixture::Place& p : fixture::kPlaces) {
        SCOPED_TRACE(std::string(p.control));
        const RECT r = rectInParent(app.control(p.control));
        RECT want = toRect(scaled(p.left, p.top, p.width, p.height));
        switch (qvwin::desc(p.control).kind) {
            case ui::Kind::Label:  // sizes itself to its (larger) text
                want.right = want.left + (r.right - r.left);
                want.bottom = want.top + (r.bottom - r.top);
                break;
            case ui::Kind::ComboBox:  // closed height: ClosedComboBoxesScale
                want.bottom = want.top + (r.bottom - r.top);
                break;
            default:
                break;
        }
        EXPECT_EQ(str(r), str(want));
    }
    // The hint bar: along the bottom of the scaled area, as wide as it.
    const fixture::HintBar& bar = fixture::kHintBar;
    const ui::Rect range = scaled(0, 0, bar.scrollWidth, bar.scrollHeight);
    const int h = ui::mulDiv(bar.height, th_, 13);
    EXPECT_EQ(str(rectInParent(app.control(bar.control))), str(RECT{0, range.bottom - h, range.right, range.bottom}));
}

TEST_F(Dpi120, ClosedComboBoxesScale) {
    QuorvaneApp app;
    for (const char* name : {"memo_set.option", "memo_set.value"}) {
        SCOPED_TRACE(name);
        const ui::ControlDesc& d = qvwin::desc(name);
        const RECT r = rectInParent(app.control(name));
        const int want = scaled(d.left, d.top, d.width, d.height).height();
        // A closed drop-down list is never lower than its font allows: at
        // 120 dpi Wine keeps it 2 pixels above the scaled height.
        EXPECT_GE(r.bottom - r.top, want);
        EXPECT_LE(r.bottom - r.top, want + 2);
    }
}

TEST_F(Dpi120, TheAboutBoxScalesAndStaysCentred) {
    QuorvaneApp app;
    const HWND box = app.aboutBox();
    ASSERT_NE(box, nullptr);
    const ui::Rect client = scaled(0, 0, fixture::kAboutWidth, fixture::kAboutHeight);
    EXPECT_EQ(str(clientRect(box)), str(toRect(client)));
    const RECT r = windowRect(box);
    EXPECT_LE(std::abs((r.left + r.right) - GetSystemMetrics(SM_CXSCREEN)), 4);
    EXPECT_LE(std::abs((r.top + r.bottom) - GetSystemMetrics(SM_CYSCREEN)), 4);
    const RECT ok = rectInParent(GetDlgItem(box, ui::kFirstControlId));
    const fixture::Place& p = fixture::kAboutButtonPlace;
    EXPECT_EQ(str(ok), str(toRect(scaled(p.left, p.top, p.width, p.height))));
}

}  // namespace

// Scaling and scrolling arithmetic, and the error text's full stop.
#include <gtest/gtest.h>

#include "ui/scaling.h"

namespace {

using ui::Rect;

TEST(Scaling, WindowFontFollowsTheScreenDensity) {
    EXPECT_EQ(ui::fontHeightForDpi(-11, 96), -11);
    EXPECT_EQ(ui::fontHeightForDpi(-11, 120), -14);
    EXPECT_EQ(ui::fontHeightForDpi(-11, 144), -17);  // -16.5 rounds away from zero, as MulDiv
}

TEST(Scaling, EdgesFollowTheTextHeight) {
    struct Case {
        Rect design;
        int textHeight;
        Rect scaled;
    };
    const Case cases[] = {
        {{0, 32, 73, 57}, 13, {0, 32, 73, 57}},        // design height: unchanged
        {{0, 32, 73, 57}, 16, {0, 39, 90, 70}},        // 120 dpi: 16/13
        {{80, 32, 153, 53}, 16, {98, 39, 188, 65}},
        {{576, 176, 633, 197}, 19, {842, 257, 925, 288}},  // 144 dpi
        {{0, 0, 633, 330}, 15, {0, 0, 730, 381}},      // a replacement font of another height
    };
    for (const Case& c : cases) EXPECT_EQ(ui::scaleEdges(c.design, c.textHeight, 13), c.scaled);
}

TEST(Scrolling, BarsAppearOnlyWhenTheClientIsSmallerThanTheRange) {
    struct Case {
        int w, h;
        bool horizontal, vertical;
    };
    // Range 633 x 330, bars 17 thick.
    const Case cases[] = {
        {639, 335, false, false},  // as designed
        {633, 330, false, false},  // exactly the range
        {632, 348, true, false},
        {651, 329, false, true},
        // A bar in one direction takes room from the other.
        {632, 335, true, true},
        {639, 329, true, true},
        {500, 200, true, true},
        {645, 340, false, false},
        // A horizontal bar takes 17 of the height: 340 - 17 < 330 brings the
        // vertical one too.
        {600, 340, true, true},
    };
    for (const Case& c : cases) {
        const ui::ScrollBars bars = ui::scrollBarsFor(c.w, c.h, 633, 330, 17, 17);
        EXPECT_EQ(bars.horizontal, c.horizontal) << c.w << "x" << c.h;
        EXPECT_EQ(bars.vertical, c.vertical) << c.w << "x" << c.h;
    }
}

TEST(Scrolling, HintBarSitsAtTheBottomOfTheScrolledArea) {
    // Client larger than the range: along the window's bottom, full width.
    EXPECT_EQ(ui::bottomAligned(800, 400, 633, 330, 17, 0, 0), (Rect{0, 383, 800, 400}));
    // Client lower than the range: at the range's bottom, moving with the scroll.
    EXPECT_EQ(ui::bottomAligned(500, 200, 633, 330, 17, 0, 0), (Rect{0, 313, 633, 330}));
    EXPECT_EQ(ui::bottomAligned(500, 200, 633, 330, 17, 133, 130), (Rect{-133, 183, 500, 200}));
    EXPECT_EQ(ui::maxScroll(330, 200), 130);
    EXPECT_EQ(ui::maxScroll(330, 400), 0);
}

TEST(ErrorText, AFullStopIsAddedWhenTheLastCharacterSortsAfterIt) {
    struct Case {
        std::u16string in, out;
    };
    const Case cases[] = {
        {u"Disk full", u"Disk full."},
        {u"Done.", u"Done."},
        {u"Why?", u"Why?."},  // '?' sorts after '.'
        {u"Stop!", u"Stop!"},  // '!' sorts before '.'
        {u"a -", u"a -"},
        {u"", u""},
        {u"Σφάλμα", u"Σφάλμα."},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::withFullStop(c.in), c.out);
}

}  // namespace

// Scaling and scrolling arithmetic; see scaling.h.
#include "ui/scaling.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ui {

// Works on 64-bit magnitudes and restores the sign last, so adding half the divisor rounds away
// from zero both ways: -5 * 1 / 2 gives (5 + 1) / 2 = 3, then -3.
int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t div = c;
    const bool negative = (product < 0) != (div < 0);
    const std::int64_t absProduct = product < 0 ? -product : product;
    const std::int64_t absDiv = div < 0 ? -div : div;
    const std::int64_t q = (absProduct + absDiv / 2) / absDiv;
    return static_cast<int>(negative ? -q : q);
}

int fontHeightForDpi(int designHeight, int dpi) { return mulDiv(designHeight, dpi, 96); }

// Equal widths may come out a pixel apart: from 13 to 16, edges 10, 15, 20 become 12, 18, 25.
Rect scaleEdges(const Rect& r, int textHeight, int designTextHeight) {
    if (textHeight == designTextHeight || designTextHeight == 0) return r;
    return Rect{mulDiv(r.left, textHeight, designTextHeight), mulDiv(r.top, textHeight, designTextHeight),
                mulDiv(r.right, textHeight, designTextHeight), mulDiv(r.bottom, textHeight, designTextHeight)};
}

ScrollBars scrollBarsFor(int clientWidth, int clientHeight, int rangeWidth, int rangeHeight,
                         int vScrollWidth, int hScrollHeight) {
    ScrollBars bars;
    // A bar in one direction takes room from the other: settle both.
    for (int pass = 0; pass < 2; ++pass) {
        // Both extents are taken before either flag changes. With client 100x100, range 90x120 and
        // bars of 17, pass one sets only vertical; pass two sees 83 < 90 and adds horizontal.
        const int w = clientWidth - (bars.vertical ? vScrollWidth : 0);
        const int h = clientHeight - (bars.horizontal ? hScrollHeight : 0);
        bars.horizontal = w < rangeWidth;
        bars.vertical = h < rangeHeight;
    }
    bars.clientWidth = clientWidth - (bars.vertical ? vScrollWidth : 0);
    bars.clientHeight = clientHeight - (bars.horizontal ? hScrollHeight : 0);
    return bars;
}

int maxScroll(int range, int client) { return std::max(0, range - client); }

Rect bottomAligned(int clientWidth, int clientHeight, int rangeWidth, int rangeHeight, int height,
                   int scrollX, int scrollY) {
    const int areaWidth = std::max(clientWidth, rangeWidth);
    const int areaHeight = std::max(clientHeight, rangeHeight);
    // With client height 100, range 300, height 20 and scrollY 200, top is 80 and bottom 100.
    return Rect{-scrollX, areaHeight - height - scrollY, areaWidth - scrollX, areaHeight - scrollY};
}

std::u16string withFullStop(std::u16string message) {
    // Compares code units: letters, digits and "?" gain a stop, "!" and ")" do not. The empty test
    // must precede back().
    if (!message.empty() && message.back() > u'.') message.push_back(u'.');
    return message;
}

}  // namespace ui

// Scaling and scrolling arithmetic of the form layer, kept free of Windows so
// it is tested natively.
#pragma once

#include <string>

namespace ui {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// a * b / c rounded half away from zero, as Windows' MulDiv; -1 when c is 0.
int mulDiv(int a, int b, int c);

// The window font's height on a screen of `dpi` pixels per inch, for a font
// designed at 96.
int fontHeightForDpi(int designHeight, int dpi);

// A control's edges scaled by textHeight / designTextHeight. Edges, not
// sizes, are scaled, so neighbours that touch keep touching.
Rect scaleEdges(const Rect& r, int textHeight, int designTextHeight);

// Which scroll bars a window needs so that an area of rangeW x rangeH can be
// reached, given its client size without bars and the bars' thickness.
struct ScrollBars {
    bool horizontal = false, vertical = false;
    int clientWidth = 0, clientHeight = 0;  // what is left with the bars shown
};
ScrollBars scrollBarsFor(int clientWidth, int clientHeight, int rangeWidth, int rangeHeight,
                         int vScrollWidth, int hScrollHeight);

// Largest scroll position for a range shown in a client extent.
int maxScroll(int range, int client);

// The place of a control aligned to the bottom of the scrolled area: as wide
// as the area, its bottom at the area's bottom, shifted by the scroll
// position. The area is the client area or the scroll range, whichever is
// larger in each direction.
Rect bottomAligned(int clientWidth, int clientHeight, int rangeWidth, int rangeHeight, int height,
                   int scrollX, int scrollY);

// An error message as the error box shows it: a full stop is added when the
// last character sorts after ".".
std::u16string withFullStop(std::u16string message);

}  // namespace ui

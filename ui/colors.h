// The colours a form paints its own texts and backgrounds in, and the one
// rule that picks them.
//
// A form paints its labels and its panels' texts in the colour their
// description gives: a system colour (the window-text colour) or a fixed one
// of its own (the headings' navy), always on the system's button face. While
// high contrast is on (SPI_GETHIGHCONTRAST answers HCF_HIGHCONTRASTON),
// Microsoft asks a program to paint in the system's colours only, since the
// user picked them to be readable: a fixed colour then becomes the
// window-text colour. That is the colour the system itself gives a label's
// text on the button face (DefWindowProc's answer to WM_CTLCOLORSTATIC), and
// the colour of every other label of the window, so a theme made readable
// for standard labels is readable here too. Navy on a black high-contrast
// face would not be.
//
// No <windows.h>: the rule is tested natively against a model of the
// system's answers (tests/unit/colors_test.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "ui/desc.h"

namespace ui {

// System colour indices (GetSysColor).
inline constexpr std::uint32_t kColorWindowText = 8;   // COLOR_WINDOWTEXT
inline constexpr std::uint32_t kColorButtonFace = 15;  // COLOR_BTNFACE
// COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30).
inline constexpr std::uint32_t kSystemColorCount = 31;

// What the system says about colours, read at one time: whether high
// contrast is on, and every system colour (COLORREF values).
struct SystemColors {
    bool highContrast = false;
    std::array<std::uint32_t, kSystemColorCount> colors{};

    constexpr std::uint32_t at(std::uint32_t index) const {
        // An index past the table names no colour: the text colour stands in.
        return colors[index < kSystemColorCount ? index : kColorWindowText];
    }
};

// The COLORREF a text whose description gives `designed` is painted in.
constexpr std::uint32_t textColor(std::uint32_t designed, const SystemColors& system) {
    if (designed & kSystemColor) return system.at(designed & 0xFFu);
    return system.highContrast ? system.at(kColorWindowText) : designed;
}

// Messages that say the colours changed, and so that the form reads them
// again and repaints. Values of <windows.h>, checked against it where the
// form uses them.
inline constexpr unsigned kMsgSysColorChange = 0x0015;  // WM_SYSCOLORCHANGE
inline constexpr unsigned kMsgSettingChange = 0x001A;   // WM_SETTINGCHANGE
inline constexpr unsigned kSetHighContrast = 0x0043;    // SPI_SETHIGHCONTRAST

// True for WM_SYSCOLORCHANGE, and for WM_SETTINGCHANGE when high contrast
// was turned on or off (its wParam names what changed): a theme whose
// colours are those already in use changes the state and no colour, and
// then no WM_SYSCOLORCHANGE need come.
constexpr bool colorsChangeWith(unsigned msg, std::uintptr_t wp) {
    return msg == kMsgSysColorChange || (msg == kMsgSettingChange && wp == kSetHighContrast);
}

// The COLORREF behind a form's labels and panels: the button face, always.
constexpr std::uint32_t backgroundColor(const SystemColors& system) { return system.at(kColorButtonFace); }

}  // namespace ui

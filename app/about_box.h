// The About box: its whole description in one table.
#pragma once

#include "quorvane_version.h"  // generated from the project version
#include "ui/desc.h"

namespace app {

using ui::ControlDesc;
using ui::Kind;

inline constexpr ui::FontDesc kCreditsFont{u"Lucida Handwriting", -11, false, ui::kAnsiCharset, ui::kWindowTextColor};

// The labels lie on the frame (8, 8); their places here are in the box's
// client area. The panel comes after them so it lies beneath them.
// clang-format off
inline constexpr ControlDesc kAboutControls[] = {
    // name          kind          left  top  width height text                                        font          flags
    {"ok",           Kind::Button,  119, 196,  75, 25, u"OK",                                        nullptr,      ui::kDefault},
    {"program_icon", Kind::Image,    16,  16,  65, 57, u"",                                          nullptr,      0},
    {"product_name", Kind::Label,    96,  24, 219, 15, u"Product Name :Quorvane.exe ",               &kCreditsFont, 0},
    {"version",      Kind::Label,    96,  48,  75, 15, u"Version: " QV_VERSION_TEXT " ",             &kCreditsFont, 0},
    {"copyright",    Kind::Label,    16,  88, 289, 15, u"Programming : Telmiro   -  Quorvane contributors", &kCreditsFont, 0},
    {"comments",     Kind::Label,    16, 112,   3, 13, u"",                                          nullptr,      ui::kWordWrap},
    {"mail",         Kind::Label,   104, 104, 176, 15, u"mail : contributors@quorvane.invalid",     &kCreditsFont, 0},
    {"thanks",       Kind::Label,    16, 136, 269, 15, u"Special thanks  to the Quorvane testers",  &kCreditsFont, 0},
    {"feedback",     Kind::Label,    88, 152, 157, 15, u"feedback@quorvane.invalid",                &kCreditsFont, 0},
    {"frame",        Kind::Panel,     8,   8, 313, 177, u"",                                         nullptr,      ui::kRaisedInner | ui::kLoweredOuter},
};
// clang-format on

inline constexpr ui::FormDesc kAboutBox{
    "TAboutBox",  // the window class other programs and the tests find us by
    u"About",
    ui::BorderStyle::Dialog,
    ui::Position::ScreenCenter,
    0, 0, 330, 238,
    ui::FontDesc{u"MS Sans Serif", -11, false, ui::kDefaultCharset, ui::kWindowTextColor},
    13,
    0, 0,
    kAboutControls,
    true,
};

}  // namespace app

// The main window: its whole description in one table.
//
// The first part of the table is the keyboard order (Tab walks the controls
// in table order), then the controls that take no focus, then the hidden
// ones: the locate button, the handle field and the command prefixes.
#pragma once

#include <array>

#include "ui/desc.h"

namespace panel {

using ui::ControlDesc;
using ui::Kind;

// The control table below holds the addresses of these fonts, not copies. They are inline
// constexpr at namespace scope, so each has static storage and one address in the whole program:
// the pointers are constant expressions and stay valid as long as the table does. The table is
// inline too and must be the same in every source file that includes it, which a font with a
// separate copy per file would break. This one serves the NickServ heading, Label1.
inline constexpr ui::FontDesc kHeadingFont{u"Comic Sans MS", -13, true, ui::kAnsiCharset, ui::kNavy};
// Repeats kHeadingFont value for value except the charset, and serves the MemoServ heading,
// Label2. The two headings are meant to be read as a pair, yet nothing ties the constants
// together: a new face, size or colour given to one has to be given to the other as well, or the
// headings stop matching. Label2's own text is plain Latin, so its letters do not depend on the
// Greek charset.
inline constexpr ui::FontDesc kHeadingGreekFont{u"Comic Sans MS", -13, true, ui::kGreekCharset, ui::kNavy};
// Used by one row, Label3, the caption above the image; the hint bar at the bottom has a font of
// its own. Only four rows of the table point at a font, one for each constant here. The others
// pass nullptr, so a change to these constants does not reach the buttons, edits or combo boxes.
inline constexpr ui::FontDesc kInfoFont{u"Lucida Handwriting", -12, true, ui::kAnsiCharset, ui::kNavy};
// For Panel_Info, the hint bar. Face, size and colour equal those of the form's own font in
// kForm1, and only the charset differs: the hints and messages are Greek, and a charset without
// Greek letters could show them as other characters. If the form's font is changed, this one does
// not follow and has to be changed with it. The panel's first text is a single space, the same
// text that blanks the bar.
inline constexpr ui::FontDesc kHintFont{u"MS Sans Serif", -11, false, ui::kGreekCharset, ui::kWindowTextColor};

// Marks the six edits that take a password. It has no part in how a command is composed:
// composeCommand reads a marked field like any other argument. Where the password is the second
// argument (Edit28, Edit31, Edit34), the field starts with one space, which is the only separator
// from the name before it. With "nick" in Edit27 and " pw" in Edit28, Button10 gives "/nickserv
// Ghost nick pw"; without that space the line would end in "nickpw". Edit45 starts with a space
// for the same reason.
inline constexpr unsigned kPwd = ui::kPassword;
// Hidden rows are still live data: each of the 22 command rows names one of them as its prefix
// field, and its text is typed as it stands. A trailing space separates the prefix from the
// argument, so "/nickserv id " and "abc" give "/nickserv id abc". Each character must lie in 0x20
// to 0x7E, or composeCommand throws when the button's command is built. The link is by name only,
// so renaming a row here means renaming it in kCommandRows too.
inline constexpr unsigned kHide = ui::kHidden;

// clang-format off
inline constexpr std::array<ControlDesc, 75> kForm1Controls = {{
    // name          kind            left  top  width height text                        font                 flags
    {"Button5",    Kind::Button,      0,  32,  73, 25, u"Register",                   nullptr, 0},
    {"Edit3",      Kind::Edit,       80,  32,  73, 21, u"",                           nullptr, kPwd},
    {"Edit5",      Kind::Edit,       80,  64,  73, 21, u"",                           nullptr, kPwd},
    {"Edit7",      Kind::Edit,       80,  96,  73, 21, u"",                           nullptr, kPwd},
    {"Edit9",      Kind::Edit,       80, 128,  73, 21, u"",                           nullptr, 0},
    {"Edit11",     Kind::Edit,       80, 160,  73, 21, u"",                           nullptr, 0},
    {"Edit13",     Kind::Edit,       80, 192,  73, 21, u"",                           nullptr, 0},
    {"Edit15",     Kind::Edit,       80, 224,  73, 21, u"",                           nullptr, 0},
    {"Edit17",     Kind::Edit,       80, 256,  73, 21, u"",                           nullptr, 0},
    {"Edit19",     Kind::Edit,      256, 224,  73, 21, u"",                           nullptr, 0},
    {"Button1",    Kind::Button,      0,  64,  73, 25, u"Identify",                   nullptr, 0},
    {"Button2",    Kind::Button,      0,  96,  73, 25, u"Set Pasword",                nullptr, 0},
    {"Button14",   Kind::Button,      0, 128,  73, 25, u"Language",                   nullptr, 0},
    {"Button15",   Kind::Button,      0, 160,  73, 25, u"Set Url",                    nullptr, 0},
    {"Button16",   Kind::Button,      0, 192,  73, 25, u"Set Email",                  nullptr, 0},
    {"Button17",   Kind::Button,      0, 224,  73, 25, u"Set Kill ",                  nullptr, 0},
    {"Button18",   Kind::Button,      0, 256,  73, 25, u"Set Secure",                 nullptr, 0},
    {"Button19",   Kind::Button,    176, 224,  73, 25, u"Private",                    nullptr, 0},
    {"Button6",    Kind::Button,    176, 256,  73, 25, u"Drop",                       nullptr, 0},
    {"Button7",    Kind::Button,    176,  32,  73, 25, u"Access add",                 nullptr, 0},
    {"Button8",    Kind::Button,    176,  64,  73, 25, u"Access del",                 nullptr, 0},
    {"Button9",    Kind::Button,    176,  96,  73, 25, u"Access list",                nullptr, 0},
    {"Edit22",     Kind::Edit,      256,  32, 121, 21, u"",                           nullptr, 0},
    {"Edit24",     Kind::Edit,      256,  64, 121, 21, u"",                           nullptr, 0},
    {"Button10",   Kind::Button,    176, 128,  73, 25, u"Ghost",                      nullptr, 0},
    {"Edit27",     Kind::Edit,      256, 128,  65, 21, u"",                           nullptr, 0},
    {"Edit28",     Kind::Edit,      320, 128,  57, 21, u" ",                          nullptr, kPwd},
    {"Edit30",     Kind::Edit,      256, 160,  65, 21, u"",                           nullptr, 0},
    {"Edit31",     Kind::Edit,      320, 160,  57, 21, u" ",                          nullptr, kPwd},
    {"Edit33",     Kind::Edit,      256, 192,  65, 21, u"",                           nullptr, 0},
    {"Edit34",     Kind::Edit,      320, 192,  57, 21, u" ",                          nullptr, kPwd},
    {"Button13",   Kind::Button,    416,  32,  73, 25, u"Send",                       nullptr, 0},
    {"Edit36",     Kind::Edit,      496,  32,  65, 21, u"",                           nullptr, 0},
    {"Edit38",     Kind::Edit,      496, 112,  33, 21, u"",                           nullptr, 0},
    {"Edit40",     Kind::Edit,      496, 144,  33, 21, u"",                           nullptr, 0},
    {"Button22",   Kind::Button,    416,  80,  73, 25, u"List",                       nullptr, 0},
    {"Edit45",     Kind::Edit,      416,  56, 145, 21, u" ",                          nullptr, 0},
    {"Button24",   Kind::Button,    176, 288,  73, 25, u"Info",                       nullptr, 0},
    {"Edit47",     Kind::Edit,      256, 288,  73, 21, u"",                           nullptr, 0},
    {"ComboBox43", Kind::ComboBox,  496, 176,  81, 21, u"NOTIFY ",                    nullptr, 0},
    {"ComboBox44", Kind::ComboBox,  576, 176,  57, 21, u"ON",                         nullptr, 0},
    {"Button25",   Kind::Button,    416, 112,  73, 25, u"Read",                       nullptr, 0},
    {"Button20",   Kind::Button,    416, 144,  72, 25, u"Del",                        nullptr, 0},
    {"Button21",   Kind::Button,    416, 176,  72, 25, u"Set",                        nullptr, 0},
    {"Button4",    Kind::Button,    176, 160,  73, 25, u"Recover",                    nullptr, 0},
    {"Button23",   Kind::Button,    176, 192,  73, 25, u"Release",                    nullptr, 0},

    {"Label1",     Kind::Label,       8,   8,  57, 19, u"NickServ",                   &kHeadingFont, 0},
    {"Label2",     Kind::Label,     424,   8,  63, 19, u"MemoServ",                   &kHeadingGreekFont, 0},
    {"Label3",     Kind::Label,     424, 208,  34, 16, u"Info",                       &kInfoFont, 0},
    {"Image1",     Kind::Image,     416, 224,  49, 49, u"",                           nullptr, 0},
    {"Panel_Info", Kind::Panel,       0, 318, 639, 17, u" ",                          &kHintFont, ui::kAlignBottom | ui::kLoweredInner},

    {"Button3",    Kind::Button,      0,   0,  73, 25, u"3",                          nullptr, kHide},
    {"Edit1",      Kind::Edit,        0,   0,  73, 21, u"",                           nullptr, kHide},
    {"Edit2",      Kind::Edit,       72,  32,   9, 21, u"/nickserv register ",        nullptr, kHide},
    {"Edit4",      Kind::Edit,       72,  64,   9, 21, u"/nickserv id ",              nullptr, kHide},
    {"Edit6",      Kind::Edit,       72,  96,   9, 21, u"/nickserv set password ",    nullptr, kHide},
    {"Edit8",      Kind::Edit,       72, 128,   9, 21, u"/nickserv set language ",    nullptr, kHide},
    {"Edit10",     Kind::Edit,       72, 160,   9, 21, u"/nickserv set url ",         nullptr, kHide},
    {"Edit12",     Kind::Edit,       72, 192,   9, 21, u"/nickserv set email ",       nullptr, kHide},
    {"Edit14",     Kind::Edit,       72, 224,   9, 21, u"/nickserv set Kill ",        nullptr, kHide},
    {"Edit16",     Kind::Edit,       72, 256,   9, 21, u"/nickserv Set secure  ",     nullptr, kHide},
    {"Edit21",     Kind::Edit,      248,  32,   9, 21, u"/nickserv access add ",      nullptr, kHide},
    {"Edit23",     Kind::Edit,      248,  64,   9, 21, u"/nickserv access del ",      nullptr, kHide},
    {"Edit25",     Kind::Edit,      248,  96,   9, 21, u"/nickserv access list",      nullptr, kHide},
    {"Edit26",     Kind::Edit,      248, 128,   9, 21, u"/nickserv Ghost ",           nullptr, kHide},
    {"Edit29",     Kind::Edit,      248, 160,   9, 21, u"/nickserv Recover ",         nullptr, kHide},
    {"Edit32",     Kind::Edit,      248, 192,   9, 21, u"/nickserv Release ",         nullptr, kHide},
    {"Edit18",     Kind::Edit,      248, 224,   9, 21, u"/nickserv Set Private ",     nullptr, kHide},
    {"Edit20",     Kind::Edit,      248, 256,   9, 21, u"/nickserv Drop ",            nullptr, kHide},
    {"Edit46",     Kind::Edit,      248, 288,   9, 21, u"/nickserv info ",            nullptr, kHide},
    {"Edit35",     Kind::Edit,      488,  32,   9, 21, u"/memoserv send ",            nullptr, kHide},
    {"Edit41",     Kind::Edit,      488,  80,   9, 21, u"/Memoserv List",             nullptr, kHide},
    {"Edit37",     Kind::Edit,      488, 112,   9, 21, u"/Memoserv read ",            nullptr, kHide},
    {"Edit39",     Kind::Edit,      488, 144,   9, 21, u"/Memoserv del ",             nullptr, kHide},
    {"Edit42",     Kind::Edit,      488, 176,   9, 21, u"/Memoserv Set ",             nullptr, kHide},
}};
// clang-format on

inline constexpr ui::FormDesc kForm1{
    "TForm1",
    u"[Quorvane] By Telmiro",
    ui::BorderStyle::Sizeable,
    ui::Position::Designed,
    54, 110, 647, 362,
    ui::FontDesc{u"MS Sans Serif", -11, false, ui::kDefaultCharset, ui::kWindowTextColor},
    13,
    633, 330,
    kForm1Controls,
};

}  // namespace panel

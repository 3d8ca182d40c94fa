// Form descriptions: a window and its controls as data.
//
// Every window of the program is built from one of these tables, so its
// layout, texts and keyboard order can be read in one place and checked by
// native tests. Places and sizes are in pixels at 96 dpi for a window font
// whose text height is `designTextHeight`; the form layer scales them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

// Colours are COLORREF values (0x00BBGGRR), or a system colour index with
// kSystemColor set.
inline constexpr std::uint32_t kSystemColor = 0x80000000u;
inline constexpr std::uint32_t kWindowTextColor = kSystemColor | 8;  // COLOR_WINDOWTEXT
inline constexpr std::uint32_t kNavy = 0x00800000u;

// Character sets (LOGFONT lfCharSet).
inline constexpr std::uint8_t kAnsiCharset = 0;
inline constexpr std::uint8_t kDefaultCharset = 1;
inline constexpr std::uint8_t kGreekCharset = 161;

struct FontDesc {
    std::u16string_view face;
    int height;  // LOGFONT lfHeight: negative for a character height
    bool bold;
    std::uint8_t charset;
    std::uint32_t color;
};

enum class Kind : std::uint8_t { Button, Edit, ComboBox, Label, Panel, Image };

// Control flags.
inline constexpr unsigned kPassword = 1u << 1;     // edit shows a mask character
inline constexpr unsigned kAlignBottom = 1u << 2;  // along the bottom of the scrolled area, full width
inline constexpr unsigned kWordWrap = 1u << 3;     // label wraps its text
inline constexpr unsigned kDefault = 1u << 4;      // the default button (Enter presses it)
inline constexpr unsigned kRaisedInner = 1u << 5;  // panel bevels
inline constexpr unsigned kLoweredInner = 1u << 6;
inline constexpr unsigned kLoweredOuter = 1u << 7;
inline constexpr unsigned kNoAutoSize = 1u << 8;   // label keeps its size

struct ControlDesc {
    std::string_view name;
    Kind kind;
    int left, top, width, height;
    std::u16string_view text;
    const FontDesc* font;  // nullptr: the window's font
    unsigned flags;
    // Status text the window shows while the mouse is over the control;
    // empty: the mouse over it leaves the text as it is.
    // "= {}": a row may leave it out without -Wmissing-field-initializers.
    std::u16string_view hint = {};  // NOLINT(readability-redundant-member-init)

    // Buttons, edits and lists take the focus with Tab.
    constexpr bool tabStop() const {
        return (kind == Kind::Button || kind == Kind::Edit || kind == Kind::ComboBox);
    }
};

// The name a screen reader says for a control that shows none of its own (an
// edit or a list that sits beside a button, not beside a label).
struct AccessibleName {
    std::string_view control;
    std::u16string_view name;
};

enum class BorderStyle : std::uint8_t { Sizeable, Dialog };
enum class Position : std::uint8_t { Designed, ScreenCenter };

struct FormDesc {
    std::string_view className;  // window class, also the form's type name
    std::u16string_view caption;
    BorderStyle border;
    Position position;
    int left, top;
    // Client size. A sizeable window's is kept at every density (the
    // system's frame is added around it); a dialog's is scaled with its
    // controls.
    int width, height;
    FontDesc font;
    int designTextHeight;
    // The smallest area the controls need; scroll bars appear below it.
    int scrollWidth, scrollHeight;  // 0 for a window that does not scroll
    std::span<const ControlDesc> controls;
    // Shows itself the moment it is created.
    bool visible = false;
    // Names for controls that have no label of their own.
    std::span<const AccessibleName> names = {};  // NOLINT(readability-redundant-member-init): as hint above
};

// The accessible name given to the control, or empty.
constexpr std::u16string_view accessibleName(const FormDesc& form, std::string_view control) {
    for (const AccessibleName& n : form.names) {
        if (n.control == control) return n.name;
    }
    return {};
}

// First control of the name, or nullptr.
constexpr const ControlDesc* findControl(const FormDesc& form, std::string_view name) {
    for (const ControlDesc& c : form.controls) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Control IDs are the table index plus this base, clear of IDOK/IDCANCEL.
inline constexpr int kFirstControlId = 100;

constexpr int controlId(const FormDesc& form, std::string_view name) {
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        if (form.controls[i].name == name) return kFirstControlId + static_cast<int>(i);
    }
    return -1;
}

}  // namespace ui

// Key planning; see keys.h.
#include "driver/keys.h"

#include <array>

namespace qv {
namespace {

// Bytes 240-249 of a key text: Home, End, Up, Down, Left, Right, Page Up,
// Page Down, Insert, Delete.
constexpr std::array<std::uint8_t, 10> kNavigationKeys = {0x24, 0x23, 0x26, 0x28, 0x25,
                                                          0x27, 0x21, 0x22, 0x2D, 0x2E};
// Bytes 250-255, indexed by (byte - 250) / 2: Shift, Ctrl, Alt.
constexpr std::array<std::uint16_t, 3> kModifierKeys = {kVkShift, kVkControl, kVkMenu};

KeyEvent key(std::uint16_t vk, std::uint16_t scan, bool up) {
    return KeyEvent{KeyEvent::Kind::Key, vk, scan, up};
}

void addUnicode(Stroke& stroke, char16_t unit) {
    stroke.push_back(KeyEvent{KeyEvent::Kind::Unicode, 0, unit, false});
    stroke.push_back(KeyEvent{KeyEvent::Kind::Unicode, 0, unit, true});
}

void addTap(Stroke& stroke, std::uint16_t vk, std::uint16_t scan) {
    stroke.push_back(key(vk, scan, false));
    stroke.push_back(key(vk, scan, true));
}

bool isSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

// How a character can be typed with the layout: by its key (with or without
// Shift), or only as a Unicode character event.
struct CharKey {
    bool byKey = false;
    std::uint16_t vk = 0;
    bool shift = false;
};

CharKey keyForChar(char16_t ch, const KeyboardLayout& layout) {
    if (ch < 0x20 || ch == 0x7F || isSurrogate(ch)) return {};
    const std::int16_t scan = layout.vkKeyScan(ch);
    if (scan == -1) return {};
    const auto vk = static_cast<std::uint16_t>(static_cast<std::uint16_t>(scan) & 0xFF);
    const auto state = static_cast<std::uint16_t>((static_cast<std::uint16_t>(scan) >> 8) & 0xFF);
    // Only Shift may be added by us: a character that needs Ctrl or Alt (AltGr
    // on European layouts), or a state we do not know, goes as a character.
    if (state & ~1u) return {};
    if (vk == 0 || layout.isDeadKey(vk, state != 0)) return {};
    return CharKey{true, vk, state != 0};
}

void addCharacterKey(Stroke& stroke, const CharKey& k, bool autoShift, const KeyboardLayout& layout) {
    const std::uint16_t scan = layout.scanCode(k.vk);
    if (autoShift) stroke.push_back(key(kVkShift, kShiftScan, false));
    addTap(stroke, k.vk, scan);
    if (autoShift) stroke.push_back(key(kVkShift, kShiftScan, true));
}

}  // namespace

std::vector<Stroke> planKeyText(std::string_view keyText, const KeyboardLayout& layout) {
    std::vector<Stroke> strokes;
    strokes.reserve(keyText.size() + 1);
    bool modifierHeld = false;             // set by a press byte, cleared by any release byte
    std::array<bool, 3> down = {};         // which modifiers our events left down

    for (const char c : keyText) {
        const auto b = static_cast<std::uint8_t>(c);
        Stroke stroke;
        if (b >= 250) {
            const unsigned index = (b - 250u) / 2;
            const bool press = ((b - 250u) % 2) == 0;
            modifierHeld = press;
            down[index] = press;
            const std::uint16_t vk = kModifierKeys[index];
            stroke.push_back(key(vk, layout.scanCode(vk), !press));
        } else if (b >= 228 || b < 32) {
            std::uint16_t vk;
            if (b >= 240) vk = kNavigationKeys[b - 240u];
            else if (b >= 228) vk = static_cast<std::uint16_t>(b - 116u);  // F1..F12
            else vk = b;
            addTap(stroke, vk, layout.scanCode(vk));
        } else {
            const char16_t ch = layout.ansiChar(b);
            const CharKey k = keyForChar(ch, layout);
            if (!k.byKey) {
                addUnicode(stroke, ch);
            } else {
                const bool autoShift = !modifierHeld && k.shift;
                addCharacterKey(stroke, k, autoShift, layout);
                // The automatic Shift's release also lifts a Shift pressed earlier.
                if (autoShift) down[0] = false;
            }
        }
        strokes.push_back(std::move(stroke));
    }

    Stroke release;
    for (std::size_t i = 0; i < down.size(); ++i) {
        if (down[i]) release.push_back(key(kModifierKeys[i], layout.scanCode(kModifierKeys[i]), true));
    }
    if (!release.empty()) strokes.push_back(std::move(release));
    return strokes;
}

std::vector<Stroke> planCharacters(std::u16string_view text, const KeyboardLayout& layout) {
    std::vector<Stroke> strokes;
    strokes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        if (ch == u'\r' || ch == u'\n' || ch == u'\t') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;  // CR LF is one break
            ch = u' ';
        }
        Stroke stroke;
        const CharKey k = keyForChar(ch, layout);
        if (k.byKey) {
            addCharacterKey(stroke, k, k.shift, layout);
        } else {
            addUnicode(stroke, ch);
            // A surrogate pair is one character: both halves in one stroke.
            if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF) {
                addUnicode(stroke, text[++i]);
            }
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

}  // namespace qv

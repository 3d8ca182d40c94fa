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

// The key VkKeyScan names is only a candidate: it says which key and shift
// state type the character with Caps Lock off and no accent pending. The key
// is taken only when the layout confirms that in that shift state, with Caps
// Lock off and with it on, it types exactly this character. That rules out a
// dead key in that shift state (on US-International, 6 is a plain key and
// Shift+6 a dead '^'; asking in the other state would miss it), and every
// key whose character Caps Lock changes: letters, and on some layouts the
// digit row too.
CharKey keyForChar(char16_t ch, const KeyboardLayout& layout) {
    if (ch < 0x20 || ch == 0x7F || isSurrogate(ch) || layout.composes()) return {};
    const std::int16_t scan = layout.vkKeyScan(ch);
    if (scan == -1) return {};
    const auto vk = static_cast<std::uint16_t>(static_cast<std::uint16_t>(scan) & 0xFF);
    const auto state = static_cast<std::uint16_t>((static_cast<std::uint16_t>(scan) >> 8) & 0xFF);
    // Only Shift may be added by us: a character that needs Ctrl or Alt (AltGr
    // on European layouts), or a state we do not know, goes as a character.
    if (state & ~1u) return {};
    if (vk == 0) return {};
    const bool shift = state != 0;
    const KeyOutput wanted{KeyOutput::Kind::Character, ch};
    if (layout.keyOutput(vk, shift, false) != wanted || layout.keyOutput(vk, shift, true) != wanted) return {};
    return CharKey{true, vk, shift};
}

bool isBreak(char16_t ch) { return ch == u'\r' || ch == u'\n' || ch == u'\t'; }

// The character at text[i] as it is typed (a line break or Tab as a space),
// with i moved past it: past a CR LF pair, past both halves of a surrogate
// pair. Returns the units (1 or 2) written to out.
std::size_t nextCharacter(std::u16string_view text, std::size_t& i, char16_t (&out)[2]) {
    char16_t ch = text[i];
    if (isBreak(ch)) {
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;  // CR LF is one break
        ch = u' ';
    }
    out[0] = ch;
    ++i;
    if (ch >= 0xD800 && ch <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        out[1] = text[i++];
        return 2;
    }
    return 1;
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

LinePlan planLine(std::u16string_view text, const KeyboardLayout& layout) {
    LinePlan plan;
    plan.reserve(text.size());
    char16_t ch[2] = {};
    for (std::size_t i = 0; i < text.size();) {
        LineStroke stroke;
        stroke.units = static_cast<std::uint8_t>(nextCharacter(text, i, ch));
        const CharKey k = stroke.units == 1 ? keyForChar(ch[0], layout) : CharKey{};
        if (k.byKey) {
            addCharacterKey(stroke.events, k, k.shift, layout);
        } else {
            // A surrogate pair is one character: both halves in one stroke.
            for (std::size_t u = 0; u < stroke.units; ++u) addUnicode(stroke.events, ch[u]);
        }
        plan.push_back(std::move(stroke));
    }
    secureWipe(ch, sizeof ch);
    return plan;
}

std::vector<Stroke> planCharacters(std::u16string_view text, const KeyboardLayout& layout) {
    LinePlan plan = planLine(text, layout);
    std::vector<Stroke> strokes;
    strokes.reserve(plan.size());
    for (LineStroke& s : plan) strokes.push_back(std::move(s.events));
    return strokes;
}

SecretText typedText(std::u16string_view text) {
    SecretText typed;
    typed.reserve(text.size());
    char16_t ch[2] = {};
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t units = nextCharacter(text, i, ch);
        typed.append(std::u16string_view(ch, units));
    }
    secureWipe(ch, sizeof ch);
    return typed;
}

KeyOutput keyOutputOf(const ToUnicodeCall& toUnicode, std::uint16_t vk, bool shift, bool capsLock) {
    std::uint8_t state[256] = {};
    if (shift) state[kVkShift] = kKeyStateDown;
    if (capsLock) state[kVkCapital] = kKeyStateToggled;
    char16_t out[8] = {};
    const int n = toUnicode.call(vk, state, out, 8);
    if (n == 1) return KeyOutput{KeyOutput::Kind::Character, out[0]};
    if (n >= 0) return KeyOutput{};
    // Where the system cannot leave the dead-key state alone, the accent is
    // now pending in our thread's keyboard state: a space completes it (a
    // space that is itself dead would need a second).
    constexpr std::uint16_t kVkSpace = 0x20;
    const std::uint8_t noKeys[256] = {};
    for (int i = 0; i < 4 && toUnicode.call(kVkSpace, noKeys, out, 8) < 0; ++i) {
    }
    return KeyOutput{KeyOutput::Kind::Dead, 0};
}

bool composesOf(const InputMethodCall& call, std::uintptr_t layout) {
    // Primary language ids (the low ten bits of the language id).
    constexpr std::uint16_t kChinese = 0x04, kJapanese = 0x11, kKorean = 0x12;
    const std::uint16_t language = static_cast<std::uint16_t>(layout & 0x3FF);
    if (language == kChinese || language == kJapanese || language == kKorean) return true;
    return call.isInputMethod(layout);
}

InputRecord inputRecordOf(const KeyEvent& event) {
    InputRecord r;
    if (event.kind == KeyEvent::Kind::Unicode) {
        r.scan = event.scan;
        r.flags = kKeyEventUnicode;
    } else {
        r.vk = event.vk;
        r.scan = event.scan;
    }
    if (event.up) r.flags |= kKeyEventKeyUp;
    return r;
}

}  // namespace qv

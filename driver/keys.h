// Key planning: turns what we want typed into the key events that type it.
//
// Two kinds of text are typed into the client:
//  - key texts, which this program composes itself (command prefixes, the
//    Enter that ends a line). Each byte is one action: a key given by its
//    virtual-key code (0-31), a character (32-227), a function key (228-239),
//    a navigation key (240-249) or a modifier press/release (250-255).
//  - field texts, which the user typed. These are characters and nothing
//    else, never keys. A line break or a Tab in them (a pasted password with
//    its trailing newline, a memo pasted from a file) is typed as one space:
//    a client may submit its input line on the Enter character as well as
//    on the key, IRC ends a command at CR or LF, and Tab completes nicknames,
//    so any of them could end the command early or change it.
//
// Nothing here touches Windows: the keyboard layout is asked through the
// KeyboardLayout interface, so the planning is tested natively with fake
// layouts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/secret.h"

namespace qv {

// Virtual-key codes used by the planner (Windows values).
inline constexpr std::uint16_t kVkShift = 0x10;
inline constexpr std::uint16_t kVkControl = 0x11;
inline constexpr std::uint16_t kVkMenu = 0x12;
// Left Shift's scan code, sent with the automatic Shift of a character.
inline constexpr std::uint16_t kShiftScan = 0x2A;

struct KeyEvent {
    enum class Kind : std::uint8_t { Key, Unicode };
    Kind kind = Kind::Key;
    std::uint16_t vk = 0;    // virtual-key code; 0 for a Unicode event
    std::uint16_t scan = 0;  // scan code, or the UTF-16 unit of a Unicode event
    bool up = false;

    bool operator==(const KeyEvent&) const = default;
};

// The events of one byte or one character. A stroke is sent as a whole, so a
// check between strokes never splits a Shift from its key or a surrogate pair.
// Its events may carry a password's characters: the memory is wiped when freed.
using Stroke = std::vector<KeyEvent, WipingAllocator<KeyEvent>>;

// What one key types in one keyboard state.
struct KeyOutput {
    enum class Kind : std::uint8_t {
        Nothing,    // no character, or more than one
        Character,  // exactly one UTF-16 unit: ch
        Dead,       // an accent that waits for the next letter
    };
    Kind kind = Kind::Nothing;
    char16_t ch = 0;

    bool operator==(const KeyOutput&) const = default;
};

// What the planner needs to know about the keyboard layout the client reads
// its keys with.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // VkKeyScan of a character: low byte the virtual key, high byte the shift
    // state (1 Shift, 2 Ctrl, 4 Alt, ...); -1 when no key types it.
    virtual std::int16_t vkKeyScan(char16_t ch) const = 0;
    // Scan code of a virtual key (MapVirtualKey, virtual key to scan code).
    virtual std::uint16_t scanCode(std::uint16_t vk) const = 0;
    // What the key types with Shift down (shift) or not, and Caps Lock on
    // (capsLock) or off (ToUnicode). Only the layout knows which keys Caps
    // Lock changes: letters on most layouts, more keys on some.
    virtual KeyOutput keyOutput(std::uint16_t vk, bool shift, bool capsLock) const = 0;
    // The character a byte of a key text stands for (the ANSI code page).
    virtual char16_t ansiChar(std::uint8_t byte) const = 0;
    // True for an input method (Chinese, Japanese, Korean): it composes
    // what keys type, so a key's character cannot be known in advance, and
    // every character goes as a Unicode character event.
    virtual bool composes() const { return false; }
};

// Virtual keys of the keyboard state array (Windows values).
inline constexpr std::uint16_t kVkCapital = 0x14;
// The bits of a key in a keyboard state array: down, and toggled on.
inline constexpr std::uint8_t kKeyStateDown = 0x80;
inline constexpr std::uint8_t kKeyStateToggled = 0x01;

// The bare question to a layout of what a key types (ToUnicodeEx with the
// layout's own scan code of the key, leaving the layout's dead-key state
// alone where the system can): the key state array goes in, up to
// `capacity` UTF-16 units come out, and the answer is ToUnicodeEx's: the
// number of units, 0 for none, negative for a dead key.
class ToUnicodeCall {
public:
    virtual ~ToUnicodeCall() = default;
    virtual int call(std::uint16_t vk, const std::uint8_t (&state)[256], char16_t* out, int capacity) const = 0;
};

// What the key types with Shift down or not and Caps Lock on or off, asked
// of the call: Shift is down (kKeyStateDown on kVkShift), Caps Lock toggled
// on (kKeyStateToggled on kVkCapital), nothing else pressed. Exactly one
// unit is a character; a negative answer a dead key, whose accent is then
// taken out of the layout's state again by asking for Space until the
// answer is not dead (a few times at most), so it cannot change the next
// character typed in our own windows; anything else is nothing.
KeyOutput keyOutputOf(const ToUnicodeCall& toUnicode, std::uint16_t vk, bool shift, bool capsLock);

// The bare question to the system whether a keyboard layout is an input
// method (ImmIsIME). The layout is the handle Windows gives (an HKL) as a
// number: its low word is the layout's language.
class InputMethodCall {
public:
    virtual ~InputMethodCall() = default;
    virtual bool isInputMethod(std::uintptr_t layout) const = 0;
};

// Whether the client's layout composes what its keys type (KeyboardLayout::
// composes): the call says so, or the layout's language is Chinese,
// Japanese or Korean. The input methods of Windows 8 and later for these
// languages are text services whose layout handle is the plain language,
// which ImmIsIME does not always report; a keyboard of these languages is
// taken for one, whatever the call says.
bool composesOf(const InputMethodCall& call, std::uintptr_t layout);

// One event as SendInput takes it: the virtual key, the scan code (or the
// UTF-16 unit of a Unicode event) and the KEYEVENTF_ flags.
struct InputRecord {
    std::uint16_t vk = 0;
    std::uint16_t scan = 0;
    std::uint32_t flags = 0;

    bool operator==(const InputRecord&) const = default;
};
inline constexpr std::uint32_t kKeyEventKeyUp = 0x0002;    // KEYEVENTF_KEYUP
inline constexpr std::uint32_t kKeyEventUnicode = 0x0004;  // KEYEVENTF_UNICODE
InputRecord inputRecordOf(const KeyEvent& event);

// Plans a key text. Every byte gives one stroke. When the text ends with a
// modifier still down that it pressed, a final stroke releases it, so no key
// is ever left down after a call.
// A character byte goes as its key only when that key types exactly that
// character with Caps Lock on and off; otherwise as a Unicode event.
std::vector<Stroke> planKeyText(std::string_view keyText, const KeyboardLayout& layout);

// Plans a field text: one stroke per character (a surrogate pair is one
// character). A CR LF pair, a lone CR, a lone LF and a Tab each become one
// space. A character goes as its key (with Shift where the layout wants it)
// only when that key types exactly that character in whichever state the
// client reads it with, Caps Lock on or off; everything else (other control
// characters, characters that need Ctrl or Alt, that have no key, whose key
// is dead in the shift state it needs or that Caps Lock changes, surrogates)
// goes as Unicode character events, which no keyboard state changes.
//
// Caps Lock is not read, only allowed for: the state a client reads a key
// with is its own thread's, which another program cannot read without tying
// itself to that thread, and which may change between our reading it and
// the client's.
std::vector<Stroke> planCharacters(std::u16string_view text, const KeyboardLayout& layout);

// The text an input line gets from planCharacters(text): each line break
// (CR LF, CR, LF) and Tab one space, everything else as it stands.
SecretText typedText(std::u16string_view text);

// A stroke of a line and the UTF-16 units it adds to the input line: 1, or 2
// for a surrogate pair.
struct LineStroke {
    Stroke events;
    std::uint8_t units = 0;
};
using LinePlan = std::vector<LineStroke, WipingAllocator<LineStroke>>;

// Plans a whole line as planCharacters does, each stroke with the units it
// adds, so that typing can follow the input line stroke by stroke. The
// strokes' units, in order, make up typedText(text).
LinePlan planLine(std::u16string_view text, const KeyboardLayout& layout);

}  // namespace qv

// Keyboard layouts for the planner's tests: a US layout; a German one where
// '@' needs AltGr (Ctrl+Alt), '^' is a dead key and '`' a dead key reached
// with Shift, '/' is Shift+7 and the key of the US '/' types '#', and Y and Z
// are swapped; US-International, where '6' is a plain
// key but Shift+6 ('^') is dead; and a layout whose Caps Lock acts as Shift
// on the digit keys too (as on French layouts), not on letters only.
#pragma once

#include "driver/keys.h"

namespace qvtest {

using qv::KeyOutput;

inline KeyOutput character(char16_t ch) { return {KeyOutput::Kind::Character, ch}; }
inline KeyOutput dead() { return {KeyOutput::Kind::Dead, 0}; }

class UsLayout : public qv::KeyboardLayout {
public:
    std::int16_t vkKeyScan(char16_t ch) const override {
        if (ch >= u'a' && ch <= u'z') return static_cast<std::int16_t>(ch - u'a' + 'A');
        if (ch >= u'A' && ch <= u'Z') return static_cast<std::int16_t>(0x100 | ch);
        if (ch >= u'0' && ch <= u'9') return static_cast<std::int16_t>(ch);
        switch (ch) {
            case u' ': return 0x20;
            case u'/': return 0xBF;
            case u'.': return 0xBE;
            case u'-': return 0xBD;
            case u'@': return 0x132;  // Shift+2
            case u'^': return 0x136;  // Shift+6
            default: return -1;
        }
    }
    // Distinct, recognisable scan codes.
    std::uint16_t scanCode(std::uint16_t vk) const override { return static_cast<std::uint16_t>((vk + 0x40) & 0xFF); }
    // Caps Lock flips the letters and nothing else.
    KeyOutput keyOutput(std::uint16_t vk, bool shift, bool capsLock) const override {
        if (vk >= 'A' && vk <= 'Z') return letter(static_cast<char16_t>(vk), shift != capsLock);
        if (vk >= '0' && vk <= '9') return digitKey(vk, shift);
        switch (vk) {
            case 0x20: return character(u' ');
            case 0xBF: return character(shift ? u'?' : u'/');
            case 0xBE: return character(shift ? u'>' : u'.');
            case 0xBD: return character(shift ? u'_' : u'-');
            default: return {};
        }
    }
    char16_t ansiChar(std::uint8_t byte) const override { return byte; }

protected:
    static KeyOutput letter(char16_t upper, bool capital) {
        return character(capital ? upper : static_cast<char16_t>(upper - u'A' + u'a'));
    }
    static KeyOutput digitKey(std::uint16_t vk, bool shift) {
        if (!shift) return character(static_cast<char16_t>(vk));
        if (vk == '2') return character(u'@');
        if (vk == '6') return character(u'^');
        return {};
    }
};

class GermanLayout : public UsLayout {
public:
    static constexpr std::uint16_t kDeadCircumflex = 0xDC;
    static constexpr std::uint16_t kDeadAcute = 0xDD;  // with Shift: dead grave
    std::int16_t vkKeyScan(char16_t ch) const override {
        switch (ch) {
            case u'@': return 0x651;  // AltGr+Q: Ctrl+Alt
            case u'^': return kDeadCircumflex;
            case u'`': return 0x100 | kDeadAcute;
            case u'/': return 0x100 | '7';  // Shift+7
            case u'#': return 0xBF;
            case u'y': return 'Z';
            case u'z': return 'Y';
            case u'Y': return 0x100 | 'Z';
            case u'Z': return 0x100 | 'Y';
            default: return UsLayout::vkKeyScan(ch);
        }
    }
    KeyOutput keyOutput(std::uint16_t vk, bool shift, bool capsLock) const override {
        if (vk == kDeadCircumflex) return shift ? KeyOutput{} : dead();
        if (vk == kDeadAcute) return dead();
        if (vk == '2' && shift) return character(u'"');
        if (vk == '7' && shift) return character(u'/');
        if (vk == 0xBF) return character(shift ? u'\'' : u'#');
        if (vk == 'Y') return letter(u'Z', shift != capsLock);
        if (vk == 'Z') return letter(u'Y', shift != capsLock);
        return UsLayout::keyOutput(vk, shift, capsLock);
    }
};

class UsInternationalLayout : public UsLayout {
public:
    KeyOutput keyOutput(std::uint16_t vk, bool shift, bool capsLock) const override {
        if (vk == '6' && shift) return dead();
        return UsLayout::keyOutput(vk, shift, capsLock);
    }
};

// Caps Lock acts as Shift on the digit row as well as on the letters.
class CapsShiftsDigitsLayout : public UsLayout {
public:
    KeyOutput keyOutput(std::uint16_t vk, bool shift, bool capsLock) const override {
        if (vk >= '0' && vk <= '9') return digitKey(vk, shift != capsLock);
        return UsLayout::keyOutput(vk, shift, capsLock);
    }
};

}  // namespace qvtest

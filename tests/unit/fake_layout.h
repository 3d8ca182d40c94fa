// Keyboard layouts for the planner's tests: a US layout; a German one where
// '@' needs AltGr (Ctrl+Alt), '^' is a dead key and '`' a dead key reached
// with Shift; and US-International, where '6' is a plain key but Shift+6
// ('^') is dead.
#pragma once

#include "driver/keys.h"

namespace qvtest {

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
    bool isDeadKey(std::uint16_t, bool) const override { return false; }
    char16_t ansiChar(std::uint8_t byte) const override { return byte; }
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
            case u'y': return 'Z';
            case u'z': return 'Y';
            default: return UsLayout::vkKeyScan(ch);
        }
    }
    bool isDeadKey(std::uint16_t vk, bool) const override { return vk == kDeadCircumflex || vk == kDeadAcute; }
};

class UsInternationalLayout : public UsLayout {
public:
    bool isDeadKey(std::uint16_t vk, bool shift) const override { return vk == '6' && shift; }
};

}  // namespace qvtest

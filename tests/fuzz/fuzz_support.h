// Shared pieces of the fuzz targets: a client platform that can lose the
// foreground or refuse events at a point the input chooses, and the checks
// every plan and every run of the driver must pass.
//
// A failed check prints what was wrong and aborts, so libFuzzer keeps the
// input as a crash file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/client.h"
#include "driver/keys.h"
#include "fake_layout.h"

namespace qvfuzz {

using qv::KeyEvent;
using qv::Stroke;
using qv::WindowId;

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

inline const qvtest::UsLayout& usLayout() {
    static const qvtest::UsLayout layout;
    return layout;
}

inline const qvtest::GermanLayout& germanLayout() {
    static const qvtest::GermanLayout layout;
    return layout;
}

inline const qv::KeyboardLayout& layoutFor(std::uint8_t selector) {
    if (selector & 1) return germanLayout();
    return usLayout();
}

constexpr WindowId kClient = 0x1234;
constexpr WindowId kThief = 0x9999;
constexpr std::size_t kNever = SIZE_MAX;
constexpr std::uint16_t kVkShift = 0x10;
constexpr std::uint16_t kVkControl = 0x11;
constexpr std::uint16_t kVkMenu = 0x12;

// The client's platform: a client whose input line shows every stroke at
// once. The foreground moves to another window at the `lossAt`-th check of
// the front (counting from 0) and stays there; Windows takes only the first
// `refuseAt` events, refuses the rest of that send, and takes everything
// again afterwards. Every event is recorded with the window that was in
// front when it went in; the input line holds what the events sent to the
// client since it was last cleared type, and Enter enters it.
class FuzzPlatform : public qv::ClientPlatform {
public:
    FuzzPlatform(const qv::KeyboardLayout& layout, std::size_t lossAt, std::size_t refuseAt)
        : layout_(layout), lossAt_(lossAt), refuseAt_(refuseAt) {}

    std::vector<std::pair<KeyEvent, WindowId>> sent;
    std::vector<std::u16string> entered;
    bool lost = false;
    bool refused = false;

    const qv::KeyboardLayout& layoutOf(WindowId) override { return layout_; }

    WindowId findWindow(std::u16string_view className) override {
        return className == qv::kClientWindowClasses[0] ? kClient : 0;
    }
    bool isIconic(WindowId) override { return false; }
    void restore(WindowId) override {}
    void allowForeground(WindowId) override {}
    bool setForeground(WindowId) override { return true; }
    WindowId focusedChild(WindowId window) override { return window == kClient ? kInput : 0; }
    Front front() override {
        if (checks_++ == lossAt_) lost = true;
        return {current(), current() == kClient ? kInput : 0};
    }
    std::u16string className(WindowId) override { return u"Edit"; }
    bool hasChildWindows(WindowId) override { return false; }
    bool isDescendant(WindowId, WindowId) override { return false; }
    bool exists(WindowId) override { return true; }
    std::optional<std::uint32_t> integrityLevel(WindowId) override { return std::nullopt; }
    bool keyDown(std::uint16_t) override { return false; }
    bool isUnicode(WindowId) override { return true; }
    bool fitsAnsiCodePage(std::u16string_view) override { return true; }
    std::optional<std::size_t> textLength(WindowId) override { return input_.size(); }
    bool readText(WindowId, qv::SecretText& text) override {
        text = qv::SecretText(input_);
        return true;
    }
    bool roundTrip(WindowId) override { return true; }
    bool clearText(WindowId) override {
        input_.clear();
        return true;
    }
    WindowId foregroundWindow() override { return current(); }
    std::size_t send(const Stroke& events) override {
        std::size_t taken = 0;
        for (const KeyEvent& e : events) {
            if (!refused && sent.size() == refuseAt_) {
                refused = true;
                break;
            }
            sent.emplace_back(e, current());
            if (current() == kClient) take(e);
            ++taken;
        }
        return taken;
    }
    void processMessages() override {}
    void waitForMessages(unsigned milliseconds) override { now_ += milliseconds; }
    void answerSentMessages(unsigned milliseconds) override { now_ += milliseconds; }
    std::uint64_t tickMilliseconds() override { return now_; }
    void beep() override {}

    std::vector<KeyEvent> events() const {
        std::vector<KeyEvent> all;
        all.reserve(sent.size());
        for (const auto& entry : sent) all.push_back(entry.first);
        return all;
    }

private:
    static constexpr WindowId kInput = kClient + 1;

    WindowId current() const { return lost ? kThief : kClient; }
    // The input line takes an event as the client would (defined below).
    void take(const KeyEvent& e);

    const qv::KeyboardLayout& layout_;
    std::size_t lossAt_;
    std::size_t refuseAt_;
    std::size_t checks_ = 0;
    std::uint64_t now_ = 0;
    bool shift_ = false;
    std::u16string input_;
};

inline std::vector<KeyEvent> flatten(const std::vector<Stroke>& strokes) {
    std::vector<KeyEvent> all;
    for (const Stroke& s : strokes) all.insert(all.end(), s.begin(), s.end());
    return all;
}

// Walks the events as Windows would see them: no virtual key 255, Unicode
// events only as a down directly followed by the up of the same unit, and
// at the end no key down that the events pressed.
inline void checkKeysBalanced(std::span<const KeyEvent> events) {
    std::vector<std::uint16_t> down;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const KeyEvent& e = events[i];
        check(e.vk != 255, "an event has virtual key 255");
        if (e.kind == KeyEvent::Kind::Unicode) {
            check(e.vk == 0, "a Unicode event carries a virtual key");
            check(!e.up, "a Unicode key-up without its key-down");
            check(i + 1 < events.size(), "a Unicode key-down without its key-up (at the end)");
            const KeyEvent& next = events[i + 1];
            check(next.kind == KeyEvent::Kind::Unicode && next.up && next.scan == e.scan,
                  "a Unicode key-down not directly followed by its key-up");
            ++i;
            continue;
        }
        std::erase(down, e.vk);
        if (!e.up) down.push_back(e.vk);
    }
    if (!down.empty()) {
        std::fprintf(stderr, "virtual key 0x%02X left down\n", down.front());
        fail("a key the events pressed is still down at the end");
    }
}

// Which character each key (virtual key, with or without Shift) of a layout
// types, read from the layout itself: every character it can type with no
// modifier or with Shift alone, on a key that is no dead key.
class KeyCharacters {
public:
    explicit KeyCharacters(const qv::KeyboardLayout& layout) {
        for (std::uint32_t c = 0x20; c <= 0xFFFF; ++c) {
            const auto ch = static_cast<char16_t>(c);
            if (ch == 0x7F || (ch >= 0xD800 && ch <= 0xDFFF)) continue;
            const std::int16_t scan = layout.vkKeyScan(ch);
            if (scan == -1) continue;
            const auto bits = static_cast<std::uint16_t>(scan);
            const std::uint16_t vk = bits & 0xFF;
            const std::uint16_t state = bits >> 8;
            if (state > 1 || vk == 0) continue;
            if (layout.keyOutput(vk, state == 1, false) != qv::KeyOutput{qv::KeyOutput::Kind::Character, ch}) continue;
            const auto [it, added] = map_.emplace(std::make_pair(vk, state == 1), ch);
            check(added || it->second == ch, "the fake layout types two characters with one key");
        }
    }
    // The character, or -1 when the key types none.
    int character(std::uint16_t vk, bool shift) const {
        const auto it = map_.find(std::make_pair(vk, shift));
        return it == map_.end() ? -1 : it->second;
    }

private:
    std::map<std::pair<std::uint16_t, bool>, char16_t> map_;
};

inline const KeyCharacters& keyCharactersFor(const qv::KeyboardLayout& layout) {
    static const KeyCharacters us(usLayout());
    static const KeyCharacters german(germanLayout());
    return &layout == &germanLayout() ? german : us;
}

inline void FuzzPlatform::take(const KeyEvent& e) {
    if (e.kind == KeyEvent::Kind::Unicode) {
        if (!e.up) input_.push_back(static_cast<char16_t>(e.scan));
        return;
    }
    if (e.vk == kVkShift) {
        shift_ = !e.up;
        return;
    }
    if (e.up) return;
    if (e.vk == 0x0D) {
        entered.push_back(input_);
        input_.clear();
        return;
    }
    const int ch = keyCharactersFor(layout_).character(e.vk, shift_);
    check(ch >= 0, "a key event of a line types no character");
    input_.push_back(static_cast<char16_t>(ch));
}

// The text that events of a field text type: the units of the Unicode
// key-downs and the characters of the key-downs under the Shift state of the
// moment. Field texts never use Ctrl or Alt, and every key types a character.
inline std::u16string typedText(const std::vector<KeyEvent>& events, const qv::KeyboardLayout& layout) {
    const KeyCharacters& keys = keyCharactersFor(layout);
    std::u16string text;
    bool shift = false;
    for (const KeyEvent& e : events) {
        if (e.kind == KeyEvent::Kind::Unicode) {
            if (!e.up) text.push_back(static_cast<char16_t>(e.scan));
            continue;
        }
        check(e.vk != kVkControl && e.vk != kVkMenu, "a field text pressed Ctrl or Alt");
        if (e.vk == kVkShift) {
            shift = !e.up;
            continue;
        }
        if (e.up) continue;
        const int ch = keys.character(e.vk, shift);
        if (ch < 0) {
            std::fprintf(stderr, "virtual key 0x%02X shift %d\n", e.vk, shift ? 1 : 0);
            fail("a key event of a field text types no character");
        }
        text.push_back(static_cast<char16_t>(ch));
    }
    return text;
}

// Checks every run of the driver shares: the keys are balanced at the end
// (also when typing stopped early), the count is bounded, and the result says
// what happened.
inline void checkDriverRun(const FuzzPlatform& platform, qv::TypeResult result, std::size_t maxEvents) {
    checkKeysBalanced(platform.events());
    check(platform.sent.size() <= maxEvents, "the driver sent more events than the bound");
    // A run either loses the focus or has events refused, never both.
    if (platform.refused && !platform.entered.empty()) {
        // Windows took Enter's key-down and refused its key-up: the line went in.
        check(result == qv::TypeResult::Done, "the line was entered but the driver did not say so");
    } else if (platform.refused) {
        check(result == qv::TypeResult::Refused, "Windows refused events but the driver did not say so");
    } else if (platform.lost) {
        check(result == qv::TypeResult::FocusLost, "the focus was lost but the driver did not say so");
    } else {
        check(result == qv::TypeResult::Done, "the driver gave up with nothing wrong");
    }
    if (result != qv::TypeResult::Done) check(platform.entered.empty(), "a line was entered though typing stopped");
}

}  // namespace qvfuzz

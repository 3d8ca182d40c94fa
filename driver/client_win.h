// The client driver's Windows side: the real ClientPlatform.
#pragma once

#include <windows.h>

#include <functional>

#include "driver/client.h"

namespace qv {

// A keyboard layout of Windows (an HKL): the client's, not necessarily ours.
class Win32KeyboardLayout final : public KeyboardLayout, private ToUnicodeCall, private InputMethodCall {
public:
    // Call before the other queries: they all answer for the layout stored here, and composes_ is
    // worked out once per call, not per character.
    void use(HKL layout);

    std::int16_t vkKeyScan(char16_t ch) const override;
    std::uint16_t scanCode(std::uint16_t vk) const override;
    KeyOutput keyOutput(std::uint16_t vk, bool shift, bool capsLock) const override;
    char16_t ansiChar(std::uint8_t byte) const override;
    bool composes() const override { return composes_; }

private:
    // Runs ToUnicodeEx for keyOutputOf, which reads a negative result as a dead key.
    int call(std::uint16_t vk, const std::uint8_t (&state)[256], char16_t* out, int capacity) const override;
    bool isInputMethod(std::uintptr_t layout) const override;

    HKL layout_ = nullptr;
    bool composes_ = false;
};

class Win32ClientPlatform final : public ClientPlatform {
public:
    // processMessages handles our own pending window messages (the
    // application's processMessages).
    explicit Win32ClientPlatform(std::function<void()> processMessages)
        : processMessages_(std::move(processMessages)) {}

    WindowId findWindow(std::u16string_view className) override;
    bool isIconic(WindowId window) override;
    void restore(WindowId window) override;
    void allowForeground(WindowId window) override;
    bool setForeground(WindowId window) override;
    WindowId foregroundWindow() override;
    // Gives 0 when the focus is on the window itself or outside it, and when the thread query
    // fails.
    WindowId focusedChild(WindowId window) override;
    Front front() override;
    std::u16string className(WindowId window) override;
    bool hasChildWindows(WindowId window) override;
    bool isDescendant(WindowId ancestor, WindowId window) override;
    bool exists(WindowId window) override;
    // Window 0 asks about our own process, so the two levels can be compared.
    std::optional<std::uint32_t> integrityLevel(WindowId window) override;
    bool keyDown(std::uint16_t vk) override;
    // Returns the one shared layout_, so a later call for another window also changes what earlier
    // references answer.
    const KeyboardLayout& layoutOf(WindowId window) override;
    bool isUnicode(WindowId window) override;
    bool fitsAnsiCodePage(std::u16string_view text) override;
    std::optional<std::size_t> textLength(WindowId edit) override;
    // With a reported length of 5, it offers room for 7 units including the terminator, so a text
    // that grew comes back as 6. A failed length query leaves text untouched; a failed read
    // empties it.
    bool readText(WindowId edit, SecretText& text) override;
    bool clearText(WindowId edit) override;
    bool roundTrip(WindowId window) override;
    // Returns how many events SendInput inserted, which can be fewer than were passed.
    std::size_t send(const Stroke& events) override;
    void processMessages() override;
    void waitForMessages(unsigned milliseconds) override;
    void answerSentMessages(unsigned milliseconds) override;
    std::uint64_t tickMilliseconds() override;
    void beep() override;

private:
    // Asks Windows only when the handle differs from the last one.
    DWORD threadOf(HWND window);

    std::function<void()> processMessages_;
    Win32KeyboardLayout layout_;
    // The thread of the window asked about last: the client's, asked before
    // every stroke.
    HWND lastWindow_ = nullptr;
    DWORD lastThread_ = 0;
};

inline HWND toHwnd(WindowId id) { return reinterpret_cast<HWND>(id); }
inline WindowId toWindowId(HWND hwnd) { return reinterpret_cast<WindowId>(hwnd); }

}  // namespace qv

// The client driver's Windows side: the real ClientPlatform.
#pragma once

#include <windows.h>

#include <functional>

#include "driver/client.h"

namespace qv {

class Win32ClientPlatform final : public ClientPlatform {
public:
    // processMessages handles our own pending window messages (the
    // application's processMessages).
    explicit Win32ClientPlatform(std::function<void()> processMessages)
        : processMessages_(std::move(processMessages)) {}

    std::int16_t vkKeyScan(char16_t ch) const override;
    std::uint16_t scanCode(std::uint16_t vk) const override;
    bool isDeadKey(std::uint16_t vk, bool shift) const override;
    char16_t ansiChar(std::uint8_t byte) const override;

    WindowId findWindow(std::u16string_view className) override;
    bool isIconic(WindowId window) override;
    void restore(WindowId window) override;
    void bringToTop(WindowId window) override;
    WindowId foregroundWindow() override;
    bool focusIsIn(WindowId window) override;
    std::size_t send(const Stroke& events) override;
    void processMessages() override;
    void waitForMessages(unsigned milliseconds) override;
    std::uint64_t tickMilliseconds() override;
    void beep() override;

private:
    std::function<void()> processMessages_;
};

inline HWND toHwnd(WindowId id) { return reinterpret_cast<HWND>(id); }
inline WindowId toWindowId(HWND hwnd) { return reinterpret_cast<WindowId>(hwnd); }

}  // namespace qv

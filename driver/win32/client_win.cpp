// The real ClientPlatform: Win32 window lookup, activation and SendInput.
#include "driver/win32/client_win.h"

#include <string>
#include <vector>

namespace qv {

// Answers the planner's keyboard questions from Windows and carries out the window and typing
// steps on the client. A planned stroke reaches send, which turns each KeyEvent into one INPUT and
// passes the whole array to a single SendInput call, so a Shift and its key go in together.
// Waiting and message handling are separate steps, and the caller alternates them to stay
// responsive.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

std::int16_t Win32ClientPlatform::vkKeyScan(char16_t ch) const {
    // The layout of our own thread, which follows the user's input language.
    return static_cast<std::int16_t>(VkKeyScanW(static_cast<wchar_t>(ch)));
}

std::uint16_t Win32ClientPlatform::scanCode(std::uint16_t vk) const {
    return static_cast<std::uint16_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) & 0xFF);
}

bool Win32ClientPlatform::isDeadKey(std::uint16_t vk) const {
    // MAPVK_VK_TO_CHAR sets the top bit for a dead key.
    return (MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x80000000u) != 0;
}

char16_t Win32ClientPlatform::ansiChar(std::uint8_t byte) const {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
    // When the byte does not convert to exactly one unit, its own value is the answer: 0xE9
    // becomes U+00E9.
    if (MultiByteToWideChar(CP_ACP, 0, &in, 1, &out, 1) != 1) return static_cast<char16_t>(byte);
    return static_cast<char16_t>(out);
}

WindowId Win32ClientPlatform::findWindow(std::u16string_view className) {
    const std::wstring name(className.begin(), className.end());
    return toWindowId(FindWindowW(name.c_str(), nullptr));
}

bool Win32ClientPlatform::isIconic(WindowId window) { return IsIconic(toHwnd(window)) != FALSE; }

void Win32ClientPlatform::restore(WindowId window) { ShowWindow(toHwnd(window), SW_RESTORE); }

void Win32ClientPlatform::bringToTop(WindowId window) { BringWindowToTop(toHwnd(window)); }

WindowId Win32ClientPlatform::foregroundWindow() { return toWindowId(GetForegroundWindow()); }

bool Win32ClientPlatform::focusIsIn(WindowId window) {
    const HWND hwnd = toHwnd(window);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info)) return false;
    // IsChild is false for the window itself, so that case is compared first; a focused descendant
    // at any depth counts too.
    return info.hwndFocus == hwnd || (info.hwndFocus && IsChild(hwnd, info.hwndFocus));
}

std::size_t Win32ClientPlatform::send(const Stroke& events) {
    if (events.empty()) return 0;
    std::vector<INPUT> inputs(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const KeyEvent& e = events[i];
        KEYBDINPUT& k = inputs[i].ki;
        inputs[i].type = INPUT_KEYBOARD;
        if (e.kind == KeyEvent::Kind::Unicode) {
            k.wVk = 0;
            // A Unicode event carries its UTF-16 unit in the scan field, and SendInput requires
            // the virtual key to be 0 with it.
            k.wScan = e.scan;
            k.dwFlags = KEYEVENTF_UNICODE;
        } else {
            k.wVk = e.vk;
            k.wScan = e.scan;
            k.dwFlags = 0;
        }
        // Added to the flags already chosen: a Unicode release carries both, 0x0004 | 0x0002 =
        // 0x0006.
        if (e.up) k.dwFlags |= KEYEVENTF_KEYUP;
    }
    const UINT inserted = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // The events may carry a password's characters.
    SecureZeroMemory(inputs.data(), inputs.size() * sizeof(INPUT));
    // SendInput can insert fewer events than asked, so a result below events.size() means the
    // stroke did not go in whole.
    return inserted;
}

void Win32ClientPlatform::processMessages() {
    if (processMessages_) processMessages_();
}

void Win32ClientPlatform::waitForMessages(unsigned milliseconds) {
    // With no handles to wait for, this returns on new input or at the timeout; it dispatches
    // nothing itself.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

std::uint64_t Win32ClientPlatform::tickMilliseconds() { return GetTickCount64(); }

void Win32ClientPlatform::beep() { MessageBeep(0); }

}  // namespace qv

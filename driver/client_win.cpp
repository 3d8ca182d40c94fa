// The real ClientPlatform: Win32 window lookup, activation and SendInput.
#include "driver/client_win.h"

#include <string>
#include <vector>

namespace qv {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

std::int16_t Win32ClientPlatform::vkKeyScan(char16_t ch) const {
    // The layout of our own thread, which follows the user's input language.
    return static_cast<std::int16_t>(VkKeyScanW(static_cast<wchar_t>(ch)));
}

std::uint16_t Win32ClientPlatform::scanCode(std::uint16_t vk) const {
    return static_cast<std::uint16_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) & 0xFF);
}

bool Win32ClientPlatform::isDeadKey(std::uint16_t vk, bool shift) const {
    // MapVirtualKey knows only the key's unshifted character, so ask what
    // the key gives in the shift state the stroke will use. ToUnicodeEx
    // returns -1 for a dead key.
    const HKL layout = GetKeyboardLayout(0);
    BYTE state[256] = {};
    if (shift) state[VK_SHIFT] = 0x80;
    wchar_t out[8];
    // Flag 4: leave the layout's dead-key state alone (Windows 10 1607 on).
    constexpr UINT kKeepState = 4;
    const UINT scan = MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout);
    if (ToUnicodeEx(vk, scan, state, out, 8, kKeepState, layout) >= 0) return false;
    // Where the flag is not known, the dead key is now pending in our
    // thread's keyboard state and would change the next character our own
    // windows are typed: a space completes it. A few tries at most (a space
    // that is itself dead would need a second).
    const BYTE noKeys[256] = {};
    const UINT spaceScan = MapVirtualKeyExW(VK_SPACE, MAPVK_VK_TO_VSC, layout);
    for (int i = 0; i < 4 && ToUnicodeEx(VK_SPACE, spaceScan, noKeys, out, 8, kKeepState, layout) < 0; ++i) {
    }
    return true;
}

char16_t Win32ClientPlatform::ansiChar(std::uint8_t byte) const {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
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
    // A child: the window itself holding the focus is no input line. Windows
    // (and Wine) give a newly activated window the focus itself until it
    // moves the focus on to its input line, and keys sent meanwhile are lost.
    return info.hwndFocus && IsChild(hwnd, info.hwndFocus);
}

std::size_t Win32ClientPlatform::send(const Stroke& events) {
    if (events.empty()) return 0;
    // The events may carry a password's characters: the array is wiped when freed.
    std::vector<INPUT, WipingAllocator<INPUT>> inputs(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const KeyEvent& e = events[i];
        KEYBDINPUT& k = inputs[i].ki;
        inputs[i].type = INPUT_KEYBOARD;
        if (e.kind == KeyEvent::Kind::Unicode) {
            k.wVk = 0;
            k.wScan = e.scan;
            k.dwFlags = KEYEVENTF_UNICODE;
        } else {
            k.wVk = e.vk;
            k.wScan = e.scan;
            k.dwFlags = 0;
        }
        if (e.up) k.dwFlags |= KEYEVENTF_KEYUP;
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Win32ClientPlatform::processMessages() {
    if (processMessages_) processMessages_();
}

void Win32ClientPlatform::waitForMessages(unsigned milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

std::uint64_t Win32ClientPlatform::tickMilliseconds() { return GetTickCount64(); }

void Win32ClientPlatform::beep() { MessageBeep(0); }

}  // namespace qv

// The real ClientPlatform: Win32 window lookup, activation, reading the
// client's input line from outside, and SendInput.
#include "driver/client_win.h"

#include <string>
#include <vector>

namespace qv {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

// ---------------------------------------------------------------- the client's keyboard layout

std::int16_t Win32KeyboardLayout::vkKeyScan(char16_t ch) const {
    return static_cast<std::int16_t>(VkKeyScanExW(static_cast<wchar_t>(ch), layout_));
}

std::uint16_t Win32KeyboardLayout::scanCode(std::uint16_t vk) const {
    return static_cast<std::uint16_t>(MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout_) & 0xFF);
}

KeyOutput Win32KeyboardLayout::keyOutput(std::uint16_t vk, bool shift, bool capsLock) const {
    BYTE state[256] = {};
    if (shift) state[VK_SHIFT] = 0x80;
    if (capsLock) state[VK_CAPITAL] = 0x01;  // the toggle bit
    wchar_t out[8];
    // Flag 4: leave the layout's dead-key state alone (Windows 10 1607 on).
    constexpr UINT kKeepState = 4;
    const UINT scan = MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout_);
    const int n = ToUnicodeEx(vk, scan, state, out, 8, kKeepState, layout_);
    if (n == 1) return KeyOutput{KeyOutput::Kind::Character, static_cast<char16_t>(out[0])};
    if (n >= 0) return KeyOutput{};
    // Where the flag is not known, the dead key is now pending in our
    // thread's keyboard state and would change the next character our own
    // windows are typed: a space completes it. A few tries at most (a space
    // that is itself dead would need a second).
    const BYTE noKeys[256] = {};
    const UINT spaceScan = MapVirtualKeyExW(VK_SPACE, MAPVK_VK_TO_VSC, layout_);
    for (int i = 0; i < 4 && ToUnicodeEx(VK_SPACE, spaceScan, noKeys, out, 8, kKeepState, layout_) < 0; ++i) {
    }
    return KeyOutput{KeyOutput::Kind::Dead, 0};
}

char16_t Win32KeyboardLayout::ansiChar(std::uint8_t byte) const {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &in, 1, &out, 1) != 1) return static_cast<char16_t>(byte);
    return static_cast<char16_t>(out);
}

// ---------------------------------------------------------------- the client's windows

WindowId Win32ClientPlatform::findWindow(std::u16string_view className) {
    const std::wstring name(className.begin(), className.end());
    return toWindowId(FindWindowW(name.c_str(), nullptr));
}

bool Win32ClientPlatform::isIconic(WindowId window) { return IsIconic(toHwnd(window)) != FALSE; }

// ShowWindow and BringWindowToTop wait for the window's thread to carry the
// request out: a client that has stopped answering would hang us with it.
// The asynchronous forms post the request and return.
void Win32ClientPlatform::restore(WindowId window) { ShowWindowAsync(toHwnd(window), SW_RESTORE); }

void Win32ClientPlatform::bringToTop(WindowId window) {
    SetWindowPos(toHwnd(window), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}

WindowId Win32ClientPlatform::foregroundWindow() { return toWindowId(GetForegroundWindow()); }

DWORD Win32ClientPlatform::threadOf(HWND window) {
    if (window != lastWindow_) {
        lastWindow_ = window;
        lastThread_ = GetWindowThreadProcessId(window, nullptr);
    }
    return lastThread_;
}

ClientPlatform::Front Win32ClientPlatform::front() {
    // Thread 0: the foreground thread, whose active window is the foreground window.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(0, &info)) return {};
    return {toWindowId(info.hwndActive), toWindowId(info.hwndFocus)};
}

WindowId Win32ClientPlatform::focusedChild(WindowId window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(threadOf(toHwnd(window)), &info)) return 0;
    const HWND focus = info.hwndFocus;
    // A descendant: the window itself holding the focus is no input line.
    // Windows (and Wine) give a newly activated window the focus itself
    // until it moves the focus on to its input line, and keys sent meanwhile
    // are lost.
    return focus && IsChild(toHwnd(window), focus) ? toWindowId(focus) : 0;
}

std::u16string Win32ClientPlatform::className(WindowId window) {
    wchar_t name[256];
    const int n = GetClassNameW(toHwnd(window), name, 256);
    return n > 0 ? std::u16string(reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(n)) : std::u16string();
}

bool Win32ClientPlatform::exists(WindowId window) { return IsWindow(toHwnd(window)) != FALSE; }

const KeyboardLayout& Win32ClientPlatform::layoutOf(WindowId window) {
    // The client reads its keys with the input language of its own thread,
    // which Windows may keep per application window.
    layout_.use(GetKeyboardLayout(threadOf(toHwnd(window))));
    return layout_;
}

// ---------------------------------------------------------------- the input line, read from outside

namespace {

// Every message to the client's windows has a time limit: a client that has
// stopped answering (or answers slowly) costs us kMessageTimeoutMs, never a
// hang. Windows copies the text of WM_GETTEXT and WM_SETTEXT across processes.
bool sendWithTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR& result) {
    return SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &result) != 0;
}

}  // namespace

std::optional<std::size_t> Win32ClientPlatform::textLength(WindowId edit) {
    DWORD_PTR length = 0;
    if (!sendWithTimeout(toHwnd(edit), WM_GETTEXTLENGTH, 0, 0, length)) return std::nullopt;
    return static_cast<std::size_t>(length);
}

bool Win32ClientPlatform::readText(WindowId edit, SecretText& text) {
    const std::optional<std::size_t> length = textLength(edit);
    if (!length) return false;
    // One unit more than the length: a text that grew meanwhile reads as
    // longer than its length, so it cannot pass for the line.
    text.resize(*length + 2);
    DWORD_PTR got = 0;
    if (!sendWithTimeout(toHwnd(edit), WM_GETTEXT, *length + 2, reinterpret_cast<LPARAM>(text.data()), got)) {
        text.resize(0);
        return false;
    }
    text.resize(got <= *length + 1 ? static_cast<std::size_t>(got) : *length + 1);
    return true;
}

bool Win32ClientPlatform::clearText(WindowId edit) {
    DWORD_PTR done = 0;
    return sendWithTimeout(toHwnd(edit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), done) && done != 0;
}

// ---------------------------------------------------------------- keys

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

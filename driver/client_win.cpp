// The real ClientPlatform: Win32 window lookup, activation, reading the
// client's input line from outside, and SendInput.
#include "driver/client_win.h"

#include <imm.h>

#include <string>
#include <vector>

namespace qv {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

// ---------------------------------------------------------------- the client's keyboard layout

void Win32KeyboardLayout::use(HKL layout) {
    layout_ = layout;
    composes_ = composesOf(*this, reinterpret_cast<std::uintptr_t>(layout));
}

bool Win32KeyboardLayout::isInputMethod(std::uintptr_t layout) const {
    return ImmIsIME(reinterpret_cast<HKL>(layout)) != FALSE;
}

std::int16_t Win32KeyboardLayout::vkKeyScan(char16_t ch) const {
    return static_cast<std::int16_t>(VkKeyScanExW(static_cast<wchar_t>(ch), layout_));
}

std::uint16_t Win32KeyboardLayout::scanCode(std::uint16_t vk) const {
    return static_cast<std::uint16_t>(MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout_) & 0xFF);
}

KeyOutput Win32KeyboardLayout::keyOutput(std::uint16_t vk, bool shift, bool capsLock) const {
    return keyOutputOf(*this, vk, shift, capsLock);
}

int Win32KeyboardLayout::call(std::uint16_t vk, const std::uint8_t (&state)[256], char16_t* out, int capacity) const {
    // Flag 4: leave the layout's dead-key state alone (Windows 10 1607 on).
    constexpr UINT kKeepState = 4;
    const UINT scan = MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout_);
    return ToUnicodeEx(vk, scan, state, reinterpret_cast<wchar_t*>(out), capacity, kKeepState, layout_);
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

// ShowWindow waits for the window's thread to carry the request out: a
// client that has stopped answering would hang us with it. ShowWindowAsync
// posts the request and returns.
void Win32ClientPlatform::restore(WindowId window) { ShowWindowAsync(toHwnd(window), SW_RESTORE); }

void Win32ClientPlatform::allowForeground(WindowId window) {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(toHwnd(window), &pid) && pid) AllowSetForegroundWindow(pid);
}

// SetForegroundWindow on another thread's window makes that thread's input
// queue the foreground queue at once and asks the thread, asynchronously, to
// activate the window: it does not wait for a client that has stopped
// answering. GetForegroundWindow may not show the change yet when it returns,
// which is what waitUntilForeground is for.
bool Win32ClientPlatform::setForeground(WindowId window) { return SetForegroundWindow(toHwnd(window)) != FALSE; }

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

bool Win32ClientPlatform::hasChildWindows(WindowId window) { return GetWindow(toHwnd(window), GW_CHILD) != nullptr; }

bool Win32ClientPlatform::isDescendant(WindowId ancestor, WindowId window) {
    return IsChild(toHwnd(ancestor), toHwnd(window)) != FALSE;
}

bool Win32ClientPlatform::exists(WindowId window) { return IsWindow(toHwnd(window)) != FALSE; }

namespace {

// The RID of the process token's mandatory label.
std::optional<std::uint32_t> integrityOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
    std::optional<std::uint32_t> level;
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size && GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
        const PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
        const UCHAR count = *GetSidSubAuthorityCount(sid);
        if (count > 0) level = *GetSidSubAuthority(sid, count - 1u);
    }
    CloseHandle(token);
    return level;
}

}  // namespace

std::optional<std::uint32_t> Win32ClientPlatform::integrityLevel(WindowId window) {
    if (window == 0) return integrityOfProcess(GetCurrentProcess());
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(toHwnd(window), &pid) || !pid) return std::nullopt;
    // The limited query right is what a process of a lower level is granted
    // on one of a higher level.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return std::nullopt;
    const std::optional<std::uint32_t> level = integrityOfProcess(process);
    CloseHandle(process);
    return level;
}

bool Win32ClientPlatform::keyDown(std::uint16_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

const KeyboardLayout& Win32ClientPlatform::layoutOf(WindowId window) {
    // The client reads its keys with the input language of its own thread,
    // which Windows may keep per application window.
    layout_.use(GetKeyboardLayout(threadOf(toHwnd(window))));
    return layout_;
}

// ---------------------------------------------------------------- the input line, read from outside

bool Win32ClientPlatform::isUnicode(WindowId window) { return IsWindowUnicode(toHwnd(window)) != FALSE; }

// An ANSI window of another process shares our system code page. The text
// may be a password: the bytes are wiped when freed.
bool Win32ClientPlatform::fitsAnsiCodePage(std::u16string_view text) {
    if (text.empty()) return true;
    const UINT codePage = GetACP();
    // A system set to UTF-8 has a byte sequence for every character; the
    // used-default flag is not allowed with it.
    if (codePage == CP_UTF8) return true;
    const int units = static_cast<int>(text.size());
    std::vector<char, WipingAllocator<char>> bytes(text.size() * 2 + 1);
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text.data()),
                                      units, bytes.data(), static_cast<int>(bytes.size()), nullptr, &usedDefault);
    return n > 0 && !usedDefault;
}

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

bool Win32ClientPlatform::roundTrip(WindowId window) {
    DWORD_PTR result = 0;
    return sendWithTimeout(toHwnd(window), WM_NULL, 0, 0, result);
}

// ---------------------------------------------------------------- keys

std::size_t Win32ClientPlatform::send(const Stroke& events) {
    if (events.empty()) return 0;
    // The events may carry a password's characters: the array is wiped when freed.
    std::vector<INPUT, WipingAllocator<INPUT>> inputs(events.size());
    static_assert(kKeyEventKeyUp == KEYEVENTF_KEYUP && kKeyEventUnicode == KEYEVENTF_UNICODE);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputRecord r = inputRecordOf(events[i]);
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = r.vk;
        inputs[i].ki.wScan = r.scan;
        inputs[i].ki.dwFlags = r.flags;
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Win32ClientPlatform::processMessages() {
    if (processMessages_) processMessages_();
}

void Win32ClientPlatform::waitForMessages(unsigned milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

// PeekMessage answers the messages sent to this thread before it looks at
// the queue; with PM_QS_SENDMESSAGE it looks at nothing else, and with
// PM_NOREMOVE it takes nothing out.
void Win32ClientPlatform::answerSentMessages(unsigned milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_SENDMESSAGE);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

std::uint64_t Win32ClientPlatform::tickMilliseconds() { return GetTickCount64(); }

void Win32ClientPlatform::beep() { MessageBeep(0); }

}  // namespace qv

// See command_steps.h.
#include "command_steps.h"

#include "standin_log.h"
#include "tests/fixtures/user_visible.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace qvsteps {

// Each static text is searched on its own, so the phrase may sit inside a longer text but never
// match across two statics. With no statics nothing matches, while an empty text matches as soon
// as there is one static.
bool MessageBoxView::says(const std::wstring& text) const {
    for (const std::wstring& s : statics) {
        if (s.find(text) != std::wstring::npos) return true;
    }
    return false;
}

MessageBoxView findMessageBox(DWORD pid) {
    MessageBoxView view;
    // The first match in the order of topLevelWindows wins. #32770 is the system's class for
    // dialogs in general, so a visible standard dialog of the process counts too, not only a
    // MessageBox.
    for (HWND w : e2e::topLevelWindows(pid)) {
        if (e2e::className(w) == L"#32770" && e2e::isVisible(w)) {
            view.box = w;
            break;
        }
    }
    if (!view.box) return view;
    view.caption = e2e::windowText(view.box);
    // The callback has to convert to a plain function pointer and so cannot capture: the view's
    // address travels in the LPARAM. The enumeration ends before the call returns, so the pointer
    // to this local stays valid throughout.
    EnumChildWindows(
        view.box,
        [](HWND c, LPARAM lp) CALLBACK -> BOOL {
            if (e2e::className(c) == L"Static") reinterpret_cast<MessageBoxView*>(lp)->statics.push_back(e2e::windowText(c));
            return TRUE;
        },
        LPARAM(&view));
    return view;
}

MessageBoxView waitMessageBox(DWORD pid, e2e::Ms timeout) {
    MessageBoxView view;
    // Each poll overwrites the outer view, so the caller gets the very snapshot that ended the
    // wait, without a second search that might find the box already gone.
    e2e::waitFor([&] { return (view = findMessageBox(pid)).box != nullptr; }, timeout);
    return view;
}

MessageBoxView expectInformation(DWORD pid, const std::wstring& text) {
    const MessageBoxView box = waitMessageBox(pid);
    if (!box.box) {
        // ADD_FAILURE records the failure but does not leave the function, hence the return. A
        // wrong caption or text below is recorded likewise, and the box is still returned so that
        // the caller can close it.
        ADD_FAILURE() << "no message box";
        return box;
    }
    EXPECT_EQ(box.caption, L"Information");
    EXPECT_TRUE(box.says(text)) << "the box does not say " << e2e::narrow(text) << "; it says "
                                << e2e::narrow(box.statics.empty() ? L"nothing" : box.statics.back());
    return box;
}

bool closeWithEnter(const MessageBoxView& box) {
    // If the box cannot be brought forward, Enter is not pressed at all: it would go to whichever
    // window has the focus.
    if (!box.box || !e2e::activate(box.box)) return false;
    e2e::pressKey(VK_RETURN);
    return e2e::waitFor([&] { return !IsWindow(box.box) || !e2e::isVisible(box.box); });
}

namespace {

constexpr wchar_t kThiefClass[] = L"QuorvaneTestThief";

// Set once a thief's window has been active (GWLP_USERDATA).
LRESULT CALLBACK thiefProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Only the low word holds the activation state; the high word tells whether the window is
    // minimized.
    if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
        SetWindowLongPtrW(h, GWLP_USERDATA, 1);
        // Creating the visible frame can activate it before the edit exists, so the lookup may
        // give null. Returning 0 keeps DefWindowProcW from putting the focus on the frame itself.
        if (HWND edit = GetDlgItem(h, 1)) SetFocus(edit);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

Thief::Thief(POINT at) {
    // Registered once per process, since registering the same class name again would fail. A
    // failed attempt is remembered as 0, so later thieves throw as well.
    static const ATOM cls = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = thiefProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = kThiefClass;
        return RegisterClassW(&wc);
    }();
    if (!cls) throw std::runtime_error("cannot register the thief's window class");
    frame_ = CreateWindowExW(0, kThiefClass, L"thief", WS_OVERLAPPEDWINDOW | WS_VISIBLE, at.x, at.y, 300, 90, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!frame_) throw std::runtime_error("cannot create the thief window");
    // The child id 1, passed in the menu argument, is what thiefProc looks up to hand over the
    // focus.
    edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 4, 4, 280, 24,
                            frame_, HMENU(INT_PTR(1)), GetModuleHandleW(nullptr), nullptr);
    if (!edit_) throw std::runtime_error("cannot create the thief's edit");
    // A limit of 0 means the largest the control allows, so a long run of stray keys is not cut
    // off at the default limit.
    SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
    e2e::waitFor([&] { return e2e::isVisible(frame_); });
}

Thief::~Thief() {
    // This destroys the child edit too. DestroyWindow works only on the thread that made the
    // window, so a Thief must end on the thread it began on.
    if (frame_) DestroyWindow(frame_);
}

std::wstring Thief::text() const {
    e2e::pumpMessages();
    return e2e::windowText(edit_);
}

void Thief::grab() const {
    // A click into its edit, as the user's: Windows lets a window the user
    // clicks come forward whoever holds the front. The click is read on
    // this thread, so wait (pumping) until it has made the window active.
    SetWindowLongPtrW(frame_, GWLP_USERDATA, 0);
    // The flag was cleared just before, so an activation from creation or an earlier grab cannot
    // satisfy the wait below.
    e2e::clickCenter(edit_);
    if (!e2e::waitFor([&] { return GetWindowLongPtrW(frame_, GWLP_USERDATA) != 0; }))
        throw std::runtime_error("the thief's window did not become active after a click into it");
}

CapsLockOn::~CapsLockOn() {
    if (on_) off();
}

bool CapsLockOn::off() {
    if (!on_) return true;
    // Cleared before the key press, so the destructor does not try again even if this attempt
    // fails.
    on_ = false;
    return press(false);
}

// What the client's input line gets from the A key, removed again.
std::wstring CapsLockOn::readA() const {
    e2e::pressKey('A');
    std::wstring got;
    // The letter arrives asynchronously, so the line is polled until it holds something. It must
    // be empty beforehand, or the old text would be taken for the letter; a timeout gives an empty
    // string.
    e2e::waitFor([&] { return !(got = inputLineText(client_)).empty(); });
    setText(client_.input(), L"");
    return got;
}

namespace {

// Caps Lock as the client's own thread reads it; nothing when it does not
// answer.
std::optional<bool> clientCapsLock(const e2e::StandInClient& client) {
    static const UINT request = RegisterWindowMessageW(standin::kCapsLockMessage);
    DWORD_PTR answer = 0;
    // An answer of 0 is what a window gives for a message it does not handle, so it counts as no
    // answer. Of the others, 2 means on and the rest mean off.
    if (!SendMessageTimeoutW(client.hwnd(), request, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) || answer == 0)
        return std::nullopt;
    return answer == 2;
}

// What the A key types on the client's keyboard layout with Caps Lock on or
// off: nothing when the layout has no character there (Wine's Greek X
// keymap gives the letter keys none).
std::wstring aKeyTypes(const e2e::StandInClient& client, bool capsLock) {
    // Keyboard layouts belong to threads, so the client's is asked for, not this test's own.
    const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(client.hwnd(), nullptr));
    BYTE keys[256] = {};
    // In a key-state array the low bit is the toggle; the high bit would mean that the key is held
    // down.
    if (capsLock) keys[VK_CAPITAL] = 1;
    wchar_t out[8] = {};
    const UINT scan = MapVirtualKeyExW('A', MAPVK_VK_TO_VSC, layout);
    // Flag 4: the keyboard's dead-key state is left alone.
    const int n = scan ? ToUnicodeEx('A', scan, keys, out, 8, 4, layout) : 0;
    // A negative count means a dead key and 0 no character. Both become an empty string, which
    // makes press() skip the typing check.
    return n > 0 ? std::wstring(out, size_t(n)) : std::wstring();
}

}  // namespace

// Turned on or off with the Caps Lock key, as the user does, until the
// client's thread reads it so; and where its layout has a letter on the A
// key, that key then types the letter in the case Caps Lock gives it.
bool CapsLockOn::press(bool wanted) const {
    if (!e2e::activate(client_.hwnd())) return false;
    // The key is a toggle, so pressing it when the state is already right would turn it the wrong
    // way.
    if (clientCapsLock(client_) != wanted) e2e::pressKey(VK_CAPITAL);
    // An empty optional equals neither true nor false, so a client that gives no answer keeps the
    // poll going and ends as a failure.
    if (!e2e::waitFor([&] { return clientCapsLock(client_) == wanted; })) return false;
    const std::wstring expected = aKeyTypes(client_, wanted);
    return expected.empty() || readA() == expected;
}

void keyEvent(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (SendInput(1, &in, sizeof in) != 1) throw std::runtime_error("SendInput refused a key");
}

void setText(HWND w, const std::wstring& text) {
    DWORD_PTR result = 0;
    // Two results are checked: the call's own, which is 0 on a timeout or a hung window, and the
    // window's answer to WM_SETTEXT. The system carries the text into the other process.
    if (!SendMessageTimeoutW(w, WM_SETTEXT, 0, LPARAM(text.c_str()), SMTO_ABORTIFHUNG, 5000, &result) || !result)
        throw std::runtime_error("WM_SETTEXT was not taken");
    if (e2e::windowText(w) != text) throw std::runtime_error("the field does not hold the text set");
}

std::string modifiersDown() {
    std::string mods;
    auto add = [&](int vk, const char* name) {
        // The high bit means down now; the low bit is ignored.
        if (GetAsyncKeyState(vk) & 0x8000) {
            if (!mods.empty()) mods += ',';
            mods += name;
        }
    };
    add(VK_SHIFT, "shift");
    add(VK_CONTROL, "ctrl");
    add(VK_MENU, "alt");
    return mods.empty() ? "none" : mods;
}

std::wstring memo(size_t n, int greekEvery) {
    static const wchar_t* const kLatin[] = {L"Hello", L"memo", L"Quick", L"brown", L"Fox", L"jumps"};
    static const wchar_t* const kGreek[] = {L"Καλημέρα", L"κόσμε", L"Αθήνα", L"ψάρι"};
    std::wstring text;
    // For example, memo(20, 3) joins "Hello0 ", "memo1 " and "Αθήνα2 ", which is 20 units, and the
    // last space then becomes a full stop. Word 2 is Greek because 2 % 3 equals 3 - 1.
    for (size_t i = 0; text.size() < n; ++i) {
        const bool greek = greekEvery > 0 && i % size_t(greekEvery) == size_t(greekEvery - 1);
        text += greek ? kGreek[i % 4] : kLatin[i % 6];
        text += std::to_wstring(i);
        text += L' ';
    }
    text.resize(n);
    if (!text.empty() && text.back() == L' ') text.back() = L'.';
    return text;
}

size_t lineBytes(const std::wstring& line) {
    const std::wstring sent = line.starts_with(L'/') ? line.substr(1) : line;
    // WideCharToMultiByte treats a length of 0 as an error, so the empty line is answered here
    // with just its CR LF. Otherwise "/é" gives 2 + 2 = 4 bytes.
    if (sent.empty()) return 2;
    return size_t(WideCharToMultiByte(CP_UTF8, 0, sent.data(), int(sent.size()), nullptr, 0, nullptr, nullptr)) + 2;
}

std::wstring memoToTheLimit(const std::wstring& nick, int greekEvery) {
    const std::wstring prefix = L"/memoserv send " + nick + L" ";
    // The memo alone has as many units as the limit has bytes, so with the prefix it starts out
    // too long and the first loop trims it. Dropping a Greek letter frees two bytes: from one byte
    // over, the line lands one under, and a single x fills it. The nick must leave room for the
    // emoji.
    std::wstring text = L"\U0001F600 " + memo(fixture::kMaxLineBytes, greekEvery);
    while (lineBytes(prefix + text) > fixture::kMaxLineBytes) text.pop_back();
    if (text.back() == L' ') text.back() = L'.';
    while (lineBytes(prefix + text) < fixture::kMaxLineBytes) text += L'x';  // one byte each
    return text;
}

Started::Started() {
    try {
        app.dismissAbout();
    } catch (const std::exception& e) {
        // The desktop is described inside the handler, while app still exists: once the
        // constructor throws, app is destroyed. The original message stays at the front.
        const HWND fg = e2e::foregroundWindow();
        const e2e::ThreadFocus f = e2e::threadFocus(app.form());
        throw std::runtime_error(std::string(e.what()) + " (foreground: " + e2e::narrow(e2e::className(fg)) +
                                 (fg && e2e::processOf(fg) == app.process().pid() ? " of Quorvane" : "") +
                                 "; main window " + (e2e::isEnabled(app.form()) ? "enabled" : "disabled") +
                                 ", its thread's active window " + e2e::narrow(e2e::className(f.active)) +
                                 ", focus " + e2e::narrow(e2e::className(f.focus)) + "; About boxes " +
                                 std::to_string(app.aboutBoxCount()) + ")");
    }
}

std::wstring inputLineText(const e2e::StandInClient& client) {
    HWND input = client.input();
    if (!input || !IsWindow(input)) return {};
    try {
        return e2e::windowText(input);
    } catch (const std::exception&) {
        // The window can go away between the IsWindow check and the read, so a failed read also
        // counts as no text.
        return {};
    }
}

bool atMostTheStrokeInFlight(const std::wstring& stray) {
    // Two units pass only as a high surrogate followed by a low one, so an emoji passes but "ab",
    // which takes two strokes, does not.
    return stray.empty() || stray.size() == 1 ||
           (stray.size() == 2 && IS_HIGH_SURROGATE(stray[0]) && IS_LOW_SURROGATE(stray[1]));
}

void expectStaysOpen(Started& s, const MessageBoxView& box) {
    // ASSERT_TRUE leaves only this function, so a caller that must stop has to check for a fatal
    // failure itself.
    ASSERT_TRUE(closeWithEnter(box));
    EXPECT_TRUE(e2e::waitFor([&] { return e2e::isEnabled(s.app.form()); }));
    EXPECT_TRUE(s.app.process().running());
}

std::wstring fillSend(Started& s, const std::wstring& nick, size_t memoLength, int greekEvery) {
    const std::wstring text = memo(memoLength, greekEvery);
    s.app.fill("memo_send.nick", nick);
    // setText replaces what the field held, so the leading space is put back with the text. That
    // space is the one between nick and memo in the returned line. Clicking the button is left to
    // the caller.
    setText(s.app.control("memo_send.text"), L" " + text);
    return L"/memoserv send " + nick + L" " + text;
}

void clickAndExpectLine(e2e::StandInClient& mirc, Started& s, const char* button, const std::wstring& line) {
    s.app.click(button);
    const auto lines = mirc.waitLines(1);
    // The foreground and focus are read right after the wait, so that a failure message shows the
    // desktop as it was when the line did not come.
    const HWND fg = e2e::foregroundWindow();
    const e2e::ThreadFocus clientFocus = e2e::threadFocus(mirc.hwnd());
    // Exactly one line is required before lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << "the foreground: " << e2e::narrow(e2e::className(fg))
                                << "; the client's active window " << e2e::narrow(e2e::className(clientFocus.active))
                                << ", its focus " << e2e::narrow(e2e::className(clientFocus.focus))
                                << "; the client's input line holds \"" << e2e::narrow(inputLineText(mirc))
                                << "\"; Quorvane " << (s.app.process().running() ? "runs" : "has ended")
                                << "; its message box: "
                                << e2e::narrow(findMessageBox(s.app.process().pid()).statics.empty()
                                                   ? L"none"
                                                   : findMessageBox(s.app.process().pid()).statics.back());
    EXPECT_EQ(lines[0].text, line) << e2e::narrow(lines[0].text);
    EXPECT_EQ(lines[0].mods, "none");
    // Waiting for the exit first gives the two checks below their meaning: before it, the program
    // could still be typing or releasing keys.
    EXPECT_EQ(s.app.waitExit(), 0u);
    // Once it has gone: nothing more typed, and no key left down.
    EXPECT_EQ(mirc.lines().size(), 1u);
    EXPECT_EQ(modifiersDown(), "none");
}

}  // namespace qvsteps

// Stand-in for the IRC client in end-to-end tests.
//
// A top-level window of class "mirc32" with a single-line input line (which
// holds the focus whenever the window is active) and a read-only list of the
// lines entered. Each time Enter reaches the input line, the line is appended
// to the log file (format in standin_log.h) together with the modifier keys
// down at that moment, and the input line is cleared.
//
//   fakemirc.exe --log PATH [--minimized] [--pos X Y] [--class NAME]
//                [--enter-on-char] [--focus-delay MS] [--hand-off]
//                [--irc PORT NICK]
//
//   --class NAME      the main window's class ("mIRC" for the current client)
//   --enter-on-char   a CR or LF character enters the line too, as the Enter
//                     key does (as real clients may)
//   --focus-delay MS  once activated, the input line gets the focus only
//                     after MS milliseconds; keys that arrive before are lost
//   --hand-off        on activation, hands the foreground at once to a second
//                     window of its own (class "StandInElsewhere", with an
//                     edit whose text the tests read): the client never
//                     becomes the window that takes the keys
//   --irc PORT NICK   connects to the IRC server on 127.0.0.1:PORT as NICK and
//                     passes each "/" line entered on to it (standin_irc.h);
//                     what goes to and comes from the server is logged too

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "standin_irc.h"
#include "standin_log.h"

namespace {

struct App {
    HWND frame = nullptr;
    HWND input = nullptr;
    HWND list = nullptr;
    HANDLE log = INVALID_HANDLE_VALUE;
    HFONT font = nullptr;
    int inputHeight = 24;
    // Virtual key of the last key-down seen by the input line: tells the
    // CR/LF character that Enter produces apart from one typed as a character.
    WPARAM lastKey = 0;
    bool enterOnChar = false;
    UINT focusDelayMs = 0;
    HWND elsewhere = nullptr;  // --hand-off: the window that takes the foreground
    std::unique_ptr<StandInIrc> irc;  // --irc: the connection lines are passed on to
};

constexpr UINT_PTR kFocusTimer = 1;
constexpr UINT kHandOff = WM_APP + 1;

std::string toUtf8(const std::wstring& s)
{
    if (s.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// WriteFile on an append handle: each record lands in one call, unbuffered,
// so a test reading the file sees whole lines as soon as they are written.
void writeLog(App& app, const std::wstring& line)
{
    std::string bytes = toUtf8(line) + "\n";
    DWORD written = 0;
    WriteFile(app.log, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    FlushFileBuffers(app.log);
}

// GetKeyState, not GetAsyncKeyState: it is the key state as of the message
// being handled, which is what a real client sees when it reads Enter. The
// asynchronous state could already show a modifier released after Enter.
std::wstring modifiers()
{
    std::wstring mods;
    auto add = [&](int vk, const wchar_t* name) {
        if (GetKeyState(vk) & 0x8000) {
            if (!mods.empty()) mods += L',';
            mods += name;
        }
    };
    add(VK_SHIFT, L"shift");
    add(VK_CONTROL, L"ctrl");
    add(VK_MENU, L"alt");
    return mods.empty() ? L"none" : mods;
}

void enterLine(App& app)
{
    int len = GetWindowTextLengthW(app.input);
    std::wstring text(size_t(len) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(app.input, text.data(), len + 1)));
    std::wstring mods = modifiers();
    std::wstring shown = standin::escape(text);
    writeLog(app, shown + L"\t" + mods);
    if (mods != L"none") shown += L"    [" + mods + L"]";
    LRESULT at = SendMessageW(app.list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
    SendMessageW(app.list, LB_SETTOPINDEX, WPARAM(at), 0);
    SetWindowTextW(app.input, L"");
    if (app.irc) app.irc->enter(text);
}

LRESULT CALLBACK inputProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref)
{
    App& app = *reinterpret_cast<App*>(ref);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:  // Alt+Enter arrives as a system key
        app.lastKey = wp;
        if (wp == VK_RETURN) {
            enterLine(app);
            return 0;
        }
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (wp < 0x20 && app.lastKey == VK_PACKET) {
            // A control character typed as a character (a Unicode event, not
            // a key): CR, LF, Tab or a formatting code. A real client keeps
            // it in the line or, with --enter-on-char, enters the line on CR
            // and LF. A single-line edit would drop it or beep at it.
            if (app.enterOnChar && (wp == L'\r' || wp == L'\n')) {
                enterLine(app);
                return 0;
            }
            if (msg == WM_CHAR) {
                wchar_t s[2] = {wchar_t(wp), 0};
                SendMessageW(h, EM_REPLACESEL, TRUE, LPARAM(s));
            }
            return 0;
        }
        // The character of the Enter key itself (CR, or LF with Ctrl).
        if ((wp == L'\r' || wp == L'\n') && app.lastKey == VK_RETURN) return 0;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(h, inputProc, 1);
        break;
    }
    return DefSubclassProc(h, msg, wp, lp);
}

// The list never keeps the focus: the input line must have it whenever the
// window is active, as in the real client.
LRESULT CALLBACK listProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref)
{
    App& app = *reinterpret_cast<App*>(ref);
    if (msg == WM_SETFOCUS) {
        SetFocus(app.input);
        return 0;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, listProc, 2);
    return DefSubclassProc(h, msg, wp, lp);
}

// --hand-off's other window: an edit that takes the focus whenever the
// window is active, so keys that reach the window land there.
LRESULT CALLBACK elsewhereProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 4, 4, 280,
                                    24, h, HMENU(INT_PTR(standin::kElsewhereEditId)),
                                    reinterpret_cast<CREATESTRUCTW*>(lp)->hInstance, nullptr);
        return edit ? 0 : -1;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
            SetFocus(GetDlgItem(h, standin::kElsewhereEditId));
            return 0;
        }
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

void layout(App& app)
{
    RECT rc;
    GetClientRect(app.frame, &rc);
    int listHeight = rc.bottom - app.inputHeight - 4;
    if (listHeight < 0) listHeight = 0;
    MoveWindow(app.list, 0, 0, rc.right, listHeight, TRUE);
    MoveWindow(app.input, 0, rc.bottom - app.inputHeight, rc.right, app.inputHeight, TRUE);
}

LRESULT CALLBACK frameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    App* app = reinterpret_cast<App*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        app = static_cast<App*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        app->frame = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(app));
        break;
    case WM_CREATE: {
        HINSTANCE inst = reinterpret_cast<CREATESTRUCTW*>(lp)->hInstance;
        app->list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                                    0, 0, 0, 0, h, HMENU(INT_PTR(standin::kListId)), inst, nullptr);
        app->input = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
                                     WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                                     0, 0, 0, 0, h, HMENU(INT_PTR(standin::kInputId)), inst, nullptr);
        if (!app->list || !app->input) return -1;
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
            app->font = CreateFontIndirectW(&ncm.lfMessageFont);
        if (app->font) {
            SendMessageW(app->list, WM_SETFONT, WPARAM(app->font), FALSE);
            SendMessageW(app->input, WM_SETFONT, WPARAM(app->font), FALSE);
        }
        if (HDC dc = GetDC(h)) {  // text height plus the edit's border and margins
            HGDIOBJ old = SelectObject(dc, app->font ? HGDIOBJ(app->font) : GetStockObject(DEFAULT_GUI_FONT));
            TEXTMETRICW tm{};
            if (GetTextMetricsW(dc, &tm)) app->inputHeight = tm.tmHeight + 10;
            SelectObject(dc, old);
            ReleaseDC(h, dc);
        }
        SendMessageW(app->input, EM_SETLIMITTEXT, 0, 0);  // no 32K cap on a pasted line
        SetWindowSubclass(app->input, inputProc, 1, DWORD_PTR(app));
        SetWindowSubclass(app->list, listProc, 2, DWORD_PTR(app));
        return 0;
    }
    case WM_SIZE:
        if (app && app->input) layout(*app);
        return 0;
    case WM_ACTIVATE:
        // Activated and not minimized: the input line takes the focus.
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
            if (app->elsewhere) {
                // No focus here at all; the other window takes the front.
                PostMessageW(h, kHandOff, 0, 0);
            } else if (app->focusDelayMs) {
                // Active with no focus (keys reach the frame and are lost)
                // until the timer gives the input line the focus.
                SetTimer(h, kFocusTimer, app->focusDelayMs, nullptr);
            } else {
                SetFocus(app->input);
            }
            return 0;
        }
        break;
    case WM_TIMER:
        if (wp == kFocusTimer) {
            KillTimer(h, kFocusTimer);
            if (GetActiveWindow() == h) SetFocus(app->input);
            return 0;
        }
        break;
    case kHandOff:
        SetForegroundWindow(app->elsewhere);
        return 0;
    case WM_SETFOCUS:
        if (app->elsewhere || app->focusDelayMs) return 0;
        SetFocus(app->input);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, LPWSTR, int show)
{
    std::wstring logPath;
    bool minimized = false;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    std::wstring className = standin::kWindowClass;
    bool enterOnChar = false;
    UINT focusDelayMs = 0;
    bool handOff = false;
    int ircPort = 0;
    std::string ircNick;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else if (a == L"--minimized") {
            minimized = true;
        } else if (a == L"--pos" && i + 2 < argc) {
            x = _wtoi(argv[++i]);
            y = _wtoi(argv[++i]);
        } else if (a == L"--class" && i + 1 < argc) {
            className = argv[++i];
        } else if (a == L"--enter-on-char") {
            enterOnChar = true;
        } else if (a == L"--focus-delay" && i + 1 < argc) {
            focusDelayMs = UINT(_wtoi(argv[++i]));
        } else if (a == L"--hand-off") {
            handOff = true;
        } else if (a == L"--irc" && i + 2 < argc) {
            ircPort = _wtoi(argv[++i]);
            ircNick = toUtf8(argv[++i]);
        } else {
            return 2;
        }
    }
    LocalFree(argv);
    if (logPath.empty()) return 2;

    App app;
    app.enterOnChar = enterOnChar;
    app.focusDelayMs = focusDelayMs;
    app.log = CreateFileW(logPath.c_str(), FILE_APPEND_DATA,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (app.log == INVALID_HANDLE_VALUE) return 3;
    if (ircPort > 0) {
        try {
            app.irc = std::make_unique<StandInIrc>(std::uint16_t(ircPort), ircNick,
                                                   [&app](const std::wstring& record) { writeLog(app, record); });
        } catch (const std::runtime_error&) {
            return 6;
        }
    }

    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = frameProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = className.c_str();
    if (!RegisterClassExW(&wc)) return 4;

    if (handOff) {
        // Beside the client, so a test sees both.
        WNDCLASSEXW ec{};
        ec.cbSize = sizeof ec;
        ec.lpfnWndProc = elsewhereProc;
        ec.hInstance = inst;
        ec.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        ec.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        ec.lpszClassName = standin::kElsewhereClass;
        if (!RegisterClassExW(&ec)) return 4;
        app.elsewhere = CreateWindowExW(0, standin::kElsewhereClass, L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        x == CW_USEDEFAULT ? 520 : x + 530, y == CW_USEDEFAULT ? 420 : y, 300, 90,
                                        nullptr, nullptr, inst, nullptr);
        if (!app.elsewhere) return 5;
    }

    HWND frame = CreateWindowExW(0, className.c_str(), standin::kWindowTitle, WS_OVERLAPPEDWINDOW,
                                 x, y, 520, 340, nullptr, nullptr, inst, &app);
    if (!frame) return 5;
    ShowWindow(frame, minimized ? SW_SHOWMINNOACTIVE : show);
    UpdateWindow(frame);
    writeLog(app, L"#ready " + std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(frame))));

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    app.irc.reset();  // says QUIT and stops its reader, which logs, before the log closes
    if (app.font) DeleteObject(app.font);
    CloseHandle(app.log);
    return 0;
}

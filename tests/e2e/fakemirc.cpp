// Stand-in for the IRC client in end-to-end tests.
//
// Two shapes, after the window class it is given:
// - "mirc32" (the default, the old client) and any other class: one
//   top-level window with a single-line input line (which holds the focus
//   whenever the window is active) and a read-only list of the lines entered;
// - "mIRC" (the current client; not with --ansi): an MDI frame whose
//   MDICLIENT holds a status window ("mIRC_Status") and a channel window
//   ("mIRC_Channel", with a nick list, a "ListBox"), each with its own input
//   line and list of lines. The channel window is the active one, and its
//   input line has the focus whenever the frame is activated; Ctrl+Tab and a
//   click move to another window, as in the client. A query window
//   ("mIRC_Query", with its input line) opens there when an option asks for
//   one. "The input line" below is the channel's.
// Each time Enter reaches an input line, the line is appended to the log
// file (format in standin_log.h) together with the modifier keys down at
// that moment, and the input line is cleared.
//
// The input line is an EDIT: read from outside, WM_GETTEXT gives everything
// that has arrived in it (control characters included), and WM_SETTEXT or
// EM_SETSEL with WM_CLEAR change it as they change any edit control.
//
//   fakemirc.exe --log PATH [--minimized] [--pos X Y] [--class NAME]
//                [--enter-on-char] [--focus-delay MS] [--hand-off]
//                [--draft TEXT] [--limit N] [--slow-read MS]
//                [--focus-move-after N] [--plain-edit] [--focus-list]
//                [--hang-after N MS] [--add-after N] [--late-chars MS]
//                [--take-after MS] [--enter-elsewhere] [--ansi]
//                [--irc [ADDRESS:]PORT NICK]
//
//   --class NAME      the main window's class ("mIRC" for the current client)
//   --enter-on-char   a CR or LF character enters the line too, as the Enter
//                     key does (as real clients may)
//   --focus-delay MS  once activated, the input line gets the focus only
//                     after MS milliseconds; keys that arrive before are lost
//                     (in the MDI form the focus waits in the active window
//                     itself meanwhile, the way it passes on to its input line)
//   --hand-off        on activation, hands the foreground at once to a second
//                     window of its own (class "StandInElsewhere", with an
//                     edit whose text the tests read): the client never
//                     becomes the window that takes the keys
//   --draft TEXT      the input line starts holding TEXT, a message the user
//                     has begun and not sent
//   --limit N         the input line takes at most N characters; further
//                     ones are dropped, as by an input line with a length
//                     limit (EM_SETLIMITTEXT)
//   --slow-read MS    the client's thread is busy MS milliseconds with every
//                     key it takes from its queue, so keys handed over faster
//                     pile up there and arrive in the input line late
//   --focus-move-after N
//                     once the input line holds N characters typed into it,
//                     the client brings a second window forward inside its
//                     own (a "query", class "StandInQuery"; in the MDI form a
//                     query window opens and becomes the active one) and
//                     moves the focus to that window's input line; the
//                     client stays the foreground window. Lines entered there
//                     are logged with the query marker (standin_log.h).
//   --plain-edit      control characters that arrive as characters act as in
//                     a plain edit control (0x08 deletes, 0x16 pastes the
//                     clipboard, 0x03 copies, 0x18 cuts, 0x1A undoes) instead
//                     of staying in the line as formatting codes
//   --focus-list      the list of lines (in the MDI form the channel's nick
//                     list) holds the focus whenever the window is active, as
//                     after the user clicked a nick in the client's nick
//                     list; the input line never gets it
//   --hang-after N MS once the input line holds N characters typed into it,
//                     the client's thread stops answering for MS
//                     milliseconds (it logs "#hang" first)
//   --add-after N     once the input line holds N characters typed into it,
//                     the client adds a character of its own to it (as a
//                     client completing a nick might; it logs "#added"), and
//                     logs "#after-added" for every character that arrives
//                     in the input line after that
//   --late-chars MS   a character typed into the input line shows there only
//                     MS milliseconds after the client read its key (a
//                     client busy with something else first): it can arrive
//                     after whatever the input line was told meanwhile
//   --take-after MS   Enter logs the line at once but leaves it in the input
//                     line, which empties only MS milliseconds later (a
//                     client busy sending it first); it logs "#taken" just
//                     before it empties
//   --enter-elsewhere when an Enter key-down waits in the client's queue, the
//                     client moves its focus to the query's input line (as
//                     --focus-move-after does) before it reads the key, as
//                     when a private message opens a query just then: the
//                     Enter lands there, and the line stays in the input line
//   --ansi            an ANSI program, as the old 32-bit clients were: its
//                     main window and input line are made with the A
//                     functions and its messages read with GetMessageA, so
//                     the input line holds bytes of the system code page (a
//                     character it has no byte for arrives as "?"); always
//                     the single window
//   --irc [ADDRESS:]PORT NICK
//                     connects to the IRC server at ADDRESS:PORT (ADDRESS
//                     127.0.0.1 when left out) as NICK and passes each "/"
//                     line entered on to it (standin_irc.h); what goes to
//                     and comes from the server is logged too
//
// Requests a test sends to the main window:
//   the registered message standin::kHangMessage, posted with WPARAM = MS:
//     the client's thread stops answering for MS milliseconds (it logs
//     "#hang" first, so a test knows when it has begun)
//   the registered message standin::kSyncMessage, posted with WPARAM = N:
//     the client's thread handles every display event the display server
//     had sent it by the time it asks the server, and logs "#synced N"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "standin_irc.h"
#include "standin_log.h"

namespace {

// How the input line takes what arrives (--draft, --limit, --slow-read,
// --focus-move-after, --plain-edit).
struct InputLineOptions {
    std::wstring draft;
    int limit = -1;              // characters; -1: no limit
    DWORD slowReadMs = 0;        // per key taken from the queue
    unsigned focusMoveAfter = 0; // characters; 0: the focus stays
    bool plainEdit = false;
    bool focusList = false;
    unsigned hangAfter = 0;      // characters; 0: never
    DWORD hangMs = 0;
    unsigned addAfter = 0;       // characters; 0: never
    UINT lateCharsMs = 0;        // 0: at once
    UINT takeAfterMs = 0;        // the input line empties this long after Enter; 0: at once
    bool enterElsewhere = false;
};

// --ansi: the main window and its input line are ANSI windows. Set before
// any window is made; the input line's own procedure, which the ANSI
// subclass calls on.
bool g_ansi = false;
WNDPROC g_editProcA = nullptr;

struct App {
    HWND frame = nullptr;
    HWND input = nullptr;  // the input line (the channel's in the MDI form)
    HWND list = nullptr;   // its list of lines
    HANDLE log = INVALID_HANDLE_VALUE;
    HFONT font = nullptr;
    int inputHeight = 24;
    // Virtual key of the last key-down seen by the input line: tells the
    // CR/LF character that Enter produces apart from one typed as a character.
    WPARAM lastKey = 0;
    bool enterOnChar = false;
    UINT focusDelayMs = 0;
    HWND elsewhere = nullptr;  // --hand-off: the window that takes the foreground
    InputLineOptions line;
    // --focus-move-after: the query window brought forward, its input line,
    // and whether the focus has moved there.
    HWND query = nullptr;
    HWND queryInput = nullptr;
    bool focusMoved = false;
    // The MDI form: the frame's MDICLIENT, its status and channel windows,
    // and the channel's nick list (input and list are the channel's).
    bool mdi = false;
    HWND mdiClient = nullptr;
    HWND status = nullptr;
    HWND channel = nullptr;
    HWND nickList = nullptr;

    bool hung = false;   // --hang-after has hung once
    bool added = false;  // --add-after has added its character
    std::wstring lateChars;  // --late-chars: read, not yet in the input line

    // The MDI form's active window.
    HWND activeChild() const { return mdiClient ? HWND(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr; }
    // The window that takes the focus in one of the MDI form's windows: its
    // input line, or with --focus-list the channel's nick list.
    HWND targetIn(HWND child) const
    {
        return line.focusList && child == channel ? nickList : GetDlgItem(child, standin::kInputId);
    }
    // The input line that takes the focus whenever the window is active.
    HWND current() const
    {
        if (mdi) return GetDlgItem(activeChild(), standin::kInputId);
        return focusMoved ? queryInput : input;
    }
    // The window that takes it: the input line, or with --focus-list the list.
    HWND focusTarget() const
    {
        if (mdi) return targetIn(activeChild());
        return line.focusList ? list : current();
    }

    std::unique_ptr<StandInIrc> irc;  // --irc: the connection lines are passed on to
};

constexpr UINT_PTR kFocusTimer = 1;
constexpr UINT_PTR kLateCharsTimer = 2;
constexpr UINT_PTR kTakeTimer = 3;
constexpr UINT kHandOff = WM_APP + 1;

// WriteFile on an append handle: each record lands in one call, unbuffered,
// so a test reading the file sees whole lines as soon as they are written.
//
// The window's thread and --irc's reader thread both write: under Wine two
// appends at once can land on the same place in the file, so one at a time.
std::mutex g_logLock;

void writeLog(App& app, const std::wstring& line)
{
    std::string bytes = standin::utf8(line) + "\n";
    const std::lock_guard<std::mutex> hold(g_logLock);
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

// Enter in an input line: the main one, or the query's (--focus-move-after),
// or the status window's, whose lines are logged with their markers.
void enterLine(App& app, HWND edit)
{
    int len = GetWindowTextLengthW(edit);
    std::wstring text(size_t(len) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(edit, text.data(), len + 1)));
    std::wstring mods = modifiers();
    std::wstring shown = standin::escape(text);
    const bool inQuery = edit == app.queryInput;
    const bool inStatus = app.mdi && GetParent(edit) == app.status;
    const wchar_t* marker = inQuery ? standin::kQueryMarker : inStatus ? standin::kStatusMarker : nullptr;
    writeLog(app, (marker ? std::wstring(marker) + L"\t" : std::wstring()) + shown + L"\t" + mods);
    if (inQuery && !app.mdi) shown = L"[query] " + shown;
    if (mods != L"none") shown += L"    [" + mods + L"]";
    // The list of lines of the window it was entered in.
    const HWND list = app.mdi ? GetDlgItem(GetParent(edit), standin::kListId) : app.list;
    LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
    SendMessageW(list, LB_SETTOPINDEX, WPARAM(at), 0);
    if (app.line.takeAfterMs && edit == app.input) {
        // Emptied by the timer.
        SetTimer(app.frame, kTakeTimer, app.line.takeAfterMs, nullptr);
    } else {
        SetWindowTextW(edit, L"");
    }
    if (app.irc && !inQuery) app.irc->enter(text);
}

void openQuery(App& app);

// --focus-move-after: the client brings its query window forward and gives
// its input line the focus, as a client does when a private message opens a
// query. Its main window stays the active one. In the MDI form the query
// window opens as the active one of the frame's windows.
void moveFocusToQuery(App& app)
{
    app.focusMoved = true;
    if (app.mdi) {
        openQuery(app);
    } else {
        SetWindowPos(app.query, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    if (app.queryInput) SetFocus(app.queryInput);
    writeLog(app, L"#focus-moved");
}

// A control character that arrived as a character (a Unicode event, not a
// key), in a client that keeps it: inserted as it stands, as IRC clients
// keep formatting codes. With --enter-on-char, CR and LF enter the line.
// True when it was handled here.
bool keepControlCharacter(App& app, HWND h, UINT msg, WPARAM wp)
{
    if (app.enterOnChar && (wp == L'\r' || wp == L'\n')) {
        enterLine(app, h);
        return true;
    }
    if (app.line.plainEdit) {
        // A plain edit control acts on them as on the keys (Backspace,
        // Ctrl+V, ...): its own handling does.
        return false;
    }
    if (msg == WM_CHAR) {
        wchar_t s[2] = {wchar_t(wp), 0};
        SendMessageW(h, EM_REPLACESEL, TRUE, LPARAM(s));
    }
    return true;
}

// A character has reached the main input line: what the options do then.
void afterCharacter(App& app, HWND h)
{
    const unsigned length = unsigned(GetWindowTextLengthW(h));
    if (app.added) writeLog(app, standin::kAfterAddedRecord);
    if (app.line.focusMoveAfter && !app.focusMoved && length >= app.line.focusMoveAfter) moveFocusToQuery(app);
    if (app.line.addAfter && !app.added && length >= app.line.addAfter) {
        app.added = true;
        const wchar_t own[2] = {standin::kAddedCharacter, 0};
        SendMessageW(h, EM_REPLACESEL, FALSE, LPARAM(own));
        writeLog(app, standin::kAddedRecord);
    }
    if (app.line.hangAfter && !app.hung && length >= app.line.hangAfter) {
        // Stops answering in the middle of the line: no message at all.
        app.hung = true;
        writeLog(app, L"#hang");
        Sleep(std::min<DWORD>(app.line.hangMs, standin::kMaxHangMs));
    }
}

// A key-down in an input line (Alt+Enter arrives as a system key): noted,
// and Enter enters the line. True when it was Enter.
bool keyDown(App& app, HWND h, UINT msg, WPARAM wp)
{
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return false;
    app.lastKey = wp;
    if (wp != VK_RETURN) return false;
    enterLine(app, h);
    return true;
}

// The input lines: the main one, and with --focus-move-after the query's.
LRESULT CALLBACK inputProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref)
{
    App& app = *reinterpret_cast<App*>(ref);
    if (keyDown(app, h, msg, wp)) return 0;
    switch (msg) {
    case WM_CHAR:
    case WM_SYSCHAR: {
        LRESULT result = 0;
        if (wp < 0x20 && app.lastKey == VK_PACKET && keepControlCharacter(app, h, msg, wp)) {
            // A control character typed as a character: CR, LF, Tab or a
            // formatting code, kept (a single-line edit would drop it, beep
            // at it or act on it).
        } else if ((wp == L'\r' || wp == L'\n') && app.lastKey == VK_RETURN) {
            // The character of the Enter key itself (CR, or LF with Ctrl).
        } else if (app.line.lateCharsMs && msg == WM_CHAR && h == app.input) {
            // Shown later, by the timer.
            app.lateChars.push_back(wchar_t(wp));
            SetTimer(app.frame, kLateCharsTimer, app.line.lateCharsMs, nullptr);
            return 0;
        } else {
            result = DefSubclassProc(h, msg, wp, lp);
        }
        if (msg == WM_CHAR && h == app.input) afterCharacter(app, h);
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(h, inputProc, id);
        break;
    }
    return DefSubclassProc(h, msg, wp, lp);
}

// --ansi: the input line's ANSI subclass. Characters arrive as bytes of the
// system code page and go to the edit control as they are; Enter enters.
LRESULT CALLBACK ansiInputProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    App& app = *reinterpret_cast<App*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (keyDown(app, h, msg, wp)) return 0;
    switch (msg) {
    case WM_CHAR:
        // The character of the Enter key itself.
        if ((wp == '\r' || wp == '\n') && app.lastKey == VK_RETURN) return 0;
        // A control character typed as a character: kept, or with
        // --enter-on-char a CR or LF enters the line (as in Unicode mode).
        if (wp < 0x20 && app.lastKey == VK_PACKET) {
            if (app.enterOnChar && (wp == '\r' || wp == '\n')) {
                enterLine(app, h);
            } else {
                const char s[2] = {char(wp), 0};
                CallWindowProcA(g_editProcA, h, EM_REPLACESEL, TRUE, LPARAM(s));
            }
            return 0;
        }
        break;
    }
    return CallWindowProcA(g_editProcA, h, msg, wp, lp);
}

// The list never keeps the focus (but with --focus-list): the input line
// must have it whenever the window is active, as in the real client. In the
// MDI form, the input line of the list's own window.
LRESULT CALLBACK listProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref)
{
    App& app = *reinterpret_cast<App*>(ref);
    if (msg == WM_SETFOCUS && !app.line.focusList) {
        SetFocus(app.mdi ? GetDlgItem(GetParent(h), standin::kInputId) : app.current());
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

// --focus-move-after's query window: a child of the client's main window
// with an input line of its own along its bottom, hidden until it is
// brought forward.
LRESULT CALLBACK queryProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0,
                                    0, h, HMENU(INT_PTR(standin::kQueryInputId)),
                                    reinterpret_cast<CREATESTRUCTW*>(lp)->hInstance, nullptr);
        return edit ? 0 : -1;
    }
    case WM_SIZE: {
        constexpr int kEditHeight = 24;
        int height = HIWORD(lp);
        MoveWindow(GetDlgItem(h, standin::kQueryInputId), 0, height > kEditHeight ? height - kEditHeight : 0,
                   LOWORD(lp), kEditHeight, TRUE);
        return 0;
    }
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(h, standin::kQueryInputId));
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

// ---- the MDI form -----------------------------------------------------------

// The nick list's width, in pixels, and the frame's windows' places in its
// client area (the status window along the top, the channel window below it,
// a query over both), in parts of the area's width and height.
constexpr int kNickListWidth = 110;
constexpr int kFirstChildId = 50000;

// A window of the MDI form: its list of lines, its input line along the
// bottom, and in the channel window the nick list to the right of the lines.
// Its input line takes what arrives as the single window's does.
bool makeChildControls(App& app, HWND h, HINSTANCE inst)
{
    const HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 0, 0, 0, 0,
                                      h, HMENU(INT_PTR(standin::kListId)), inst, nullptr);
    const HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                      0, 0, h, HMENU(INT_PTR(standin::kInputId)), inst, nullptr);
    if (!list || !edit) return false;
    const bool isChannel = app.mdiClient && !app.channel && app.status;  // made second
    HWND nicks = nullptr;
    if (isChannel) {
        nicks = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0, 0, 0, 0, h,
                                HMENU(INT_PTR(standin::kNickListId)), inst, nullptr);
        if (!nicks) return false;
        for (const wchar_t* nick : {L"@ChanServ", L"QvUser", L"friend"})
            SendMessageW(nicks, LB_ADDSTRING, 0, LPARAM(nick));
    }
    for (HWND w : {list, edit, nicks}) {
        if (w && app.font) SendMessageW(w, WM_SETFONT, WPARAM(app.font), FALSE);
    }
    SetWindowSubclass(edit, inputProc, 1, DWORD_PTR(&app));
    SetWindowSubclass(list, listProc, 2, DWORD_PTR(&app));
    if (isChannel) {
        app.input = edit;
        app.list = list;
        app.nickList = nicks;
        // No 32K cap on a pasted line, unless a limit is asked for.
        SendMessageW(edit, EM_SETLIMITTEXT, WPARAM(app.line.limit > 0 ? app.line.limit : 0), 0);
        if (!app.line.draft.empty()) {
            SetWindowTextW(edit, app.line.draft.c_str());
            SendMessageW(edit, EM_SETSEL, WPARAM(app.line.draft.size()), LPARAM(app.line.draft.size()));
        }
    } else {
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    }
    return true;
}

void layoutChild(const App& app, HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    int listHeight = rc.bottom - app.inputHeight - 2;
    if (listHeight < 0) listHeight = 0;
    const HWND nicks = GetDlgItem(h, standin::kNickListId);
    const int listWidth = nicks ? std::max(0, int(rc.right) - kNickListWidth) : int(rc.right);
    MoveWindow(GetDlgItem(h, standin::kListId), 0, 0, listWidth, listHeight, TRUE);
    if (nicks) MoveWindow(nicks, listWidth, 0, rc.right - listWidth, listHeight, TRUE);
    MoveWindow(GetDlgItem(h, standin::kInputId), 0, rc.bottom - app.inputHeight, rc.right, app.inputHeight, TRUE);
}

// The status, channel and query windows.
LRESULT CALLBACK childProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    App* app = reinterpret_cast<App*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        app = reinterpret_cast<App*>(static_cast<MDICREATESTRUCTW*>(cs->lpCreateParams)->lParam);
        SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(app));
        if (!makeChildControls(*app, h, cs->hInstance)) return -1;
        break;
    }
    case WM_SIZE:
        if (app) layoutChild(*app, h);
        break;  // and DefMDIChildProc, which the MDI form needs
    case WM_SETFOCUS:
        // The focus reaches the active window from the frame through the
        // MDICLIENT; the window passes it on to its input line, at once or
        // with --focus-delay only later (the frame's timer).
        DefMDIChildProcW(h, msg, wp, lp);
        if (!app) return 0;
        if (app->focusDelayMs) {
            SetTimer(app->frame, kFocusTimer, app->focusDelayMs, nullptr);
        } else {
            SetFocus(app->targetIn(h));
        }
        return 0;
    case WM_CLOSE:
        // The client's own windows stay for the whole run.
        return 0;
    }
    return DefMDIChildProcW(h, msg, wp, lp);
}

// A window of the MDI form, of the class, made in the frame's MDICLIENT; it
// becomes the active one.
HWND openChild(App& app, const wchar_t* cls, const wchar_t* title, int x, int y, int width, int height)
{
    MDICREATESTRUCTW mcs{};
    mcs.szClass = cls;
    mcs.szTitle = title;
    mcs.hOwner = GetModuleHandleW(nullptr);
    mcs.x = x;
    mcs.y = y;
    mcs.cx = width;
    mcs.cy = height;
    mcs.lParam = LPARAM(&app);
    return HWND(SendMessageW(app.mdiClient, WM_MDICREATE, 0, LPARAM(&mcs)));
}

// --focus-move-after, --enter-elsewhere in the MDI form: a query window
// opens over the others, as when someone writes to the user, and becomes
// the active one.
void openQuery(App& app)
{
    if (app.query) return;
    RECT rc;
    GetClientRect(app.mdiClient, &rc);
    app.query = openChild(app, standin::kMdiQueryClass, L"friend", rc.right / 4, rc.bottom / 6, rc.right * 3 / 4,
                          rc.bottom * 5 / 6);
    app.queryInput = app.query ? GetDlgItem(app.query, standin::kInputId) : nullptr;
}

// The frame's MDICLIENT with the status window along the top and the
// channel window below it, the active one.
bool makeMdiForm(App& app, HWND frame, HINSTANCE inst)
{
    CLIENTCREATESTRUCT ccs{};
    ccs.idFirstChild = kFirstChildId;
    RECT rc;
    GetClientRect(frame, &rc);
    app.mdiClient = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE,
                                    0, 0, rc.right, rc.bottom, frame, nullptr, inst, &ccs);
    if (!app.mdiClient) return false;
    GetClientRect(app.mdiClient, &rc);
    const int statusHeight = rc.bottom * 2 / 5;
    app.status = openChild(app, standin::kStatusClass, L"Status", 0, 0, rc.right, statusHeight);
    if (!app.status) return false;
    app.channel = openChild(app, standin::kChannelClass, L"#quorvane", 0, statusHeight, rc.right,
                            rc.bottom - statusHeight);
    return app.channel && app.input;
}

// The font of message boxes, for the lists and input lines.
HFONT messageFont()
{
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0) ? CreateFontIndirectW(&ncm.lfMessageFont)
                                                                               : nullptr;
}

// An input line's height: the font's text height plus the edit's border and margins.
int inputHeightOf(HWND h, HFONT font)
{
    int height = 24;
    if (HDC dc = GetDC(h)) {
        HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW tm{};
        if (GetTextMetricsW(dc, &tm)) height = tm.tmHeight + 10;
        SelectObject(dc, old);
        ReleaseDC(h, dc);
    }
    return height;
}

void layout(App& app)
{
    RECT rc;
    GetClientRect(app.frame, &rc);
    int listHeight = rc.bottom - app.inputHeight - 4;
    if (listHeight < 0) listHeight = 0;
    MoveWindow(app.list, 0, 0, rc.right, listHeight, TRUE);
    MoveWindow(app.input, 0, rc.bottom - app.inputHeight, rc.right, app.inputHeight, TRUE);
    if (app.query) MoveWindow(app.query, 0, 0, rc.right, listHeight, TRUE);
}

LRESULT CALLBACK frameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    App* app = reinterpret_cast<App*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    static const UINT hangRequest = RegisterWindowMessageW(standin::kHangMessage);
    if (msg == hangRequest && hangRequest && app) {
        // A client that has stopped answering: its thread takes no message
        // at all for that long (bounded, so a forgotten one ends).
        writeLog(*app, L"#hang");
        Sleep(DWORD(std::min<WPARAM>(wp, standin::kMaxHangMs)));
        return 0;
    }
    static const UINT syncRequest = RegisterWindowMessageW(standin::kSyncMessage);
    if (msg == syncRequest && syncRequest && app) {
        // The answer to this request comes after every event the server had
        // sent this thread before it; the wait with no time handles all of
        // them, each as the thread's own message loop would.
        POINT pointer;
        GetCursorPos(&pointer);
        MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
        writeLog(*app, L"#synced " + std::to_wstring(static_cast<unsigned long long>(wp)));
        return 0;
    }
    static const UINT capsLockRequest = RegisterWindowMessageW(standin::kCapsLockMessage);
    if (msg == capsLockRequest && capsLockRequest) return (GetKeyState(VK_CAPITAL) & 1) ? 2 : 1;
    switch (msg) {
    case WM_NCCREATE:
        app = static_cast<App*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        app->frame = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(app));
        break;
    case WM_CREATE: {
        HINSTANCE inst = reinterpret_cast<CREATESTRUCTW*>(lp)->hInstance;
        if (app->mdi) {
            app->font = messageFont();
            app->inputHeight = inputHeightOf(h, app->font);
            return makeMdiForm(*app, h, inst) ? 0 : -1;
        }
        const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL;
        const DWORD inputStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (g_ansi) {
            app->list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", nullptr, listStyle, 0, 0, 0, 0, h,
                                        HMENU(INT_PTR(standin::kListId)), inst, nullptr);
            app->input = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", nullptr, inputStyle, 0, 0, 0, 0, h,
                                         HMENU(INT_PTR(standin::kInputId)), inst, nullptr);
        } else {
            app->list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr, listStyle, 0, 0, 0, 0, h,
                                        HMENU(INT_PTR(standin::kListId)), inst, nullptr);
            app->input = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr, inputStyle, 0, 0, 0, 0, h,
                                         HMENU(INT_PTR(standin::kInputId)), inst, nullptr);
        }
        if (!app->list || !app->input) return -1;
        app->font = messageFont();
        if (app->font) {
            SendMessageW(app->list, WM_SETFONT, WPARAM(app->font), FALSE);
            SendMessageW(app->input, WM_SETFONT, WPARAM(app->font), FALSE);
        }
        app->inputHeight = inputHeightOf(h, app->font);
        // No 32K cap on a pasted line, unless a limit is asked for.
        SendMessageW(app->input, EM_SETLIMITTEXT, WPARAM(app->line.limit > 0 ? app->line.limit : 0), 0);
        if (!app->line.draft.empty()) {
            SetWindowTextW(app->input, app->line.draft.c_str());
            SendMessageW(app->input, EM_SETSEL, WPARAM(app->line.draft.size()), LPARAM(app->line.draft.size()));
        }
        if (g_ansi) {
            // SetWindowSubclass would make it a Unicode window: the A way.
            SetWindowLongPtrW(app->input, GWLP_USERDATA, LONG_PTR(app));
            g_editProcA = WNDPROC(SetWindowLongPtrA(app->input, GWLP_WNDPROC, LONG_PTR(ansiInputProc)));
        } else {
            SetWindowSubclass(app->input, inputProc, 1, DWORD_PTR(app));
        }
        if (app->line.focusMoveAfter || app->line.enterElsewhere) {
            app->query = CreateWindowExW(WS_EX_CLIENTEDGE, standin::kQueryClass, L"query",
                                         WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, h, nullptr, inst, nullptr);
            if (!app->query) return -1;
            app->queryInput = GetDlgItem(app->query, standin::kQueryInputId);
            if (app->font) SendMessageW(app->queryInput, WM_SETFONT, WPARAM(app->font), FALSE);
            SendMessageW(app->queryInput, EM_SETLIMITTEXT, 0, 0);
            SetWindowSubclass(app->queryInput, inputProc, 3, DWORD_PTR(app));
        }
        SetWindowSubclass(app->list, listProc, 2, DWORD_PTR(app));
        return 0;
    }
    case WM_SIZE:
        if (app && app->mdi) break;  // DefFrameProc fits the MDICLIENT to it
        if (app && app->input) layout(*app);
        return 0;
    case WM_ACTIVATE:
        // Activated and not minimized: the input line takes the focus.
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
            if (app->elsewhere) {
                // No focus here at all; the other window takes the front.
                PostMessageW(h, kHandOff, 0, 0);
            } else if (app->mdi) {
                // To the active window, which passes it on to its input line.
                SetFocus(app->activeChild());
            } else if (app->focusDelayMs) {
                // Active with no focus (keys reach the frame and are lost)
                // until the timer gives the input line the focus.
                SetTimer(h, kFocusTimer, app->focusDelayMs, nullptr);
            } else {
                SetFocus(app->focusTarget());
            }
            return 0;
        }
        break;
    case WM_TIMER:
        if (wp == kTakeTimer) {
            KillTimer(h, kTakeTimer);
            writeLog(*app, standin::kTakenRecord);
            SetWindowTextW(app->input, L"");
            return 0;
        }
        if (wp == kLateCharsTimer) {
            KillTimer(h, kLateCharsTimer);
            if (!app->lateChars.empty()) {
                SendMessageW(app->input, EM_REPLACESEL, FALSE, LPARAM(app->lateChars.c_str()));
                app->lateChars.clear();
                afterCharacter(*app, app->input);
            }
            return 0;
        }
        if (wp == kFocusTimer) {
            KillTimer(h, kFocusTimer);
            if (GetActiveWindow() == h) SetFocus(app->focusTarget());
            return 0;
        }
        break;
    case kHandOff:
        SetForegroundWindow(app->elsewhere);
        return 0;
    case WM_SETFOCUS:
        if (app->elsewhere) return 0;
        if (app->mdi) {
            SetFocus(app->activeChild());
            return 0;
        }
        if (app->focusDelayMs) return 0;
        SetFocus(app->focusTarget());
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    if (app && app->mdi) return DefFrameProcW(h, app->mdiClient, msg, wp, lp);
    return g_ansi ? DefWindowProcA(h, msg, wp, lp) : DefWindowProcW(h, msg, wp, lp);
}

// The class of a window the options add (--hand-off, --focus-move-after).
bool registerSecondClass(HINSTANCE inst, WNDPROC proc, const wchar_t* name)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, LPWSTR, int show)
{
    // Real pixels, as the tests and Quorvane see the screen (--pos is in them).
    SetProcessDPIAware();
    std::wstring logPath;
    bool minimized = false;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    std::wstring className = standin::kWindowClass;
    bool enterOnChar = false;
    UINT focusDelayMs = 0;
    bool handOff = false;
    InputLineOptions line;
    int ircPort = 0;
    std::string ircAddress = "127.0.0.1";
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
        } else if (a == L"--draft" && i + 1 < argc) {
            line.draft = argv[++i];
        } else if (a == L"--limit" && i + 1 < argc) {
            line.limit = _wtoi(argv[++i]);
            if (line.limit <= 0) return 2;
        } else if (a == L"--slow-read" && i + 1 < argc) {
            line.slowReadMs = DWORD(_wtoi(argv[++i]));
        } else if (a == L"--focus-move-after" && i + 1 < argc) {
            line.focusMoveAfter = unsigned(_wtoi(argv[++i]));
            if (!line.focusMoveAfter) return 2;
        } else if (a == L"--plain-edit") {
            line.plainEdit = true;
        } else if (a == L"--focus-list") {
            line.focusList = true;
        } else if (a == L"--hang-after" && i + 2 < argc) {
            line.hangAfter = unsigned(_wtoi(argv[++i]));
            line.hangMs = DWORD(_wtoi(argv[++i]));
            if (!line.hangAfter) return 2;
        } else if (a == L"--late-chars" && i + 1 < argc) {
            line.lateCharsMs = UINT(_wtoi(argv[++i]));
            if (!line.lateCharsMs) return 2;
        } else if (a == L"--take-after" && i + 1 < argc) {
            line.takeAfterMs = UINT(_wtoi(argv[++i]));
            if (!line.takeAfterMs) return 2;
        } else if (a == L"--add-after" && i + 1 < argc) {
            line.addAfter = unsigned(_wtoi(argv[++i]));
            if (!line.addAfter) return 2;
        } else if (a == L"--enter-elsewhere") {
            line.enterElsewhere = true;
        } else if (a == L"--ansi") {
            g_ansi = true;
        } else if (a == L"--irc" && i + 2 < argc) {
            const std::string server = standin::utf8(argv[++i]);
            const std::size_t colon = server.rfind(':');
            if (colon != std::string::npos) ircAddress = server.substr(0, colon);
            ircPort = std::atoi(server.c_str() + (colon == std::string::npos ? 0 : colon + 1));
            ircNick = standin::utf8(argv[++i]);
        } else {
            return 2;
        }
    }
    LocalFree(argv);
    if (logPath.empty()) return 2;

    App app;
    // The current client's class takes the current client's shape.
    app.mdi = !g_ansi && CompareStringOrdinal(className.c_str(), -1, standin::kMdiClass, -1, TRUE) == CSTR_EQUAL;
    app.enterOnChar = enterOnChar;
    app.focusDelayMs = focusDelayMs;
    app.line = line;
    app.log = CreateFileW(logPath.c_str(), FILE_APPEND_DATA,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (app.log == INVALID_HANDLE_VALUE) return 3;
    if (ircPort > 0) {
        try {
            app.irc = std::make_unique<StandInIrc>(ircAddress, std::uint16_t(ircPort), ircNick,
                                                   [&app](const std::wstring& record) { writeLog(app, record); });
        } catch (const std::runtime_error&) {
            return 6;
        }
    }

    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    if (g_ansi) {
        // Class names and the title are ASCII.
        const std::string ansiClass(className.begin(), className.end());
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = frameProc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        wc.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));      // IDI_APPLICATION
        wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        wc.lpszClassName = ansiClass.c_str();
        if (!RegisterClassExA(&wc)) return 4;
    } else {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = frameProc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        wc.lpszClassName = className.c_str();
        if (!RegisterClassExW(&wc)) return 4;
    }

    if (app.mdi) {
        for (const wchar_t* cls : {standin::kStatusClass, standin::kChannelClass, standin::kMdiQueryClass}) {
            if (!registerSecondClass(inst, childProc, cls)) return 4;
        }
    } else if ((line.focusMoveAfter || line.enterElsewhere) &&
               !registerSecondClass(inst, queryProc, standin::kQueryClass)) {
        return 4;
    }

    if (handOff) {
        // Beside the client, so a test sees both.
        if (!registerSecondClass(inst, elsewhereProc, standin::kElsewhereClass)) return 4;
        app.elsewhere = CreateWindowExW(0, standin::kElsewhereClass, L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        x == CW_USEDEFAULT ? 520 : x + 530, y == CW_USEDEFAULT ? 420 : y, 300, 90,
                                        nullptr, nullptr, inst, nullptr);
        if (!app.elsewhere) return 5;
    }

    HWND frame = nullptr;
    if (g_ansi) {
        const std::string ansiClass(className.begin(), className.end());
        const std::wstring wideTitle = standin::kWindowTitle;
        const std::string title(wideTitle.begin(), wideTitle.end());
        frame = CreateWindowExA(0, ansiClass.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, x, y, 520, 340, nullptr,
                                nullptr, inst, &app);
    } else {
        frame = CreateWindowExW(0, className.c_str(), standin::kWindowTitle, WS_OVERLAPPEDWINDOW, x, y, 520, 340,
                                nullptr, nullptr, inst, &app);
    }
    if (!frame) return 5;
    ShowWindow(frame, minimized ? SW_SHOWMINNOACTIVE : show);
    UpdateWindow(frame);
    writeLog(app, L"#ready " + std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(frame))));

    MSG msg;
    for (;;) {
        // --enter-elsewhere: an Enter key-down waiting in the queue, not yet
        // read, finds the focus moved when it is read.
        if (app.line.enterElsewhere && !app.focusMoved) {
            MSG waiting;
            if (PeekMessageW(&waiting, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
                if (waiting.wParam == VK_RETURN) moveFocusToQuery(app);
            } else if (!PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
                // Nothing queued: wait for something, and look again.
                WaitMessage();
                continue;
            }
        }
        if ((g_ansi ? GetMessageA(&msg, nullptr, 0, 0) : GetMessageW(&msg, nullptr, 0, 0)) <= 0) break;
        if (app.line.enterElsewhere && !app.focusMoved && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
            // It came in after the look above and was read at once (input
            // goes before a pending repaint): it goes where the focus is now.
            moveFocusToQuery(app);
            msg.hwnd = app.queryInput;
        }
        // --slow-read: busy with each key before it reaches the input line.
        if (app.line.slowReadMs && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN))
            Sleep(app.line.slowReadMs);
        // The MDI form's keys: Ctrl+Tab (and Ctrl+F6) to the next window.
        if (app.mdi && TranslateMDISysAccel(app.mdiClient, &msg)) continue;
        TranslateMessage(&msg);
        if (g_ansi) {
            DispatchMessageA(&msg);
        } else {
            DispatchMessageW(&msg);
        }
    }
    app.irc.reset();  // says QUIT and stops its reader, which logs, before the log closes
    if (app.font) DeleteObject(app.font);
    CloseHandle(app.log);
    return 0;
}

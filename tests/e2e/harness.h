// End-to-end test helpers: start Windows programs (under Wine here), find
// and inspect their windows from outside, and drive them with real input
// through SendInput, the way a user would. Also the stand-in IRC client.
//
// Everything waits by polling a condition with a deadline; nothing sleeps
// for a fixed time. Failures of the machinery itself (a program that does
// not start, input that SendInput refuses) throw std::runtime_error, which
// GoogleTest reports as a failed test with the message.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Ms = std::chrono::milliseconds;

// Default patience for conditions in tests: generous, since CI machines are
// slow and shared; a passing test never waits this long.
inline constexpr Ms kDefaultTimeout{15000};

// ---- waiting ---------------------------------------------------------------

// Evaluates pred until it returns true or timeout has passed, pumping this
// thread's messages meanwhile and waiting 5 ms (or for a message) between
// looks; on Windows such a wait lasts up to a tick of the system timer,
// typically 10 to 16 ms. Returns pred's last result.
bool waitFor(const std::function<bool()>& pred, Ms timeout = kDefaultTimeout);
// Dispatches every message already queued for this thread (keys included).
void pumpMessages();

// ---- strings and paths -----------------------------------------------------

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& s);  // to UTF-8

// "/abs/unix/path" -> "Z:\abs\unix\path" (Wine maps Z: to /); any other
// path is returned unchanged, so Windows paths work on Windows too.
std::wstring toWindowsPath(const std::wstring& path);

// Quotes one argument by the rules CommandLineToArgvW and the C runtime use.
std::wstring quoteArg(const std::wstring& arg);

// ---- where the programs under test are --------------------------------------

// The path of a program the tests start (Quorvane.exe, fakemirc.exe, ...),
// found when the test runs, never compiled in: in the folder the environment
// variable QV_E2E_DIR names, else beside the test exe itself (the test
// download: a folder of exes that runs anywhere), else where the file
// e2e-locations.txt beside the test exe says (a build tree, where CMake
// writes it: one "name<Tab>path" a line). Throws, naming where it looked,
// when none of them has it.
std::wstring locate(const std::wstring& name);
// The folder of the running test exe, with its trailing backslash.
std::wstring ownFolder();

// ---- the bitness a run asks for ---------------------------------------------

// One set of suites runs once per pairing of program and stand-in client,
// each 32- or 64-bit. The run says what it asks for in QV_E2E_PROGRAM_BITS
// and QV_E2E_CLIENT_BITS ("32" or "64"); each is by default the bitness of
// the test exe itself. QV_E2E_CLIENT, when set, is the stand-in's exe (a
// Windows path or an absolute Unix path), so that one build's suites drive
// the other build's stand-in.
enum class Role { Program, Client };
int askedBits(Role role);
// The bitness the exe file is built for, from its PE header's machine: 32
// (i386), 64 (AMD64), 0 when it is not an exe of either.
int exeBits(const std::wstring& path);
// The bitness a running process runs at: 32 for a WoW64 process, and for
// every process on 32-bit Windows; 64 otherwise.
int processBits(HANDLE process);
// The exe of the program under test (e.g. "Quorvane.exe", found by
// locate) or of the stand-in (QV_E2E_CLIENT, else locate("fakemirc.exe")),
// checked against the bitness the run asks of it: throws, naming the file,
// its bitness and the one asked, when they differ.
std::wstring programExe(const std::wstring& name);
std::wstring standInExe();

// True under Wine (its ntdll exports wine_get_version), where Windows' rules
// of the foreground, key repeat and the taskbar are not enforced.
bool underWine();
// "Wine <version>" or "Windows <major>.<minor> build <n>", for the output of
// tests that check a rule only Windows enforces.
std::string systemName();

// ---- processes -------------------------------------------------------------

// A started program. Killed (TerminateProcess) on destruction if still running.
class Process {
public:
    // exe: a Windows path or an absolute Unix path. show: the show state the
    // program gets through STARTUPINFO.wShowWindow (SW_SHOWNORMAL,
    // SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE, ...). Throws if it cannot start.
    // token: when given, the program runs with it (CreateProcessAsUser), e.g.
    // a copy of the test's own token at a lower integrity level.
    explicit Process(const std::wstring& exe, const std::vector<std::wstring>& args = {},
                     int show = SW_SHOWNORMAL, HANDLE token = nullptr);
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD pid() const { return pid_; }
    HANDLE handle() const { return handle_; }
    bool running() const;
    // The exit code once the program has ended within timeout, else nothing.
    std::optional<DWORD> waitExit(Ms timeout = kDefaultTimeout);
    void kill();

private:
    HANDLE handle_ = nullptr;
    DWORD pid_ = 0;
};

// ---- finding and inspecting windows ----------------------------------------

// A top-level window of the class (and, if pid is not 0, of that process);
// visible ones first. nullptr if there is none.
HWND findTopLevel(const std::wstring& cls, DWORD pid = 0);
// As findTopLevel, polling until one exists; nullptr after timeout.
HWND waitTopLevel(const std::wstring& cls, DWORD pid = 0, Ms timeout = kDefaultTimeout);
// All top-level windows of a process, in z-order (topmost first).
std::vector<HWND> topLevelWindows(DWORD pid);

HWND child(HWND parent, int controlId);  // GetDlgItem
DWORD processOf(HWND w);
std::wstring className(HWND w);
// WM_GETTEXT (W form, also across processes). Throws if the owner hangs.
std::wstring windowText(HWND w);
// SendMessage with a time-out, to a window of any process; throws if its
// owner does not answer. For messages that carry no pointer, or W ones.
LRESULT sendMessage(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
RECT windowRect(HWND w);    // screen coordinates
RECT clientRect(HWND w);    // GetClientRect: (0, 0, width, height)
RECT rectInParent(HWND w);  // window rectangle in the parent's client coordinates
POINT centerOf(HWND w);     // screen coordinates of the middle of the window
bool isVisible(HWND w);     // IsWindowVisible: the window and all its ancestors
bool isEnabled(HWND w);

// The focus, the active window and the capture of the thread that owns w,
// from any process (GetGUIThreadInfo). Members are nullptr where none.
struct ThreadFocus {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
};
ThreadFocus threadFocus(HWND w);
HWND focusedWindow(HWND w);  // threadFocus(w).focus
HWND foregroundWindow();

// Combo box contents through CB_GETCOUNT / CB_GETLBTEXT (W form).
std::vector<std::wstring> comboItems(HWND combo);
int comboSelection(HWND combo);  // CB_GETCURSEL, -1 for none
// EM_GETPASSWORDCHAR: 0 when the edit shows its text.
wchar_t passwordChar(HWND edit);

// ---- real input (SendInput) --------------------------------------------------

enum Mods : unsigned { kNoMods = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

// Absolute move to a screen point (normalised 0..65535 over the primary
// screen); waits until the cursor is there.
void mouseMoveTo(int x, int y);
void clickAt(int x, int y);  // left button, once no window holds the mouse capture
// Brings a child window wholly into its parent's client area as a user
// does, where the parent scrolls (a window whose controls grow with the
// screen's density while it keeps its size): clicks on the arrows of the
// parent's scroll bars, one line a click, each click waited out until the
// window has moved. A window already in view, or whose parent has no scroll
// bar that way, is left as it is. Throws when the arrows move nothing. Where
// the child is larger than the client area, its top and left edges are
// shown.
void scrollIntoView(HWND w);
// Scrolls the window into view (scrollIntoView), moves to its middle, waits
// until the click can land there (the window is the one under the cursor, its
// top-level window takes input, and no window holds the mouse capture, which
// would take the click wherever the cursor is), and clicks it.
void clickCenter(HWND w);
// Clicks the middle of each window in turn, all in one SendInput batch, as
// fast as a user's double-click or faster: the program sees the clicks only
// once all of them are queued. Each window is scrolled into view and must be
// under its point first.
void clickAllAtOnce(const std::vector<HWND>& windows);
// Each UTF-16 unit as a KEYEVENTF_UNICODE key down and up: any character,
// surrogate pairs, tabs and line breaks included, whatever the layout.
void typeText(const std::wstring& text);
// A virtual key with modifiers, e.g. pressKey(VK_F4, kAlt),
// pressKey(VK_RETURN), pressKey(VK_DOWN). Modifiers go down first and up last.
void pressKey(WORD vk, unsigned mods = kNoMods);

// The key pressed and released n times, all in one SendInput batch, as fast
// as a key can be tapped or faster: the program sees the presses only once
// all of them are queued.
void tapKey(WORD vk, int times);

// Puts the text on the clipboard (CF_UNICODETEXT). Throws if it cannot.
void setClipboard(const std::wstring& text);

// Makes w the foreground window as a user does, with a real click, and waits
// until GetForegroundWindow reports it and its thread has put the focus
// inside it, so keys sent next reach it. The click lands on a point of w
// itself that no control covers (a bare spot of its client area); a
// minimized window is brought back through its taskbar button
// (clickTaskbarButton). A window already in front with its focus is left
// alone. Returns whether that happened in time.
bool activate(HWND w, Ms timeout = kDefaultTimeout);

// The click on a window's taskbar button, as the shell carries it out: a
// small window of the test takes a real click, so the test process has
// received the last input, and from that click it brings w to the front
// with SetForegroundWindow (restoring w first when it is minimized), as
// the taskbar does. That is the one SetForegroundWindow a test makes, and
// Windows honours it only under that condition: returns whether it did.
// A refusal is written to the output (refusedForeground).
bool clickTaskbarButton(HWND w);

// Writes a line "[ RULE     ] SetForegroundWindow refused: <what>" to the
// output (and so into the test download's results.txt) for a
// SetForegroundWindow that Windows refused.
void refusedForeground(const std::string& what);

// ---- the stand-in IRC client -------------------------------------------------

struct ReceivedLine {
    std::wstring text;  // as typed: tabs and line breaks are real characters
    std::string mods;   // "none" or e.g. "shift,ctrl"
    bool operator==(const ReceivedLine&) const = default;
};

// The stand-in's input lines: its own (the channel window's in the MDI
// form), the query's it moves the focus to (Options::focusMoveAfter), and in
// the MDI form the status window's.
enum class InputLine { Main, Query, Status };

// Starts fakemirc.exe with a fresh log file and waits until it is ready.
// The options are those of fakemirc.exe (see the top of fakemirc.cpp).
class StandInClient {
public:
    struct Options {
        bool minimized = false;        // starts minimized and inactive
        std::optional<POINT> position; // top-left of the window on the screen
        std::wstring exe;              // default: standInExe()
        std::wstring className;        // default: "mirc32"; "mIRC" gives the MDI form
        bool enterOnChar = false;      // a CR or LF character enters the line too
        unsigned focusDelayMs = 0;     // the input line takes the focus this late
        bool handOff = false;          // hands the foreground on to another window at once
        std::wstring draft;            // the input line starts holding this text
        unsigned limit = 0;            // the input line takes at most this many characters (0: no limit)
        unsigned slowReadMs = 0;       // the client is busy this long with every key it takes
        unsigned focusMoveAfter = 0;   // after this many characters the focus moves to the query's input line
        bool plainEdit = false;        // control characters act as in a plain edit control (0x16 pastes, ...)
        bool focusList = false;        // the focus stays in the list of lines, not the input line
        unsigned hangAfter = 0;        // once the input line holds this many characters, the client
        unsigned hangMs = 0;           //   stops answering for this long
        unsigned addAfter = 0;         // once the input line holds this many characters, the client adds one of its own
        unsigned lateCharsMs = 0;      // a character shows in the input line this long after its key was read
        unsigned takeAfterMs = 0;      // the input line empties this long after Enter (it logs "#taken" first)
        bool enterElsewhere = false;   // an Enter waiting to be read finds the focus moved to the query's input line
        bool ansi = false;             // an ANSI program: its input line holds bytes of the system code page
        unsigned ircPort = 0;          // passes "/" lines on to the IRC server at ircAddress, this port
        std::wstring ircAddress = L"127.0.0.1";
        std::wstring ircNick;          //   as this nick (standin_irc.h)
    };
    StandInClient();
    explicit StandInClient(const Options& options);
    ~StandInClient();
    StandInClient(const StandInClient&) = delete;
    StandInClient& operator=(const StandInClient&) = delete;

    HWND hwnd() const { return hwnd_; }
    HWND input() const;  // the input line (an EDIT; in the MDI form the channel window's)
    // In the MDI form (class "mIRC"): its window of the class (standin_log.h:
    // kStatusClass, kChannelClass, kMdiQueryClass), or nullptr.
    HWND mdiChild(const wchar_t* cls) const;
    // With handOff: the edit of the window that takes the foreground.
    HWND elsewhereEdit() const;
    // With focusMoveAfter: the query's input line (there from the start,
    // hidden until the focus moves to it; in the MDI form only once the
    // query window has opened).
    HWND queryInput() const;
    DWORD pid() const { return process_.pid(); }
    Process& process() { return process_; }
    const std::wstring& logPath() const { return logPath_; }

    // The lines entered so far in the input line, in order.
    std::vector<ReceivedLine> lines() const;
    // The lines entered so far in the query's input line, in order.
    std::vector<ReceivedLine> queryLines() const;
    // Waits until at least n lines have been entered, then returns all of
    // them; after timeout returns what there is.
    std::vector<ReceivedLine> waitLines(size_t n, Ms timeout = kDefaultTimeout) const;
    std::string rawLog() const;  // the log file as it stands (UTF-8)
    // With addAfter: how many characters reached the input line after the
    // client added its own (its "#after-added" records).
    size_t charactersAfterAdded() const;

    // Asks the client to stop answering for the time (its thread sleeps)
    // and returns once it has begun. The process can be killed meanwhile.
    void hang(Ms duration);

    // Returns once the client's thread has handled every event the display
    // server had sent it by the time the client asked the server for the
    // pointer (see standin::kSyncMessage): under Wine, the X focus events of
    // an activation whose X request the server has already taken. Throws
    // if the client does not answer in time.
    void syncDisplay();

private:
    friend void syncStandIns();

    std::wstring logPath_;
    Process process_;
    HWND hwnd_ = nullptr;
    std::chrono::steady_clock::time_point hungUntil_{};  // the end of the last hang asked for
};

// Once another window has taken the front from them: every stand-in client
// of this test that is up and answering has read what the X server sent it
// (two rounds of syncDisplay over all of them; a client asked to hang, gone,
// or not answering a round trip within a second reads nothing and is passed
// over). Under Wine without a window manager a window's thread reads its X
// focus events in its own time, and the FocusOut of the front it lost, read
// only once the program has brought it forward again, finds it the
// foreground while the X focus is on another process's window: Wine then
// gives the front to the desktop, and the program rightly stops typing.
// activate and Quorvane's start call it; Windows has no such events.
void syncStandIns();

// Parses the stand-in's log (see standin_log.h): the lines entered in one of
// its input lines. Metadata lines are skipped.
std::vector<ReceivedLine> parseStandInLog(const std::string& utf8, InputLine from = InputLine::Main);

}  // namespace e2e

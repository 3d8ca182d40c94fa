// The client driver: finds the IRC client's window, brings it to the front and
// types a command line into its input line.
//
// Keystrokes are the only thing handed to the client. Besides, the driver
// looks: at the foreground window, at which of the client's windows has the
// focus, and at the text of its input line, which it reads from outside. That
// is how it proves a line: it types one stroke, waits until the input line
// shows it, and presses Enter only when the input line holds exactly the
// line; it never types onto a draft, and it removes what it typed when the
// line cannot be finished.
//
// Everything it needs of Windows goes through ClientPlatform, so these rules
// are tested natively with a fake platform. The real platform is
// driver/client_win.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/keys.h"

namespace qv {

// A window handle as a number.
using WindowId = std::uintptr_t;

// The client's main window classes, in the order they are looked up: "mirc32"
// is the class of the client's old 32-bit versions, "mIRC" that of its
// current ones. Class names compare without regard to case.
inline constexpr std::array<std::u16string_view, 2> kClientWindowClasses = {u"mirc32", u"mIRC"};

// The classes of edit controls whose text the driver can read and clear from
// outside: a focused window of one of these classes is the input line, and
// typing follows it. Compared without regard to case.
inline constexpr std::array<std::u16string_view, 4> kInputLineClasses = {u"Edit", u"RichEdit20W", u"RichEdit20A",
                                                                         u"RICHEDIT50W"};

// The bounds of every wait, in milliseconds.
// The client coming to the front, after activation.
inline constexpr unsigned kActivationTimeoutMs = 1000;
// Once it is in front, its focus reaching a control: a busy client (or one
// restored from its taskbar button) hands the focus down through its windows
// in its own time, and the user sees it come forward meanwhile.
inline constexpr unsigned kFocusArrivalTimeoutMs = 3000;
// One stroke showing in the input line after it was handed over.
inline constexpr unsigned kStrokeTimeoutMs = 2000;
// The input line emptying after Enter: the client has taken the line.
inline constexpr unsigned kEnteredTimeoutMs = 5000;
// The input line unchanged this long counts as settled (keys in flight are in).
inline constexpr unsigned kSettleMs = 200;
// Clearing what was typed, settling included, and waiting for a client that
// stopped answering mid-line to answer again so that it can be cleared.
inline constexpr unsigned kCleanUpTimeoutMs = 10000;
// Any one message to the client's windows (the real platform's time limit).
inline constexpr unsigned kMessageTimeoutMs = 500;
// The keys the user still holds being let go, before the client is brought
// to the front.
inline constexpr unsigned kKeysUpTimeoutMs = 2000;
// The client active again with its focus, after we handed the front back.
inline constexpr unsigned kHandBackTimeoutMs = 250;

// The keys that must be up before anything is typed (Windows values): Enter
// and Space, which press a focused button on their way down and would be
// repeated into the client if held; Shift, Ctrl and Alt, which would change
// the keys we send; and the Windows keys.
inline constexpr std::array<std::uint16_t, 7> kKeysToLetGo = {0x0D, 0x20, 0x10, 0x11, 0x12, 0x5B, 0x5C};

// The keys that must stay up while the line is typed: Shift, Ctrl, Alt and
// the Windows keys. SendInput does not reset the keyboard's state, so one the
// user presses mid-line changes what the client makes of our keys (with Alt
// down, letters open its menus; with Ctrl or Shift, Enter is another key).
inline constexpr std::array<std::uint16_t, 5> kModifierKeys = {0x10, 0x11, 0x12, 0x5B, 0x5C};

// True when the class is one of kInputLineClasses.
bool isInputLineClass(std::u16string_view className);

class ClientPlatform {
public:
    virtual ~ClientPlatform() = default;

    // Top-level window of the class, or 0.
    virtual WindowId findWindow(std::u16string_view className) = 0;
    virtual bool isIconic(WindowId window) = 0;
    // None of the three waits for the window's thread: a client that has
    // stopped answering cannot hang us.
    //
    // Asks the window's own thread to restore it (ShowWindowAsync). Carried
    // out by that thread, which holds no right to the foreground, it brings
    // nothing to the front by itself.
    virtual void restore(WindowId window) = 0;
    // Lends the window's process the right to take the foreground
    // (AllowSetForegroundWindow), so that the client can move its own focus
    // and windows about once it is in front.
    virtual void allowForeground(WindowId window) = 0;
    // Makes the window the foreground window from our own thread
    // (SetForegroundWindow): only a process that holds the right may, which
    // ours does right after the user's click. The change of the foreground
    // queue is immediate; the window's thread activates it when it next
    // reads its messages. False when Windows refused it.
    virtual bool setForeground(WindowId window) = 0;
    virtual WindowId foregroundWindow() = 0;
    // The window that has the keyboard focus in the thread of `window`, when
    // it is a descendant of `window`; else 0 (a newly activated window may
    // hold the focus itself before it has given its input line the focus).
    virtual WindowId focusedChild(WindowId window) = 0;
    // The foreground window and the window that has the keyboard focus in
    // its thread, read together (one question to the system instead of two:
    // it is asked before every stroke).
    struct Front {
        WindowId window = 0;
        WindowId focus = 0;
    };
    virtual Front front() = 0;
    virtual std::u16string className(WindowId window) = 0;
    // Whether the window has child windows (GetWindow GW_CHILD). A window
    // with children that holds the focus (the client's MDI client area, or
    // one of its conversation windows) is passing it on to a control of its
    // own, its input line.
    virtual bool hasChildWindows(WindowId window) = 0;
    // Whether `window` is a child or further descendant of `ancestor` (IsChild).
    virtual bool isDescendant(WindowId ancestor, WindowId window) = 0;
    // Whether the window still exists (IsWindow).
    virtual bool exists(WindowId window) = 0;
    // The integrity level (a mandatory label's RID, e.g. 0x2000 medium,
    // 0x3000 high) of the process that owns the window, or of our own
    // process for 0; nothing when it cannot be read.
    virtual std::optional<std::uint32_t> integrityLevel(WindowId window) = 0;
    // Whether the key is down now (GetAsyncKeyState).
    virtual bool keyDown(std::uint16_t vk) = 0;
    // The keyboard layout of the thread that owns the window: the one the
    // client reads its keys with.
    virtual const KeyboardLayout& layoutOf(WindowId window) = 0;
    // Whether the window is a Unicode window (IsWindowUnicode). An ANSI one
    // (the old 32-bit clients) takes characters as bytes of the system's
    // ANSI code page: a character the code page has no byte for arrives as
    // "?", and its WM_GETTEXTLENGTH may count bytes, not characters.
    virtual bool isUnicode(WindowId window) = 0;
    // Whether every character of the text has a byte (or a byte pair) of
    // its own in the system's ANSI code page, no best-fit stand-in.
    virtual bool fitsAnsiCodePage(std::u16string_view text) = 0;
    // The length of an edit control's text (WM_GETTEXTLENGTH); nothing when
    // its window did not answer in time.
    virtual std::optional<std::size_t> textLength(WindowId edit) = 0;
    // An edit control's text (WM_GETTEXT) into memory that wipes itself;
    // false when its window did not answer in time.
    virtual bool readText(WindowId edit, SecretText& text) = 0;
    // Empties an edit control by a message, not by keys; false when its
    // window did not answer in time.
    virtual bool clearText(WindowId edit) = 0;
    // Sends the window a message that does nothing and waits until its
    // thread has answered it (kMessageTimeoutMs at most): by then it has
    // handled the messages sent to it before. It may not yet have handled
    // those posted to it (a thread answers sent messages first), such as the
    // restore ShowWindowAsync asked for. False when it did not answer in
    // time.
    virtual bool roundTrip(WindowId window) = 0;
    // Inserts the events into the input stream; returns how many went in.
    virtual std::size_t send(const Stroke& events) = 0;
    // Handles the messages pending for our own windows.
    virtual void processMessages() = 0;
    // Waits until a message arrives for us or the time is up. Windows counts
    // the time in ticks of the system timer, so a wait of 1 ms lasts until
    // the next tick: up to one tick, typically 10 to 16 ms (GetTickCount's
    // resolution). We do not raise the timer's resolution, and since
    // Windows 10 version 2004 another program raising it no longer raises
    // it for us (timeBeginPeriod: "this function no longer affects global
    // timer resolution").
    virtual void waitForMessages(unsigned milliseconds) = 0;
    // Waits as long, answering meanwhile only the messages other threads
    // send to our windows (they wait for the answer); nothing posted to us
    // and no input is handled.
    virtual void answerSentMessages(unsigned milliseconds) = 0;
    virtual std::uint64_t tickMilliseconds() = 0;
    virtual void beep() = 0;  // MessageBeep(0)
};

enum class TypeResult {
    Done,         // the line was entered and the client took it (it left the input line)
    Unconfirmed,  // the exact line was entered; the client, busy, did not answer until the bound
    EnterNotTaken,  // Enter went elsewhere, or the client answers still holding the line: it was removed
    KeysPressed,  // the user pressed a modifier key mid-line: typing stopped, nothing was entered
    Draft,        // the input line held text already: nothing was typed
    FocusLost,    // the client lost the front, or the focus left its input line; nothing was entered
    NotWhole,     // the line did not arrive whole in the input line; nothing was entered
    NoAnswer,     // the client did not answer: nothing was typed
    Refused,      // Windows did not take all the events of a stroke; nothing was entered
    NotInputLine, // the client's focus is in a window that is not an input line we can read: nothing was typed
    NotInCodePage,  // an ANSI input line cannot take some of the line's characters: nothing was typed
};

class ClientDriver {
public:
    explicit ClientDriver(ClientPlatform& platform) : platform_(platform) {}

    // Top-level window of the class, or 0. Class names longer than 255
    // characters are cut to 255.
    WindowId findWindow(std::u16string_view className);

    // The client's main window: the first window found of the classes in
    // kClientWindowClasses, or 0 when the client is not running.
    WindowId findClient();

    // True when the client runs at a higher integrity level than we do (as
    // administrator, we not): Windows would drop our keystrokes into it
    // (UIPI), on some builds without a sign. A level that cannot be read is
    // no reason to refuse.
    bool runsHigher(WindowId client);

    // Processes messages until none of kKeysToLetGo is down, for at most
    // kKeysUpTimeoutMs; true when all are up.
    bool waitForKeysUp();

    // Brings the window to the front from our own thread, restoring it first
    // when it is minimized.
    void activate(WindowId window);

    // Processes messages until the window is the foreground window and has
    // the keyboard focus in one of its windows where it will stay: an input
    // line, or a window without children of its own (a nick list, say). A
    // focus on a window that has children is on its way down to a control
    // (the MDI form passes it from its frame through its client area and the
    // active conversation window to that window's input line, and a client
    // may take a while to). Waits kActivationTimeoutMs at most for the front,
    // and from when the window is in front kFocusArrivalTimeoutMs at most for
    // the focus; true when the focus settled, or when at the bound the window
    // is in front with the focus in one of its windows all the same
    // (typeLine then finds no input line in it). After a restore, a focus
    // that has settled is looked at once more after a round trip to the
    // window's thread: a restore and an activation each hand the focus down
    // through the client's windows, and the second pass can start after the
    // first has reached the input line. The restore is posted to that
    // thread, which may answer a round trip before it, so the round trip
    // waits until the window is no longer minimized (within the same
    // bounds: a window still minimized at the bound is not in front). That
    // makes a later pass less likely, not impossible: typeLine waits for a
    // focus on its way down as well.
    bool waitUntilForeground(WindowId window);

    // One of our windows was activated while a line is typed into the
    // window (our taskbar button clicked: Windows activates our taskbar
    // window, or the main form in its place), so our process is the
    // foreground process and may give the front back. Gives it back
    // (SetForegroundWindow) and waits, answering only messages sent to us,
    // until the window's thread has it active with its focus, for at most
    // kHandBackTimeoutMs; not at all when Windows refuses it. True when the
    // window has the front back. Either way the keystroke checks decide:
    // a front still away stops the line as for any front taken.
    bool handFrontBack(WindowId window);

    // Types a command line into the client's input line and enters it, once
    // the client is in front (waitUntilForeground).
    //
    // The focused window must be an input line the driver can read
    // (kInputLineClasses), else nothing is typed (NotInputLine): nothing
    // could prove the line there. A focus on its way down to a control (on
    // the client's frame, or on a window with children) is waited for,
    // kSettleMs at most, before that is decided. An ANSI input line gets nothing when a
    // character of the line has no byte in its code page (NotInCodePage).
    // Nothing is typed onto a draft; each stroke waits until the input line
    // shows it; before each stroke the client must be in front with the
    // focus in that same input line, and no modifier key may be down; Enter
    // goes only when the input line holds exactly typedText(line). Then the
    // line must leave the input line: the focus leaving it, or the client
    // answering at the bound, while it still holds the line means Enter went
    // elsewhere (EnterNotTaken). When the line cannot be finished, what was
    // typed is removed from the input line (by messages) before returning.
    // No key is left down.
    TypeResult typeLine(WindowId client, std::u16string_view line);

private:
    enum class Wait { Shown, Moved, NotShown };
    // What the input line holds after Enter.
    enum class Holds { Nothing, TheLine, Other, NoAnswer };
    // How a clean-up ended.
    enum class CleanUp { Cleared, EmptiedByClient, Gone, NoAnswer };

    WindowId focusedInputLine(WindowId client);
    TypeResult typeInStep(WindowId client, WindowId input, std::u16string_view typed);
    TypeResult enter(WindowId client, WindowId input, const Stroke* previous, std::u16string_view typed);
    bool sendWhole(const Stroke& stroke);
    bool stillInInputLine(WindowId client, WindowId input);
    bool modifiersUp(const Stroke* previous);
    std::optional<std::size_t> lengthOf(WindowId input);
    Holds whatItHolds(WindowId input, std::u16string_view typed);
    Wait waitForLength(WindowId client, WindowId input, std::size_t before, std::size_t after);
    CleanUp cleanUp(WindowId input);
    void releaseHeldKeys(const Stroke& sent);

    ClientPlatform& platform_;
    bool ansi_ = false;  // the input line is an ANSI window
    bool restored_ = false;  // activate asked the client's thread to restore its window
};

}  // namespace qv

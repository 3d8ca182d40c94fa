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
// The client coming to the front with its input line focused, after activation.
inline constexpr unsigned kActivationTimeoutMs = 1000;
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

// True when the class is one of kInputLineClasses.
bool isInputLineClass(std::u16string_view className);

class ClientPlatform {
public:
    virtual ~ClientPlatform() = default;

    // Top-level window of the class, or 0.
    virtual WindowId findWindow(std::u16string_view className) = 0;
    virtual bool isIconic(WindowId window) = 0;
    // Neither waits for the window's thread: a client that has stopped
    // answering cannot hang us.
    virtual void restore(WindowId window) = 0;      // ShowWindowAsync(SW_RESTORE)
    virtual void bringToTop(WindowId window) = 0;   // SetWindowPos(HWND_TOP, SWP_ASYNCWINDOWPOS)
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
    // Whether the window still exists (IsWindow).
    virtual bool exists(WindowId window) = 0;
    // The keyboard layout of the thread that owns the window: the one the
    // client reads its keys with.
    virtual const KeyboardLayout& layoutOf(WindowId window) = 0;
    // The length of an edit control's text (WM_GETTEXTLENGTH); nothing when
    // its window did not answer in time.
    virtual std::optional<std::size_t> textLength(WindowId edit) = 0;
    // An edit control's text (WM_GETTEXT) into memory that wipes itself;
    // false when its window did not answer in time.
    virtual bool readText(WindowId edit, SecretText& text) = 0;
    // Empties an edit control by a message, not by keys; false when its
    // window did not answer in time.
    virtual bool clearText(WindowId edit) = 0;
    // Inserts the events into the input stream; returns how many went in.
    virtual std::size_t send(const Stroke& events) = 0;
    // Handles the messages pending for our own windows.
    virtual void processMessages() = 0;
    // Waits until a message arrives for us or the time is up.
    virtual void waitForMessages(unsigned milliseconds) = 0;
    virtual std::uint64_t tickMilliseconds() = 0;
    virtual void beep() = 0;  // MessageBeep(0)
};

enum class TypeResult {
    Done,         // the line was entered and the client took it (its input line emptied)
    Unconfirmed,  // the exact line was entered, but the input line did not empty in time
    Draft,        // the input line held text already: nothing was typed
    FocusLost,    // the client lost the front, or the focus left its input line; nothing was entered
    NotWhole,     // the line did not arrive whole in the input line; nothing was entered
    NoAnswer,     // the client did not answer: nothing was typed
    Refused,      // Windows did not take all the events of a stroke; nothing was entered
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

    // Restores a minimized window, otherwise brings it to the top.
    void activate(WindowId window);

    // Processes messages until the window is the foreground window and has
    // the keyboard focus in one of its windows, for at most
    // kActivationTimeoutMs; true when it is.
    bool waitUntilForeground(WindowId window);

    // Types a command line into the client and enters it, once the client is
    // in front (waitUntilForeground).
    //
    // When the focused window is an input line the driver can read
    // (kInputLineClasses): nothing is typed onto a draft; each stroke waits
    // until the input line shows it; before each stroke the client must be
    // in front with the focus in that same input line; Enter goes only when
    // the input line holds exactly typedText(line); then the driver waits for
    // the input line to empty. When the line cannot be finished, what was
    // typed is removed from the input line (by messages) before returning.
    //
    // When the focused window is of another class, the line is typed and
    // entered with the foreground check before each stroke only.
    TypeResult typeLine(WindowId client, std::u16string_view line);

    // Types a key text into the client. Before every stroke the client must
    // still be the foreground window, else typing stops there. Messages are
    // processed after every stroke. Modifiers the text pressed are released
    // at the end, and also when typing stops early.
    TypeResult typeKeyText(WindowId client, std::string_view keyText);

    // Types the characters of a field text into the client, with the same
    // checks as typeKeyText.
    TypeResult typeText(WindowId client, std::u16string_view text);

private:
    enum class Wait { Shown, Moved, NotShown };

    TypeResult typeInStep(WindowId client, WindowId input, std::u16string_view line);
    TypeResult enter(WindowId client, WindowId input);
    bool sendWhole(const Stroke& stroke);
    bool stillInInputLine(WindowId client, WindowId input);
    Wait waitForLength(WindowId client, WindowId input, std::size_t before, std::size_t after);
    void cleanUp(WindowId input);
    TypeResult typeStrokes(WindowId client, const std::vector<Stroke>& strokes);
    void releaseHeldKeys(const std::vector<Stroke>& strokes, std::size_t sent);

    ClientPlatform& platform_;
};

}  // namespace qv

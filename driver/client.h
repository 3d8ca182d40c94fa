// The client driver: finds the IRC client's window, brings it to the front and
// types into it.
//
// Everything it needs of Windows goes through ClientPlatform, so the rules
// (never type into a window other than the client, never leave a key down,
// stop at once when the client loses the focus) are tested natively with a
// fake platform. The real platform is driver/client_win.cpp.
#pragma once

#include <array>
#include <cstdint>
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

class ClientPlatform : public KeyboardLayout {
public:
    // Top-level window of the class, or 0.
    virtual WindowId findWindow(std::u16string_view className) = 0;
    virtual bool isIconic(WindowId window) = 0;
    virtual void restore(WindowId window) = 0;      // ShowWindow(SW_RESTORE)
    virtual void bringToTop(WindowId window) = 0;   // BringWindowToTop
    virtual WindowId foregroundWindow() = 0;
    // True when the keyboard focus of the window's thread lies in a child of
    // the window, its input line (a newly activated window may name itself
    // foreground, and hold the focus itself, before it has given its input
    // line the focus).
    virtual bool focusIsIn(WindowId window) = 0;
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
    Done,
    FocusLost,  // the client was not the foreground window; the rest was not typed
    Refused,    // Windows did not take all the events of a stroke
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
    // the keyboard focus in it, or the time is up; true when it is.
    bool waitUntilForeground(WindowId window, unsigned timeoutMilliseconds);

    // Types a key text into the client. Before every stroke the client must
    // still be the foreground window, else typing stops there. Messages are
    // processed after every stroke. Modifiers the text pressed are released
    // at the end, and also when typing stops early.
    TypeResult typeKeyText(WindowId client, std::string_view keyText);

    // Types the characters of a field text into the client, with the same
    // checks as typeKeyText.
    TypeResult typeText(WindowId client, std::u16string_view text);

private:
    TypeResult typeStrokes(WindowId client, const std::vector<Stroke>& strokes);
    void releaseHeldKeys(const std::vector<Stroke>& strokes, std::size_t sent);

    ClientPlatform& platform_;
};

}  // namespace qv

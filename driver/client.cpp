// The client driver; see client.h.
#include "driver/client.h"

#include <algorithm>

namespace qv {
namespace {

char16_t lowerAscii(char16_t ch) { return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch; }

bool sameClass(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return lowerAscii(x) == lowerAscii(y); });
}

// Looks at the input line that go straight back to the client before a wait
// comes in between. Each look is a round trip that waits for the client to
// answer, which it does between its messages: while it is busy with a key,
// a look costs us no processor time, and a quick client costs no sleep at
// all. Only a client that sits idle without the stroke (one it dropped) has
// us spinning, and after this many looks it gets a wait of 1 ms between
// them: up to a tick of the system timer (see
// ClientPlatform::waitForMessages).
constexpr unsigned kImmediatePolls = 256;

// Looks at the input line, while a stroke has not shown, before the wait
// also asks where the foreground and the focus are. Most strokes show at the
// first or second look; the stroke's proof is the input line's length and
// the check before the next stroke, so the focus is asked about only for a
// stroke that is late, which may have gone where the focus went.
constexpr unsigned kLooksBeforeFocusCheck = 4;

}  // namespace

bool isInputLineClass(std::u16string_view className) {
    return std::any_of(kInputLineClasses.begin(), kInputLineClasses.end(),
                       [&](std::u16string_view c) { return sameClass(c, className); });
}

WindowId ClientDriver::findWindow(std::u16string_view className) {
    constexpr std::size_t kMaxClassName = 255;
    return platform_.findWindow(className.substr(0, std::min(className.size(), kMaxClassName)));
}

WindowId ClientDriver::findClient() {
    for (const std::u16string_view className : kClientWindowClasses) {
        if (const WindowId window = findWindow(className)) return window;
    }
    return 0;
}

bool ClientDriver::runsHigher(WindowId client) {
    const std::optional<std::uint32_t> theirs = platform_.integrityLevel(client);
    const std::optional<std::uint32_t> ours = platform_.integrityLevel(0);
    return theirs && ours && *theirs > *ours;
}

bool ClientDriver::waitForKeysUp() {
    const std::uint64_t deadline = platform_.tickMilliseconds() + kKeysUpTimeoutMs;
    for (;;) {
        platform_.processMessages();
        if (std::none_of(kKeysToLetGo.begin(), kKeysToLetGo.end(), [&](std::uint16_t vk) { return platform_.keyDown(vk); }))
            return true;
        const std::uint64_t now = platform_.tickMilliseconds();
        if (now >= deadline) return false;
        platform_.waitForMessages(static_cast<unsigned>(std::min<std::uint64_t>(deadline - now, 10)));
    }
}

// Only our own thread can bring the client forward: right after the user's
// click our process holds the foreground right, the client's does not. A
// request carried out by the client's own thread (a restore it is asked to
// do) would only activate it inside its own thread, and Windows would flash
// its taskbar button instead.
void ClientDriver::activate(WindowId window) {
    platform_.allowForeground(window);
    restored_ = platform_.isIconic(window);
    if (restored_) platform_.restore(window);
    platform_.setForeground(window);
}

bool ClientDriver::handFrontBack(WindowId window) {
    if (!platform_.setForeground(window)) return false;
    const std::uint64_t deadline = platform_.tickMilliseconds() + kHandBackTimeoutMs;
    for (;;) {
        const ClientPlatform::Front front = platform_.front();
        if (front.window == window && front.focus != 0) return true;
        const std::uint64_t now = platform_.tickMilliseconds();
        if (now >= deadline) return false;
        platform_.answerSentMessages(static_cast<unsigned>(std::min<std::uint64_t>(deadline - now, 5)));
    }
}

bool ClientDriver::waitUntilForeground(WindowId window) {
    std::uint64_t deadline = platform_.tickMilliseconds() + kActivationTimeoutMs;
    // Only a restore hands the focus down a second time.
    bool frontArrived = false, caughtUp = !restored_;
    for (;;) {
        platform_.processMessages();
        bool inFront = false;
        if (platform_.foregroundWindow() == window) {
            if (!frontArrived) {
                frontArrived = true;
                deadline = platform_.tickMilliseconds() + kFocusArrivalTimeoutMs;
            }
            const WindowId focus = platform_.focusedChild(window);
            if (focus != 0) {
                if (isInputLineClass(platform_.className(focus)) || !platform_.hasChildWindows(focus)) {
                    if (caughtUp) return true;
                    // The restore was posted to the window's thread, and a
                    // round trip can be answered before it: while the
                    // window is still minimized (a read of its style, no
                    // message), the restore and its pass of the focus are
                    // still to come, and the window is waited for.
                    // Still minimized at the bound, it is not in front.
                    if (!platform_.isIconic(window)) {
                        // Once its thread has answered what was sent to it
                        // before now, the focus is looked at again.
                        caughtUp = true;
                        platform_.roundTrip(window);
                        continue;
                    }
                } else {
                    inFront = true;  // still on its way to a control
                }
            }
        }
        // The client activates itself and moves its focus down in its own
        // time, with no message to us: it is looked at again after each
        // wait of 1 ms, so about once a tick of the system timer.
        if (platform_.tickMilliseconds() >= deadline) return inFront;
        platform_.waitForMessages(1);
    }
}

// ---------------------------------------------------------------- the line, in step with the input line

TypeResult ClientDriver::typeLine(WindowId client, std::u16string_view line) {
    const WindowId input = focusedInputLine(client);
    if (input == 0) return TypeResult::NotInputLine;
    // What the input line must hold once the line is typed.
    const SecretText typed = typedText(line);
    // An ANSI input line would take a character its code page lacks as "?",
    // and the line could only be refused once typed in full.
    ansi_ = !platform_.isUnicode(input);
    if (ansi_ && !platform_.fitsAnsiCodePage(typed.view())) return TypeResult::NotInCodePage;
    return typeInStep(client, input, typed.view());
}

// After a restore, waitUntilForeground makes its round trip once the window
// is no longer minimized, so once the client's thread has taken up the
// restore that ShowWindowAsync posted it. That still proves no end of the
// restore: a thread answers a message sent to it while it waits on one it
// sent to another thread itself (SendMessage), which it may do in the
// middle of an activation, and then hand its focus down once more. A focus
// on its way down (on the client's frame, or on a window with children of
// its own) gets kSettleMs to reach a control, as mid-line; no key is sent
// meanwhile.
WindowId ClientDriver::focusedInputLine(WindowId client) {
    const std::uint64_t deadline = platform_.tickMilliseconds() + kSettleMs;
    for (;;) {
        const WindowId focus = platform_.focusedChild(client);
        if (focus != 0 && isInputLineClass(platform_.className(focus))) return focus;
        const bool onItsWay = focus == 0 || platform_.hasChildWindows(focus);
        if (!onItsWay || platform_.tickMilliseconds() >= deadline) return 0;
        platform_.waitForMessages(1);
    }
}

TypeResult ClientDriver::typeInStep(WindowId client, WindowId input, std::u16string_view typed) {
    const std::optional<std::size_t> draft = lengthOf(input);
    if (!draft) return TypeResult::NoAnswer;
    if (*draft != 0) return TypeResult::Draft;

    // Planned from the typed text: planLine turns line breaks and Tabs into
    // spaces as typedText does, so the strokes are those of the line.
    const LinePlan plan = planLine(typed, platform_.layoutOf(client));
    const Stroke* previous = nullptr;
    std::size_t units = 0;  // units the input line must hold
    for (const LineStroke& stroke : plan) {
        if (!stillInInputLine(client, input)) {
            cleanUp(input);
            return TypeResult::FocusLost;
        }
        if (!modifiersUp(previous)) {
            cleanUp(input);
            return TypeResult::KeysPressed;
        }
        if (!sendWhole(stroke.events)) {
            cleanUp(input);
            return TypeResult::Refused;
        }
        previous = &stroke.events;
        const std::size_t before = units;
        units += stroke.units;
        const Wait shown = waitForLength(client, input, before, units);
        if (shown != Wait::Shown) {
            cleanUp(input);
            return shown == Wait::Moved ? TypeResult::FocusLost : TypeResult::NotWhole;
        }
    }

    // Every stroke showed; the text must also be exactly the line (a client
    // may change a character as it takes it in).
    {
        SecretText got;
        if (!platform_.readText(input, got) || got.view() != typed) {
            cleanUp(input);
            return TypeResult::NotWhole;
        }
    }
    return enter(client, input, previous, typed);
}

// Windows gives a key to whichever window has the focus when the client's
// thread reads it, not when it was sent: an Enter pressed on a verified line
// can still land elsewhere (a query window that opens just then, a click of
// the user's). So the line counts as taken only once it has left the input
// line; the focus leaving the input line, or the client the front, while it
// still holds the line means Enter went elsewhere, and so does a client that
// answers at the bound still holding it. Only a client too busy to answer
// (with the command, say) until the bound ends unconfirmed.
TypeResult ClientDriver::enter(WindowId client, WindowId input, const Stroke* previous, std::u16string_view typed) {
    if (!stillInInputLine(client, input)) {
        cleanUp(input);
        return TypeResult::FocusLost;
    }
    if (!modifiersUp(previous)) {
        cleanUp(input);
        return TypeResult::KeysPressed;
    }
    const Stroke enterKey = planKeyText("\r", platform_.layoutOf(client)).front();
    const std::size_t inserted = platform_.send(enterKey);
    if (inserted < enterKey.size()) {
        releaseHeldKeys(Stroke(enterKey.begin(), enterKey.begin() + static_cast<std::ptrdiff_t>(inserted)));
        // Only a key-up refused: the key-down went in, and with it the line.
        if (inserted == 0) {
            cleanUp(input);
            return TypeResult::Refused;
        }
    }
    // While it stays in the input line, the Enter may still be on its way:
    // the client empties the line when it reads it.
    const std::uint64_t deadline = platform_.tickMilliseconds() + kEnteredTimeoutMs;
    for (unsigned polls = 0;; ++polls) {
        platform_.processMessages();
        const std::optional<std::size_t> length = lengthOf(input);
        if (length && *length == 0) return TypeResult::Done;
        const bool moved = !stillInInputLine(client, input);
        const bool late = platform_.tickMilliseconds() >= deadline;
        // The text is read again after the move was seen: a client that took
        // the line and then moved its focus (a window the command opened)
        // shows an input line without it.
        if (moved || late || (length && *length != typed.size())) {
            switch (whatItHolds(input, typed)) {
            case Holds::Nothing:
            case Holds::Other:  // the line has left the input line, and something else came in
                return TypeResult::Done;
            case Holds::TheLine:
                if (!moved && !late) break;  // the user typed on after it: wait on
                // The client may still read the Enter while the input line
                // settles (its focus back in time): then the line was taken.
                return cleanUp(input) == CleanUp::EmptiedByClient ? TypeResult::Done : TypeResult::EnterNotTaken;
            case Holds::NoAnswer:
                break;
            }
        }
        if (late) return TypeResult::Unconfirmed;
        if (polls >= kImmediatePolls) platform_.waitForMessages(1);
    }
}

// Sends a stroke that leaves no key down by itself. When Windows takes only
// part of it, what went down is lifted again and the answer is false.
bool ClientDriver::sendWhole(const Stroke& stroke) {
    const std::size_t inserted = platform_.send(stroke);
    if (inserted == stroke.size()) return true;
    releaseHeldKeys(Stroke(stroke.begin(), stroke.begin() + static_cast<std::ptrdiff_t>(inserted)));
    return false;
}

bool ClientDriver::stillInInputLine(WindowId client, WindowId input) {
    // The focus in the input line, a descendant of the client, and the
    // client the foreground window: the client's thread is in front.
    //
    // A focus on one of the windows that hold the input line (the client's
    // main window, its MDI client area, the input line's conversation
    // window) is passing through on its way back: the MDI form hands the
    // focus down that chain, one WM_SETFOCUS at a time, whenever its frame
    // is given the focus. It has kSettleMs to come back; no key is sent
    // meanwhile.
    const std::uint64_t deadline = platform_.tickMilliseconds() + kSettleMs;
    for (;;) {
        const ClientPlatform::Front front = platform_.front();
        if (front.window != client) return false;
        if (front.focus == input) return true;
        const bool passing = front.focus != 0 && (front.focus == client || platform_.isDescendant(client, front.focus)) &&
                             platform_.isDescendant(front.focus, input);
        if (!passing || platform_.tickMilliseconds() >= deadline) return false;
        platform_.waitForMessages(1);
    }
}

// No modifier key down: one the user presses mid-line would change what
// the client makes of our keys. A modifier that our own last stroke pressed
// and let go may read as down a moment longer (the system takes the events
// in turn, and the stroke's character can show first): it has kSettleMs to
// read up.
bool ClientDriver::modifiersUp(const Stroke* previous) {
    auto ours = [previous](std::uint16_t vk) {
        return previous && std::any_of(previous->begin(), previous->end(), [vk](const KeyEvent& e) {
                   return e.kind == KeyEvent::Kind::Key && e.vk == vk;
               });
    };
    const std::uint64_t deadline = platform_.tickMilliseconds() + kSettleMs;
    for (;;) {
        bool waitForOurs = false;
        for (const std::uint16_t vk : kModifierKeys) {
            if (!platform_.keyDown(vk)) continue;
            if (!ours(vk)) return false;
            waitForOurs = true;
        }
        if (!waitForOurs) return true;
        if (platform_.tickMilliseconds() >= deadline) return false;
        platform_.waitForMessages(1);
    }
}

// The input line's length in UTF-16 units. An ANSI window may answer
// WM_GETTEXTLENGTH with more (bytes of a double-byte code page), so its text
// is read and counted instead.
std::optional<std::size_t> ClientDriver::lengthOf(WindowId input) {
    if (!ansi_) return platform_.textLength(input);
    SecretText text;
    if (!platform_.readText(input, text)) return std::nullopt;
    return text.size();
}

ClientDriver::Holds ClientDriver::whatItHolds(WindowId input, std::u16string_view typed) {
    SecretText got;
    if (!platform_.readText(input, got)) return Holds::NoAnswer;
    if (got.view().empty()) return Holds::Nothing;
    return got.view().substr(0, typed.size()) == typed ? Holds::TheLine : Holds::Other;
}

// Waits until the input line, which held `before` units, holds `after`:
// Shown. Moved as soon as the client is no longer in front with the focus in
// the input line (the stroke went wherever the focus went). NotShown when
// the input line holds more, or fewer than before (something else changed
// it), when it stays short for kStrokeTimeoutMs, or does not answer.
ClientDriver::Wait ClientDriver::waitForLength(WindowId client, WindowId input, std::size_t before,
                                               std::size_t after) {
    const std::uint64_t deadline = platform_.tickMilliseconds() + kStrokeTimeoutMs;
    bool answered = true;
    for (unsigned polls = 0;; ++polls) {
        // Our own messages once per stroke, after every look the client did
        // not answer in time (it cost us kMessageTimeoutMs), and at every wait.
        if (polls == 0 || !answered || polls >= kImmediatePolls) platform_.processMessages();
        const std::optional<std::size_t> length = lengthOf(input);
        answered = length.has_value();
        if (length && *length == after) return Wait::Shown;
        // A stroke that is late is where the focus may have moved on.
        if ((polls >= kLooksBeforeFocusCheck || !answered) && !stillInInputLine(client, input)) return Wait::Moved;
        // The first look that shows more than was typed, or less than before,
        // ends it: something else changed the input line.
        if (length && (*length > after || *length < before)) return Wait::NotShown;
        // A client busy longer than one look's time limit is looked at again
        // until the bound: only one that answers none of them has stopped.
        if (platform_.tickMilliseconds() >= deadline) return Wait::NotShown;
        if (polls >= kImmediatePolls) platform_.waitForMessages(1);
    }
}

// Removes what was typed, by messages: the foreground may be elsewhere. A
// stroke handed over may still be on its way, so the input line is cleared
// once it has stopped changing for kSettleMs, and again if anything arrives
// after. An input line that does not answer (its client has stopped
// answering mid-line) is waited for, up to kCleanUpTimeoutMs in all: what
// was typed may be a password, and it can only be removed once the client
// answers again. An input line that is gone needs nothing.
ClientDriver::CleanUp ClientDriver::cleanUp(WindowId input) {
    const std::uint64_t deadline = platform_.tickMilliseconds() + kCleanUpTimeoutMs;
    std::optional<std::size_t> last = lengthOf(input);
    std::uint64_t since = platform_.tickMilliseconds();
    bool cleared = false;
    for (;;) {
        if (!platform_.exists(input)) return CleanUp::Gone;
        const std::uint64_t now = platform_.tickMilliseconds();
        if (last && now - since >= kSettleMs) {
            if (*last == 0) return cleared ? CleanUp::Cleared : CleanUp::EmptiedByClient;
            // Cleared, it must read empty for kSettleMs before we go.
            if (platform_.clearText(input)) cleared = true;
        }
        if (now >= deadline) return CleanUp::NoAnswer;
        platform_.processMessages();
        platform_.waitForMessages(10);
        const std::optional<std::size_t> length = lengthOf(input);
        if (length != last) {
            last = length;
            since = platform_.tickMilliseconds();
        }
    }
}

// Sends a key-up for every key, and every Unicode character event, that the
// events sent left down. Key-ups type nothing, so they are safe to send
// whichever window has the focus.
void ClientDriver::releaseHeldKeys(const Stroke& sent) {
    // The events may carry a password's characters.
    Stroke held;
    for (const KeyEvent& e : sent) {
        auto same = [&](const KeyEvent& h) {
            return h.kind == e.kind && (e.kind == KeyEvent::Kind::Key ? h.vk == e.vk : h.scan == e.scan);
        };
        held.erase(std::remove_if(held.begin(), held.end(), same), held.end());
        if (!e.up) held.push_back(e);
    }
    if (held.empty()) return;
    Stroke release;
    for (auto it = held.rbegin(); it != held.rend(); ++it) release.push_back(KeyEvent{it->kind, it->vk, it->scan, true});
    platform_.send(release);
}

}  // namespace qv

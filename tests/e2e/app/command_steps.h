// Steps shared by the command suites and the click benchmark: Quorvane's
// message boxes seen from outside, a window of the test's own that tries to
// take the keys ("the thief"), long texts, and the key state of the desktop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "harness.h"
#include "quorvane_app.h"

namespace qvsteps {

// A message box of a process as the user sees it.
struct MessageBoxView {
    HWND box = nullptr;
    std::wstring caption;
    std::vector<std::wstring> statics;  // texts of its STATIC children (EnumChildWindows)
    bool says(const std::wstring& text) const;
};

// The visible #32770 dialog of the process, or an empty view.
MessageBoxView findMessageBox(DWORD pid);
// Polls until the process shows a message box; an empty view after timeout.
MessageBoxView waitMessageBox(DWORD pid, e2e::Ms timeout = e2e::kDefaultTimeout);
// Waits for the process's message box and checks that it is the program's
// information box saying the text; an empty view (and a failure) when no
// box came.
MessageBoxView expectInformation(DWORD pid, const std::wstring& text);
// Makes the box the foreground window and presses Enter; true once it is gone.
bool closeWithEnter(const MessageBoxView& box);

// A top-level window of the test process with a single-line EDIT that takes
// the focus whenever the window is active. It lives on the test's thread:
// e2e::waitFor pumps its messages, so whatever keys reach it land in the edit.
class Thief {
public:
    // Its place: where no other window of the tests covers its edit, which
    // grab() clicks (left of and below Quorvane's buttons).
    explicit Thief(POINT at = {20, 600});
    ~Thief();
    Thief(const Thief&) = delete;
    Thief& operator=(const Thief&) = delete;

    HWND hwnd() const { return frame_; }
    HWND edit() const { return edit_; }
    // The edit's text once every key already queued for it has been read.
    std::wstring text() const;
    // Takes the foreground with a click into the edit, as the user's (the
    // edit has the focus then), and returns once the window has been active.
    void grab() const;

private:
    HWND frame_ = nullptr;
    HWND edit_ = nullptr;
};

// Caps Lock turned on by a key press into the client, as the user's own,
// and off again at the end (or by off()). On is when the client's thread
// reads it on and, where its keyboard layout has a letter on the A key,
// that key typed into its input line (and removed again) gives the capital.
// Under Wine the state is the whole desktop's.
class CapsLockOn {
public:
    explicit CapsLockOn(const e2e::StandInClient& client) : client_(client) { on_ = press(true); }
    ~CapsLockOn();
    CapsLockOn(const CapsLockOn&) = delete;
    CapsLockOn& operator=(const CapsLockOn&) = delete;
    explicit operator bool() const { return on_; }
    // Turns it off now; true once the client reads it off.
    bool off();

private:
    std::wstring readA() const;
    bool press(bool wanted) const;
    const e2e::StandInClient& client_;
    bool on_ = false;
};

// One key going down or up, as the user's own (SendInput). A second key-down
// while the key is down arrives as a repeat, as Windows repeats a held key.
// Throws if Windows refuses it.
void keyEvent(WORD vk, bool up);

// WM_SETTEXT from outside: test set-up of texts too long to type.
void setText(HWND w, const std::wstring& text);

// Which of Shift, Ctrl and Alt the desktop's key state shows down
// (GetAsyncKeyState), as "none" or e.g. "shift,alt".
std::string modifiersDown();

// A memo of exactly n UTF-16 units: words of Latin (capitals too, so Shift
// is typed) and Greek, with a running number so a lost or doubled piece
// shows. Greek starts at word `greekEvery` (0: Latin only).
std::wstring memo(size_t n, int greekEvery = 3);

// The bytes the client sends for a line typed into it, as Windows makes
// UTF-8 of it: the line without its "/", then CR LF.
size_t lineBytes(const std::wstring& line);
// The longest memo, as memo() makes it (with an emoji at its start), that a
// Send to the nick may carry in one IRC line (the fixture's limit): the
// line "/memoserv send <nick> <memo>" is exactly at the limit (its end
// filled up with x, one byte each).
std::wstring memoToTheLimit(const std::wstring& nick, int greekEvery = 3);

// Starts Quorvane, closes its About box and returns it ready for clicks.
// A failure to get there says what the desktop looked like.
struct Started {
    qve2e::QuorvaneApp app;
    Started();
};

// Clicks the command button and checks the outcome of a command that reached
// the client: exactly this one line, entered with no modifier held; the
// program ends with status 0 and leaves no key down.
void clickAndExpectLine(e2e::StandInClient& mirc, Started& s, const char* button, const std::wstring& line);

// After a message box of the program: closes it with Enter and checks that
// the program is still open and takes input again.
void expectStaysOpen(Started& s, const MessageBoxView& box);

// Fills the Send row with a memo(memoLength, greekEvery) (its field with the
// memo's leading space) and returns the line it types.
std::wstring fillSend(Started& s, const std::wstring& nick, size_t memoLength, int greekEvery = 3);

// The text of the stand-in's input line, or nothing once its window is gone.
std::wstring inputLineText(const e2e::StandInClient& client);

// Quorvane checks before every stroke that the client is in front with its
// focus in its input line, but the focus can move between that check and the
// stroke's hand-over to Windows; no API closes that gap, and under load it is
// hit (seen about once in eight runs with the CPUs busy). So the window the
// focus went to may get the one stroke that was on its way, one character
// (one surrogate pair), with or without its Shift, and nothing after it.
bool atMostTheStrokeInFlight(const std::wstring& stray);

}  // namespace qvsteps

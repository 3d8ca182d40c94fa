// A thousand commands in a row: the real program clicked again and again,
// with generated field texts and, in a share of the runs, a condition
// injected (a minimized, covered, slow, hung or closed client, a draft, a
// length limit, the focus moving, Caps Lock on, the front taken away, no
// client at all, a line longer than one IRC line). Each run's outcome is
// checked against what the program promises: exactly the composed line
// entered once, or nothing sent with the right message, nothing left in the
// input line, nothing beyond the one stroke in flight elsewhere, no key left
// down, and after a line too long the fields as they were.
//
//   soak.exe [N] [--seed S] [--only RUN] [--machine i686|x86_64]
//
// Runs 1..N (default 40) with seed S (default: from the clock; it is
// printed). The exe under test is Quorvane.exe as e2e::locate finds it
// (QV_E2E_DIR names its folder). With --machine, the soak checks that the
// exe is built for that machine and, in every run, that the program it
// started runs as one; it stops at once (status 2) when either is not so.
// A run is decided by the seed and its number alone (soak_case.h), so
// --only RUN replays one run by itself. One line per run goes to stderr;
// the figures go to stdout at the end. The exit code is 0 only when no run
// showed a fault. A run is never tried again.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "command_steps.h"
#include "exe_machine.h"
#include "soak_case.h"
#include "standin_log.h"
#include "window_support.h"
#include "tests/fixtures/user_visible.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::Ms;
using soak::Case;
using soak::Condition;

// ---- faults and figures ------------------------------------------------------------

enum Fault {
    kLost,
    kDoubled,
    kChanged,
    kHalfTyped,
    kElsewhere,
    kKeysDown,
    kCrashOrHang,
    kWrongMessage,
    kFieldsChanged,
    kFaultCount,
};
constexpr const char* kFaultNames[kFaultCount] = {
    "lines lost",           "lines doubled",  "lines changed",    "half-typed left",
    "characters elsewhere", "keys left down", "crashes or hangs", "wrong message",
    "fields changed",
};

// The message a refusal must show, or none when the line must go.
enum class Expect {
    Line,
    StartClientFirst,
    NotActivated,
    Draft,
    NotWhole,
    FocusLost,
    TooLong,
    EnterNotTaken,
    LetGoOfKeys,
    ClickInputLine,
    NotInCodePage,
};

std::wstring messageText(Expect e) {
    switch (e) {
    case Expect::StartClientFirst: return e2e::widen(std::string(fixture::kMsgStartClientFirst));
    case Expect::NotActivated: return e2e::widen(std::string(fixture::kMsgNotActivated));
    case Expect::Draft: return e2e::widen(std::string(fixture::kMsgDraft));
    case Expect::NotWhole: return e2e::widen(std::string(fixture::kMsgNotWhole));
    case Expect::FocusLost: return e2e::widen(std::string(fixture::kMsgFocusLost));
    case Expect::TooLong: return e2e::widen(std::string(fixture::kMsgTooLong));
    case Expect::EnterNotTaken: return e2e::widen(std::string(fixture::kMsgEnterNotTaken));
    case Expect::LetGoOfKeys: return e2e::widen(std::string(fixture::kMsgLetGoOfKeys));
    case Expect::ClickInputLine: return e2e::widen(std::string(fixture::kMsgClickInputLine));
    case Expect::NotInCodePage: return e2e::widen(std::string(fixture::kMsgNotInCodePage));
    case Expect::Line: break;
    }
    return {};
}

const char* expectName(Expect e) {
    switch (e) {
    case Expect::Line: return "the line";
    case Expect::StartClientFirst: return "start the client first";
    case Expect::NotActivated: return "not activated";
    case Expect::Draft: return "draft";
    case Expect::NotWhole: return "not whole";
    case Expect::FocusLost: return "focus lost";
    case Expect::TooLong: return "over one IRC line";
    case Expect::EnterNotTaken: return "Enter not taken";
    case Expect::LetGoOfKeys: return "let go of the keys";
    case Expect::ClickInputLine: return "click the input line";
    case Expect::NotInCodePage: return "not in the code page";
    }
    return "?";
}

// A text for the log: escaped, and cut in the middle when long.
std::string shown(const std::wstring& s, size_t keep = 160) {
    std::wstring e;
    for (wchar_t c : s) {
        if (c < 0x20) {
            wchar_t buf[8];
            swprintf(buf, 8, L"\\x%02X", unsigned(c));
            e += buf;
        } else if (c == L'\\') {
            e += L"\\\\";
        } else {
            e += c;
        }
    }
    if (e.size() > keep) e = e.substr(0, keep / 2) + L"[...]" + e.substr(e.size() - keep / 2);
    return "\"" + e2e::narrow(e) + "\"";
}

// Where two texts first differ, for a changed line.
std::string firstDifference(const std::wstring& want, const std::wstring& got) {
    const auto m = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
    const size_t at = size_t(m.first - want.begin());
    std::ostringstream out;
    out << "length " << got.size() << " for " << want.size() << ", first difference at " << at << ": expected "
        << shown(want.substr(at, 24), 48) << ", got " << shown(got.substr(std::min(at, got.size()), 24), 48);
    return out.str();
}

// The one stroke in flight: one character, or one surrogate pair.
bool atMostOneStroke(const std::wstring& s) {
    return s.size() <= 1 || (s.size() == 2 && IS_HIGH_SURROGATE(s[0]) && IS_LOW_SURROGATE(s[1]));
}

struct RunResult {
    std::vector<std::pair<Fault, std::string>> faults;
    bool exact = false;
    std::optional<double> clickToEndMs;
    std::string outcome;  // what happened, for the run's log line
    bool interrupted = false;  // the injected condition stopped the line
    // A mid-line condition that came only once the whole line showed in the
    // input line, before Enter: the line may be entered, or refused with the
    // condition's message when the program could not check it before Enter.
    bool late = false;
    void fault(Fault f, const std::string& what) { faults.emplace_back(f, what); }
};

// ---- the stand-in client, kept across runs -------------------------------------------

// The stand-in options a condition needs; the client is started again only
// when they change or it was closed, hung or left in another state.
struct Setup {
    unsigned focusDelayMs = 0;
    unsigned slowReadMs = 0;
    unsigned focusMoveAfter = 0;
    bool enterElsewhere = false;
    bool focusList = false;
    bool ansi = false;
    bool operator==(const Setup&) const = default;
};

class Client {
public:
    e2e::StandInClient* get() { return client_.get(); }

    e2e::StandInClient& ensure(const Setup& setup) {
        if (!client_ || setup_ != setup || stale_ || !client_->process().running() || !IsWindow(client_->hwnd())) {
            close();
            // Below and right of the program's buttons, so it covers none
            // of them; a CR or LF character enters its line, as in real
            // clients, so a line break typed would show as a second line.
            e2e::StandInClient::Options o{.position = POINT{480, 420}, .enterOnChar = true};
            o.focusDelayMs = setup.focusDelayMs;
            o.slowReadMs = setup.slowReadMs;
            o.focusMoveAfter = setup.focusMoveAfter;
            o.enterElsewhere = setup.enterElsewhere;
            o.focusList = setup.focusList;
            o.ansi = setup.ansi;
            client_ = std::make_unique<e2e::StandInClient>(o);
            setup_ = setup;
            stale_ = false;
            seen_ = 0;
            seenQuery_ = 0;
        }
        return *client_;
    }
    void close() { client_.reset(); }
    // Started again before the next run (its state is not the usual one).
    void markStale() { stale_ = true; }

    // Lines entered since the last call to take().
    std::vector<e2e::ReceivedLine> newLines() {
        if (!client_) return {};
        auto all = client_->lines();
        return {all.begin() + std::ptrdiff_t(std::min(seen_, all.size())), all.end()};
    }
    std::vector<e2e::ReceivedLine> newQueryLines() {
        if (!client_) return {};
        auto all = client_->queryLines();
        return {all.begin() + std::ptrdiff_t(std::min(seenQuery_, all.size())), all.end()};
    }
    void take() {
        if (!client_) return;
        seen_ = client_->lines().size();
        seenQuery_ = client_->queryLines().size();
    }

private:
    std::unique_ptr<e2e::StandInClient> client_;
    Setup setup_;
    bool stale_ = false;
    size_t seen_ = 0;
    size_t seenQuery_ = 0;
};

// The client's input line's length, or nothing when it does not answer.
std::optional<size_t> inputLength(HWND input) {
    DWORD_PTR n = 0;
    if (!input || !SendMessageTimeoutW(input, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &n)) return std::nullopt;
    return size_t(n);
}

// Lifts Shift, Ctrl and Alt (both sides) if the desktop shows one down, so a
// key left down by one run does not spoil the next.
void releaseModifiers() {
    std::vector<INPUT> ev;
    for (const int vk : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_SHIFT, VK_CONTROL, VK_MENU}) {
        if (GetAsyncKeyState(vk) & 0x8000) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = WORD(vk);
            in.ki.dwFlags = KEYEVENTF_KEYUP;
            ev.push_back(in);
        }
    }
    if (!ev.empty()) SendInput(UINT(ev.size()), ev.data(), sizeof(INPUT));
    e2e::waitFor([] { return qvsteps::modifiersDown() == "none"; }, Ms(2000));
}

// Whether an ANSI program of this system takes every character of the text:
// each has a byte of the system code page, no best-fit stand-in (the
// system's own answer, as the old client would get it).
bool fitsAnsiCodePage(const std::wstring& text) {
    if (text.empty() || GetACP() == CP_UTF8) return true;
    std::string bytes(text.size() * 2 + 1, '\0');
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), bytes.data(),
                                      int(bytes.size()), nullptr, &usedDefault);
    return n > 0 && !usedDefault;
}

// How long the program may take for a line: generous, since the machine is
// shared; it is a bound for a hang, never a figure.
Ms endDeadline(const Case& c) {
    const size_t n = c.line.size();
    unsigned perKey = 25;
    if (c.condition == Condition::SlowRead) perKey += 2 * c.param;
    return Ms(60000 + n * perKey);
}

// ---- one run -------------------------------------------------------------------------

// The program started is not the exe asked for: no run of it would tell
// anything about that exe.
struct WrongExe : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Soak {
public:
    // machine: the one the started program must run as; empty, any.
    Soak(std::uint64_t seed, std::string machine) : seed_(seed), machine_(std::move(machine)) {}

    RunResult run(const Case& c);
    // Faults that show only at the start of the next run (a line entered
    // late, text left behind late, a key still down); empty when none.
    std::vector<std::pair<Fault, std::string>> lateFaults();
    void finish() { client_.close(); }

private:
    void judge(const Case& c, Expect expect, RunResult& r, qvsteps::Started& s, e2e::StandInClient* mirc,
               const qvsteps::Thief* thief, Clock::duration clickToOver);

    std::uint64_t seed_;
    std::string machine_;
    Client client_;
    std::wstring lastLine_;  // the previous run's line, to tell a late double from a change
};

std::vector<std::pair<Fault, std::string>> Soak::lateFaults() {
    std::vector<std::pair<Fault, std::string>> faults;
    if (e2e::StandInClient* mirc = client_.get(); mirc && mirc->process().running()) {
        for (const e2e::ReceivedLine& l : client_.newLines()) {
            if (l.text == lastLine_)
                faults.emplace_back(kDoubled, "the line was entered again after the run: " + shown(l.text));
            else
                faults.emplace_back(kChanged, "a line was entered after the run: " + shown(l.text));
        }
        for (const e2e::ReceivedLine& l : client_.newQueryLines())
            faults.emplace_back(kElsewhere, "a line was entered in the query after the run: " + shown(l.text));
        client_.take();
        const std::wstring left = qvsteps::inputLineText(*mirc);
        if (!left.empty()) {
            faults.emplace_back(kHalfTyped, "the input line held " + shown(left) + " after the run");
            qvsteps::setText(mirc->input(), L"");
        }
    }
    const std::string mods = qvsteps::modifiersDown();
    if (mods != "none") {
        faults.emplace_back(kKeysDown, "keys down after the run: " + mods);
        releaseModifiers();
    }
    return faults;
}

RunResult Soak::run(const Case& c) {
    RunResult r;
    lastLine_ = c.line;

    // The client for this run, in the state the condition wants.
    Setup setup;
    if (c.condition == Condition::SlowFocus) setup.focusDelayMs = c.param;
    if (c.condition == Condition::SlowRead) setup.slowReadMs = c.param;
    if (c.condition == Condition::FocusMove) setup.focusMoveAfter = c.param;
    setup.enterElsewhere = c.condition == Condition::EnterElsewhere;
    setup.focusList = c.condition == Condition::FocusInList;
    setup.ansi = c.condition == Condition::AnsiClient;
    e2e::StandInClient* mirc = nullptr;
    if (c.condition == Condition::NoClient) {
        client_.close();
    } else {
        mirc = &client_.ensure(setup);
        client_.take();
    }
    if (mirc && !qvsteps::inputLineText(*mirc).empty()) qvsteps::setText(mirc->input(), L"");

    std::optional<qvsteps::CapsLockOn> caps;
    if (c.condition == Condition::CapsLock) {
        caps.emplace(*mirc);
        if (!*caps) throw std::runtime_error("Caps Lock did not turn on");
    }

    qvsteps::Started s;
    if (!machine_.empty()) {
        const std::string ran = qve2e::processMachine(s.app.process().handle());
        if (ran != machine_)
            throw WrongExe("the program started runs as " + ran + ", not as the " + machine_ + " exe asked for");
    }
    for (size_t i = 0; i < c.row->fields.size(); ++i) qvsteps::setText(s.app.control(c.row->fields[i].name), c.texts[i]);

    std::optional<qvsteps::Thief> thief;
    switch (c.condition) {
    case Condition::Minimized:
        ShowWindow(mirc->hwnd(), SW_MINIMIZE);
        if (!e2e::waitFor([&] { return IsIconic(mirc->hwnd()) != FALSE; }))
            throw std::runtime_error("the client did not minimize");
        break;
    case Condition::Behind: {
        // A window of ours over the client (below and right of the buttons).
        thief.emplace(POINT{500, 440});
        if (!e2e::activate(thief->hwnd())) throw std::runtime_error("the covering window did not come to the front");
        break;
    }
    case Condition::Draft: qvsteps::setText(mirc->input(), c.draft); break;
    case Condition::Limit: e2e::sendMessage(mirc->input(), EM_SETLIMITTEXT, c.param, 0); break;
    case Condition::ForegroundTaken:
    case Condition::ClientClosed: thief.emplace(); break;  // where nothing covers it: it takes the front by a click
    case Condition::Hang:
        // Longer than the program waits for the client to come to the front.
        if (c.param == 0) mirc->hang(Ms(4000));
        break;
    default: break;
    }
    if (!e2e::activate(s.app.form())) throw std::runtime_error("the program's window did not come to the front");

    // The click, timed from the moment it is handed over.
    const HWND button = s.app.control(c.row->button);
    const POINT at = e2e::centerOf(button);
    e2e::mouseMoveTo(at.x, at.y);
    if (!e2e::waitFor([&] { return WindowFromPoint(at) == button; }))
        throw std::runtime_error("the button is not under the cursor");
    // Held over the click, as a user still holding Shift or Ctrl would.
    // Wine sets Shift, Ctrl and Alt to the X keyboard's state when a window
    // takes the focus, as its thread reads the X server's keymap notice: the
    // program's window has read its own (and the mouse moves after it) once
    // its hint bar follows the mouse onto the button.
    if (c.condition == Condition::KeyHeld) {
        qvwin::mouseBarrier(s.app, c.row->button);
        qvsteps::keyEvent(WORD(c.key), false);
    }
    const Clock::time_point clicked = Clock::now();
    e2e::clickAt(at.x, at.y);

    const DWORD pid = s.app.process().pid();
    auto over = [&] { return !s.app.process().running() || qvsteps::findMessageBox(pid).box != nullptr; };

    if (c.condition == Condition::KeyHeld) {
        // Let go after param ms, well within the program's two seconds, or
        // only once the program has spoken. Held as Windows holds a key:
        // repeated while down. Should Wine have let it go meanwhile (see
        // above), it did not stay down all along, and the line may go.
        bool dropped = false;
        e2e::waitFor(
            [&] {
                if (!(GetAsyncKeyState(int(c.key)) & 0x8000)) {
                    dropped = true;
                    qvsteps::keyEvent(WORD(c.key), false);
                }
                return c.param ? Clock::now() - clicked >= Ms(c.param) : over();
            },
            c.param ? Ms(c.param + 1000) : endDeadline(c));
        qvsteps::keyEvent(WORD(c.key), true);
        if (dropped) {
            // Held again at once, as Windows' repeat would: the program may
            // have seen it up for that moment and then down mid-line, and
            // the line may go or be refused for a key held.
            r.late = true;
            std::fprintf(stderr, "run %u: Wine let the held key go\n", c.run);
        }
    }

    // Mid-line conditions: once the input line holds param characters.
    if (c.condition == Condition::ForegroundTaken || c.condition == Condition::ClientClosed ||
        c.condition == Condition::ModifierMidLine || (c.condition == Condition::Hang && c.param != 0)) {
        const HWND input = mirc->input();
        size_t seen = 0;
        const bool reached = e2e::waitFor(
            [&] {
                const std::optional<size_t> n = inputLength(input);
                seen = n.value_or(0);
                return seen >= c.param || over() || !client_.newLines().empty();
            },
            endDeadline(c));
        const bool before = reached && client_.newLines().empty() && s.app.process().running();
        r.interrupted = before && seen >= c.param && seen < c.line.size();
        r.late = before && seen >= c.line.size();
        if (c.condition == Condition::ForegroundTaken) {
            thief->grab();
        } else if (c.condition == Condition::ClientClosed) {
            mirc->process().kill();
            // Windows hands the front to the next window; Wine without a
            // window manager leaves none. Take it, as the next window would.
            thief->grab();
        } else if (c.condition == Condition::ModifierMidLine) {
            // Held until the program has spoken or ended.
            qvsteps::keyEvent(WORD(c.key), false);
            e2e::waitFor(over, endDeadline(c));
            qvsteps::keyEvent(WORD(c.key), true);
        } else {
            mirc->hang(Ms(3000));
        }
    }

    // The end: the program has ended, or it shows a message. In the
    // meantime a program waiting on a hung client must keep answering.
    bool answering = true;
    Clock::time_point overAt{};
    const bool ended = e2e::waitFor(
        [&] {
            if (c.condition == Condition::Hang && s.app.process().running()) {
                DWORD_PTR res = 0;
                if (!SendMessageTimeoutW(s.app.form(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &res)) answering = false;
            }
            if (!over()) return false;
            overAt = Clock::now();
            return true;
        },
        endDeadline(c));
    if (!answering) r.fault(kCrashOrHang, "the program stopped answering while the client was hung");
    if (!ended) {
        r.fault(kCrashOrHang, "the program neither ended nor showed a message within " +
                                  std::to_string(endDeadline(c).count() / 1000) + " s");
    }

    // What the program had to do.
    Expect expect = Expect::Line;
    switch (c.condition) {
    case Condition::NoClient: expect = Expect::StartClientFirst; break;
    case Condition::TooLong: expect = Expect::TooLong; break;
    case Condition::SlowFocus:
        if (c.param > soak::kFocusBoundMs) expect = Expect::NotActivated;
        break;
    case Condition::Draft: expect = Expect::Draft; break;
    case Condition::Limit:
        if (c.param < c.line.size()) expect = Expect::NotWhole;
        break;
    case Condition::FocusMove:
        if (c.param <= c.line.size()) expect = Expect::FocusLost;
        r.interrupted = true;
        break;
    case Condition::Hang:
        // Before the click: not activated. Mid-line: a stroke that does not
        // show, so the line did not arrive whole.
        if (c.param == 0) expect = Expect::NotActivated;
        else if (r.interrupted || r.late) expect = Expect::NotWhole;
        break;
    case Condition::ForegroundTaken:
    case Condition::ClientClosed:
        if (r.interrupted || r.late) expect = Expect::FocusLost;
        break;
    case Condition::EnterElsewhere: expect = Expect::EnterNotTaken; break;
    case Condition::ModifierMidLine:
        if (r.interrupted || r.late) expect = Expect::LetGoOfKeys;
        break;
    case Condition::KeyHeld:
        if (c.param == 0 || r.late) expect = Expect::LetGoOfKeys;
        break;
    case Condition::FocusInList: expect = Expect::ClickInputLine; break;
    case Condition::AnsiClient:
        if (!fitsAnsiCodePage(c.line)) expect = Expect::NotInCodePage;
        break;
    default: break;
    }
    if (c.condition == Condition::Hang && mirc) {
        // Wait until the client answers again, so what it does with the keys
        // it was handed shows in its input line.
        DWORD_PTR res = 0;
        SendMessageTimeoutW(mirc->hwnd(), WM_NULL, 0, 0, 0, 30000, &res);
    }
    judge(c, expect, r, s, c.condition == Condition::ClientClosed || c.condition == Condition::NoClient ? nullptr : mirc,
          thief ? &*thief : nullptr, overAt - clicked);

    if (caps && !caps->off()) r.fault(kKeysDown, "Caps Lock did not turn off again after the run");
    if (mirc && c.condition == Condition::Limit) e2e::sendMessage(mirc->input(), EM_SETLIMITTEXT, 0, 0);
    if (c.condition == Condition::Draft && mirc) qvsteps::setText(mirc->input(), L"");
    // A client that was hung, closed, moved its focus or took it late is not
    // the usual one: started again for the next run.
    if (c.condition == Condition::Hang || c.condition == Condition::ClientClosed ||
        c.condition == Condition::FocusMove || c.condition == Condition::SlowFocus ||
        c.condition == Condition::EnterElsewhere)
        client_.markStale();
    return r;
}

void Soak::judge(const Case& c, Expect expect, RunResult& r, qvsteps::Started& s, e2e::StandInClient* mirc,
                 const qvsteps::Thief* thief, Clock::duration clickToOver) {
    const DWORD pid = s.app.process().pid();
    const bool ended = !s.app.process().running();
    const qvsteps::MessageBoxView box = ended ? qvsteps::MessageBoxView{} : qvsteps::findMessageBox(pid);

    // Lines entered, in either input line. A closed client's log stays.
    std::vector<e2e::ReceivedLine> lines = client_.newLines();
    const std::vector<e2e::ReceivedLine> queryLines = client_.newQueryLines();
    bool lineAfterEnd = false;
    if (expect == Expect::Line && ended && lines.empty() && mirc) {
        // The program ends once the client has emptied its input line, and
        // the stand-in logs the line just before it empties it: a line that
        // comes only now is noted (the program did not wait for it).
        e2e::waitFor([&] { return !client_.newLines().empty(); }, Ms(2000));
        lines = client_.newLines();
        lineAfterEnd = !lines.empty();
    }
    for (const e2e::ReceivedLine& l : queryLines) {
        // Where the focus moved as Enter waited, Enter lands there on its
        // own: an empty line, and nothing more.
        if (c.condition == Condition::EnterElsewhere && l.text.empty()) continue;
        r.fault(kElsewhere, "a line was entered in the client's second input line: " + shown(l.text));
    }

    const bool lineOk = lines.size() == 1 && lines[0].text == c.line;
    if (lines.size() > 1) {
        r.fault(kDoubled, std::to_string(lines.size()) + " lines entered: " + shown(lines[0].text) + " and " +
                              shown(lines[1].text));
    } else if (lines.size() == 1 && !lineOk) {
        r.fault(kChanged, "the line entered differs: " + firstDifference(c.line, lines[0].text));
    }
    for (const e2e::ReceivedLine& l : lines) {
        if (l.mods != "none") r.fault(kKeysDown, "Enter arrived with " + l.mods + " down");
    }

    // A line may still arrive whole where the interruption came after it.
    const bool refusal = expect != Expect::Line;
    const bool lineAllowed = !refusal || r.late ||
                             (r.interrupted && (c.condition == Condition::ForegroundTaken ||
                                                c.condition == Condition::ClientClosed));
    if (lineOk && lineAllowed && ended) {
        r.exact = true;
        r.outcome = lineAfterEnd ? "line entered (logged only after the program had ended)" : "line entered";
        r.interrupted = false;
        r.clickToEndMs = std::chrono::duration<double, std::milli>(clickToOver).count();
        DWORD code = 0;
        GetExitCodeProcess(s.app.process().handle(), &code);
        if (code != 0) r.fault(kCrashOrHang, "the program ended with exit code " + std::to_string(code));
    } else if (!refusal) {
        if (lines.empty()) {
            r.fault(kLost, "no line was entered" +
                               std::string(box.box ? "; the program said " + shown(box.statics.empty() ? L"" : box.statics.back())
                                                   : ended ? "; the program ended" : ""));
        } else if (lineOk && box.box) {
            r.fault(kWrongMessage, "the line was entered, and the program showed a message all the same: " +
                                       shown(box.statics.empty() ? L"" : box.statics.back()));
        }
        if (ended && lines.empty()) {
            DWORD code = 0;
            GetExitCodeProcess(s.app.process().handle(), &code);
            if (code != 0) r.fault(kCrashOrHang, "the program ended with exit code " + std::to_string(code));
        }
        r.outcome = box.box ? "refused" : "ended";
    } else {
        // A refusal: nothing entered, and the right words.
        const std::wstring words = messageText(expect);
        if (lineOk) r.fault(kWrongMessage, "the line was sent where the program had to refuse it (" +
                                               std::string(expectName(expect)) + ")");
        if (ended) {
            DWORD code = 0;
            GetExitCodeProcess(s.app.process().handle(), &code);
            if (code != 0) r.fault(kCrashOrHang, "the program ended with exit code " + std::to_string(code));
            else if (!lineOk) r.fault(kWrongMessage, "the program ended without the message " + shown(words));
        } else if (box.box && (box.caption != L"Information" || !box.says(words))) {
            r.fault(kWrongMessage, "expected " + shown(words) + ", got " + shown(box.caption) + ": " +
                                       shown(box.statics.empty() ? L"" : box.statics.back()));
        }
        r.outcome = std::string("refused: ") + expectName(expect);
    }

    // Where the line was not sent, nothing may be left behind.
    if (mirc && mirc->process().running()) {
        const std::wstring left = qvsteps::inputLineText(*mirc);
        if (expect == Expect::Draft) {
            if (left != c.draft) r.fault(kHalfTyped, "the draft " + shown(c.draft) + " became " + shown(left));
        } else if (!left.empty()) {
            r.fault(kHalfTyped, "the input line holds " + std::to_string(left.size()) + " characters: " + shown(left));
            // Counted once: the next run starts from an empty input line.
            qvsteps::setText(mirc->input(), L"");
        }
        if (HWND q = mirc->queryInput()) {
            const std::wstring stray = e2e::windowText(q);
            if (!atMostOneStroke(stray)) r.fault(kElsewhere, "the second input line holds " + shown(stray));
        }
    }
    if (thief) {
        const std::wstring stray = thief->text();
        // One stroke may land where the front went, only if it went.
        const bool frontTaken = c.condition == Condition::ForegroundTaken || c.condition == Condition::ClientClosed;
        if (frontTaken ? !atMostOneStroke(stray) : !stray.empty())
            r.fault(kElsewhere, "another window got " + shown(stray));
    }

    // A line too long is refused with the fields as they were, for the user
    // to shorten.
    if (expect == Expect::TooLong && !ended) {
        for (size_t i = 0; i < c.row->fields.size(); ++i) {
            const std::wstring now = e2e::windowText(s.app.control(c.row->fields[i].name));
            if (now != c.texts[i]) {
                r.fault(kFieldsChanged,
                        std::string(c.row->fields[i].name) + " holds " + shown(now) + " for " + shown(c.texts[i]));
            }
        }
    }

    // The message closed, the program is open and takes input again.
    if (box.box) {
        if (!qvsteps::closeWithEnter(box)) {
            r.fault(kCrashOrHang, "the message box did not close");
        } else if (!e2e::waitFor([&] { return e2e::isEnabled(s.app.form()) || !s.app.process().running(); }) ||
                   !s.app.process().running()) {
            r.fault(kCrashOrHang, "the program did not stay open after its message");
        }
        if (thief) {
            const std::wstring stray = thief->text();
            const bool frontTaken = c.condition == Condition::ForegroundTaken || c.condition == Condition::ClientClosed;
            if (frontTaken ? !atMostOneStroke(stray) : !stray.empty())
                r.fault(kElsewhere, "another window got " + shown(stray) + " once the message was closed");
        }
    }
    const std::string mods = qvsteps::modifiersDown();
    if (mods != "none") r.fault(kKeysDown, "keys down at the end: " + mods);
    client_.take();
}

// ---- the whole soak ---------------------------------------------------------------------

struct Options {
    unsigned runs = 40;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    unsigned only = 0;
    std::string machine;  // empty: not checked
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: soak.exe [N] [--seed S] [--only RUN] [--machine i686|x86_64]\n");
    std::exit(2);
}

std::uint64_t number(const char* s) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (!*s || *end) usage();
    return v;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) {
            o.seed = number(argv[++i]);
            o.seedGiven = true;
        } else if (a == "--only" && i + 1 < argc) {
            o.only = unsigned(number(argv[++i]));
            if (!o.only) usage();
        } else if (a == "--machine" && i + 1 < argc) {
            o.machine = argv[++i];
            if (o.machine != "i686" && o.machine != "x86_64") usage();
        } else if (!a.empty() && a[0] != '-') {
            o.runs = unsigned(number(a.c_str()));
        } else {
            usage();
        }
    }
    if (!o.seedGiven) o.seed = std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007u;
    return o;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    std::printf("seed: %llu\n", static_cast<unsigned long long>(o.seed));
    std::wstring exe;
    try {
        exe = qve2e::quorvaneExe();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 2;
    }
    const std::string built = qve2e::exeMachine(exe);
    std::printf("exe: %s (%s)\n", e2e::narrow(exe).c_str(), built.c_str());
    std::fflush(stdout);
    if (!o.machine.empty() && built != o.machine) {
        std::fprintf(stderr, "soak: %s is built for %s, not %s: not soaked\n", e2e::narrow(exe).c_str(), built.c_str(),
                     o.machine.c_str());
        return 2;
    }

    Soak soak(o.seed, o.machine);
    std::map<Fault, std::vector<unsigned>> faultRuns;
    std::map<Fault, unsigned> faultCounts;
    std::map<Condition, std::pair<unsigned, unsigned>> conditionRuns;  // runs, interrupted by it
    std::vector<double> clickToEnd;
    unsigned runs = 0, exact = 0, notJudged = 0;
    std::vector<unsigned> notJudgedRuns;
    const unsigned first = o.only ? o.only : 1, last = o.only ? o.only : o.runs;
    unsigned previous = 0;
    const Clock::time_point started = Clock::now();

    auto record = [&](unsigned run, Fault f, const std::string& what) {
        ++faultCounts[f];
        auto& v = faultRuns[f];
        if (v.empty() || v.back() != run) v.push_back(run);
        std::fprintf(stderr, "run %u: FAULT %s: %s\n", run, kFaultNames[f], what.c_str());
    };

    for (unsigned run = first; run <= last; ++run) {
        const Case c = soak::makeCase(o.seed, run);
        try {
            for (const auto& [f, what] : soak.lateFaults()) record(previous, f, what + " (seen before run " + std::to_string(run) + ")");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "run %u: the state left by run %u could not be read: %s\n", run, previous, e.what());
        }
        previous = run;
        ++runs;
        auto& cr = conditionRuns[c.condition];
        ++cr.first;
        const Clock::time_point t0 = Clock::now();
        RunResult r;
        try {
            r = soak.run(c);
        } catch (const WrongExe& e) {
            std::fprintf(stderr, "run %u: soak: %s: the soak stops\n", run, e.what());
            soak.finish();
            return 2;
        } catch (const std::exception& e) {
            // The soak could not do its part (a window that did not come, a
            // message not taken): this run is not judged, and says why.
            ++notJudged;
            notJudgedRuns.push_back(run);
            std::fprintf(stderr, "run %u: %s, %s, line of %zu: NOT JUDGED: %s\n", run, c.row->button,
                         soak::conditionName(c.condition), c.line.size(), e.what());
            continue;
        }
        for (const auto& [f, what] : r.faults) record(run, f, what);
        if (!r.faults.empty()) {
            std::fprintf(stderr, "run %u: generated fields (test data):", run);
            for (size_t i = 0; i < c.texts.size(); ++i)
                std::fprintf(stderr, " %s=%s", c.row->fields[i].name, shown(c.texts[i], 400).c_str());
            std::fprintf(stderr, "; expected line %s\n", shown(c.line, 400).c_str());
        }
        if (r.exact) ++exact;
        if (r.interrupted) ++cr.second;
        if (r.clickToEndMs) clickToEnd.push_back(*r.clickToEndMs);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        std::fprintf(stderr, "run %u: %s, %s, line of %zu: %s%s (%.1f s)\n", run, c.row->button,
                     soak::conditionName(c.condition), c.line.size(), r.outcome.c_str(),
                     r.faults.empty() ? "" : ", FAULTS", took);
    }
    try {
        for (const auto& [f, what] : soak.lateFaults()) record(previous, f, what + " (seen at the end)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the state left by run %u could not be read: %s\n", previous, e.what());
    }
    soak.finish();
    const double total = std::chrono::duration<double>(Clock::now() - started).count();

    std::printf("took: %.0f s\n", total);
    for (const soak::ConditionInfo& i : soak::kConditions) {
        const auto it = conditionRuns.find(i.condition);
        if (it == conditionRuns.end()) continue;
        std::printf("condition %s: %u runs", i.name, it->second.first);
        if (it->second.second) std::printf(", %u stopped by it", it->second.second);
        std::printf("\n");
    }
    if (notJudged) {
        std::printf("not judged (the soak could not do its part): %u, runs", notJudged);
        for (unsigned run : notJudgedRuns) std::printf(" %u", run);
        std::printf("\n");
    }
    std::printf("runs: %u\n", runs);
    std::printf("lines exact: %u\n", exact);
    bool anyFault = notJudged != 0;
    for (int f = 0; f < kFaultCount; ++f) {
        const unsigned n = faultCounts[Fault(f)];
        std::printf("%s: %u\n", kFaultNames[f], n);
        if (!n) continue;
        anyFault = true;
        const auto& v = faultRuns[Fault(f)];
        std::printf("  seed %llu, runs", static_cast<unsigned long long>(o.seed));
        for (unsigned run : v) std::printf(" %u", run);
        std::printf(" (one alone: tools/soak --seed %llu --only %u)\n", static_cast<unsigned long long>(o.seed),
                    v.front());
    }
    std::printf("click-to-end median ms: %.0f\n", percentile(clickToEnd, 0.5));
    std::printf("click-to-end p95 ms: %.0f\n", percentile(clickToEnd, 0.95));
    return anyFault ? 1 : 0;
}

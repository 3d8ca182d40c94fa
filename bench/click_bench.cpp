// Click-to-Enter and click-to-end benchmark: how long a Send with a
// 360-character memo takes from the click on the button until the stand-in
// client has entered the line, and until Quorvane has ended, against two
// baselines in the same run, timed the same way: the same key events (the
// line's characters as Unicode events, then Enter) sent by this program
// itself in one SendInput batch into the activated stand-in, which cannot
// stop anything; and the same events one character at a time, each waited
// for in the input line, the floor of typing in step.
//
// Prints figures and never fails on slowness; exits non-zero only when a
// run does not work at all (no line, a wrong line).
//
//   click_bench.exe [runs]     (default 5; the medians are printed)
//
// Quorvane.exe is found as the suites find it (QV_E2E_DIR names its folder:
// the i686 release tree for the i686 exe); the first line names it and the
// machine it is built for, and each run checks that the started program ran
// as that machine. The baselines are this program's own typing.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "command_steps.h"
#include "exe_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::wstring kNick = L"BenchNick";
// Latin and Greek, as qvsteps::memo makes it: the longest of these memos
// one IRC line takes with this nick (a Send line of 474 bytes).
constexpr size_t kMemoLength = 360;

double seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Polls the stand-in's log until the line is there; the time it was seen.
Clock::time_point waitForLine(const e2e::StandInClient& mirc, const std::wstring& expected) {
    std::vector<e2e::ReceivedLine> lines;
    if (!e2e::waitFor([&] { return !(lines = mirc.lines()).empty(); }, e2e::Ms(120000)))
        throw std::runtime_error("no line arrived");
    const Clock::time_point seen = Clock::now();
    if (lines.size() != 1 || lines[0].text != expected || lines[0].mods != "none")
        throw std::runtime_error("the stand-in got another line than the one sent");
    return seen;
}

void leftClick() {
    INPUT ev[2]{};
    ev[0].type = ev[1].type = INPUT_MOUSE;
    ev[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ev[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(2, ev, sizeof(INPUT)) != 2) throw std::runtime_error("SendInput refused the click");
}

struct QuorvaneRun {
    double toEnter;  // click -> line entered at the client
    double toExit;   // click -> Quorvane has ended (after the client took the line)
};

QuorvaneRun quorvaneRun(const std::wstring& memo) {
    e2e::StandInClient mirc({.position = POINT{480, 420}});
    qvsteps::Started s;
    static const std::string built = qve2e::exeMachine(qve2e::quorvaneExe());
    if (const std::string ran = qve2e::processMachine(s.app.process().handle()); ran != built)
        throw std::runtime_error("the program ran as " + ran + ", its exe is built for " + built);
    s.app.fill("memo_send.nick", kNick);
    qvsteps::setText(s.app.control("memo_send.text"), L" " + memo);
    const HWND button = s.app.control("memo_send");
    const POINT at = e2e::centerOf(button);
    e2e::mouseMoveTo(at.x, at.y);
    if (!e2e::waitFor([&] { return WindowFromPoint(at) == button; }))
        throw std::runtime_error("the Send button is not under the cursor");

    const Clock::time_point t0 = Clock::now();
    leftClick();
    Clock::time_point exited{};
    bool gone = false;
    const DWORD pid = s.app.process().pid();
    const Clock::time_point t1 = [&] {
        std::vector<e2e::ReceivedLine> lines;
        qvsteps::MessageBoxView box;
        e2e::waitFor([&] {
            if (!gone && !s.app.process().running()) {
                gone = true;
                exited = Clock::now();
            }
            if (!(lines = mirc.lines()).empty()) return true;
            // A refusal waits for the user: no line will come. Looked for
            // only once the line is late, so the looks cost the timed
            // runs nothing.
            return !gone && Clock::now() - t0 > std::chrono::seconds(3) &&
                   (box = qvsteps::findMessageBox(pid)).box != nullptr;
        }, e2e::Ms(120000));
        const Clock::time_point seen = Clock::now();
        if (lines.empty() && box.box) {
            std::string said;
            for (const std::wstring& t : box.statics) said += " \"" + e2e::narrow(t) + "\"";
            throw std::runtime_error("Quorvane sent nothing and said:" + said);
        }
        if (lines.empty()) {
            DWORD code = 0;
            GetExitCodeProcess(s.app.process().handle(), &code);
            throw std::runtime_error(gone ? "no line arrived, and Quorvane had ended with status " + std::to_string(code)
                                          : std::string("no line arrived, and Quorvane was still open, showing no message"));
        }
        const std::wstring expected = L"/memoserv send " + kNick + L" " + memo;
        if (lines.size() != 1 || lines[0].text != expected || lines[0].mods != "none") {
            std::string got;
            for (const e2e::ReceivedLine& l : lines) {
                const size_t same = size_t(std::mismatch(l.text.begin(), l.text.end(), expected.begin(), expected.end()).first -
                                           l.text.begin());
                got += " [" + std::to_string(l.text.size()) + " characters, the first " + std::to_string(same) +
                       " as sent, then \"" + e2e::narrow(l.text.substr(same, 40)) + "\", modifiers " + l.mods + "]";
            }
            throw std::runtime_error("Quorvane's line did not arrive exactly (" + std::to_string(expected.size()) +
                                     " characters sent); the stand-in got" + got);
        }
        return seen;
    }();
    if (s.app.waitExit(e2e::Ms(60000)) != 0u) throw std::runtime_error("Quorvane did not exit with 0");
    if (!gone) exited = Clock::now();
    return {seconds(t0, t1), seconds(t0, exited)};
}

double baselineRun(const std::wstring& memo) {
    e2e::StandInClient mirc({.position = POINT{480, 420}});
    if (!e2e::activate(mirc.hwnd())) throw std::runtime_error("the stand-in did not come to the front");
    const std::wstring line = L"/memoserv send " + kNick + L" " + memo;
    std::vector<INPUT> ev;
    ev.reserve(line.size() * 2 + 2);
    for (const wchar_t c : line) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wScan = WORD(c);
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        ev.push_back(in);
        in.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        ev.push_back(in);
    }
    for (const DWORD flags : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = VK_RETURN;
        in.ki.wScan = WORD(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = flags;
        ev.push_back(in);
    }

    const Clock::time_point t0 = Clock::now();
    if (SendInput(UINT(ev.size()), ev.data(), sizeof(INPUT)) != ev.size())
        throw std::runtime_error("SendInput refused the baseline's events");
    return seconds(t0, waitForLine(mirc, line));
}

// The floor of typing in step: the same events, one character at a time,
// each followed by nothing but looks at the input line's length until the
// character shows (the least any program can do that waits for each
// keystroke), then Enter.
double inStepBaselineRun(const std::wstring& memo) {
    e2e::StandInClient mirc({.position = POINT{480, 420}});
    if (!e2e::activate(mirc.hwnd())) throw std::runtime_error("the stand-in did not come to the front");
    const std::wstring line = L"/memoserv send " + kNick + L" " + memo;
    const HWND input = mirc.input();
    auto length = [&] {
        DWORD_PTR n = 0;
        if (!SendMessageTimeoutW(input, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &n))
            throw std::runtime_error("the stand-in did not answer");
        return size_t(n);
    };
    const Clock::time_point t0 = Clock::now();
    for (size_t i = 0; i < line.size(); ++i) {
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = WORD(line[i]);
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        if (SendInput(2, in, sizeof(INPUT)) != 2) throw std::runtime_error("SendInput refused the baseline's events");
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (length() != i + 1) {
            if (Clock::now() > deadline) throw std::runtime_error("a character did not show in the stand-in");
        }
    }
    e2e::pressKey(VK_RETURN);
    return seconds(t0, waitForLine(mirc, line));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::wstring memo = qvsteps::memo(kMemoLength);
    try {
        const std::wstring exe = qve2e::quorvaneExe();
        std::printf("click exe: %s (built for %s; the baselines: this %zu-bit program)\n", e2e::narrow(exe).c_str(),
                    qve2e::exeMachine(exe).c_str(), 8 * sizeof(void*));
        std::vector<double> quorvane, exits, baseline, inStep;
        for (int i = 0; i < runs; ++i) {
            const QuorvaneRun q = quorvaneRun(memo);
            quorvane.push_back(q.toEnter);
            exits.push_back(q.toExit);
            baseline.push_back(baselineRun(memo));
            inStep.push_back(inStepBaselineRun(memo));
            std::printf("  run %d: quorvane %.3f s (ended after %.3f s), one-batch baseline %.3f s, in-step baseline %.3f s\n",
                        i + 1, q.toEnter, q.toExit, baseline.back(), inStep.back());
            std::fflush(stdout);
        }
        const double q = median(quorvane), b = median(baseline), st = median(inStep);
        std::printf("click-to-enter: quorvane median %.3f s, one-batch baseline median %.3f s, ratio %.2f (%zu-character memo)\n",
                    q, b, b > 0 ? q / b : 0.0, kMemoLength);
        std::printf("click-to-enter: quorvane median %.3f s, in-step baseline median %.3f s, ratio %.2f (each character "
                    "waited for, as Quorvane does)\n",
                    q, st, st > 0 ? q / st : 0.0);
        std::printf("click-to-end: quorvane median %.3f s (the program ends once the client has taken the line; "
                    "click-to-enter %.3f s; the one-batch baseline cannot stop anything)\n",
                    median(exits), q);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "click_bench: %s\n", e.what());
        return 1;
    }
}

// Rules that Windows enforces and Wine does not, shown where they hold: in
// the test download run on Windows (run-tests.cmd). Under Wine these tests
// run the same steps, which pass because Wine enforces nothing, and say so.
// Each prints what it checked as a line "[ RULE     ] ...", which the
// download copies into results.txt.
//
//   - the foreground lock: another program in front by the user's click, the
//     client behind it or minimized; the click on a command gives Quorvane
//     the right to bring the client forward (SetForegroundWindow), and the
//     client's own thread restores a minimized window with the right
//     Quorvane lent it (AllowSetForegroundWindow);
//   - integrity levels (UIPI): Quorvane run a level below the client;
//   - a held Enter repeated at the rate the keyboard settings give;
//   - the taskbar button flashing (FlashWindowEx) for a message box behind
//     the client.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "command_steps.h"
#include "tests/fixtures/user_visible.h"
#include "window_support.h"

using namespace e2e;
using qvsteps::Started;

namespace {

// One line of what the test showed, for the output and results.txt.
void rule(const std::string& what) {
    std::printf("[ RULE     ] %s\n", what.c_str());
    std::fflush(stdout);
}

std::string enforcement() {
    return underWine() ? systemName() + ": Wine enforces no foreground lock, so this shows the steps, not the rule"
                       : systemName() + ": the rule is enforced here";
}

DWORD foregroundLockMs() {
    DWORD ms = 0;
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &ms, 0);
    return ms;
}

// Another program the user works in: a second stand-in of another class,
// made the foreground process by a click into it, as a user's click would.
// The click is on a bare spot of its window (activate), where nothing takes
// the mouse capture: a click on its input line would, from the moment the
// input line reads the press until it reads the release, and the program
// comes to the front before that, while the press is being read. A click
// on Quorvane that came in that moment would go to the input line that
// holds the capture, and start nothing.
struct OtherProgram {
    StandInClient window{{.position = POINT{560, 20}, .className = L"QvOtherProgram"}};
    void clickIntoIt() {
        if (!activate(window.hwnd()))
            throw std::runtime_error("the other program did not take the front after a click into it");
    }
};

// The client behind another program's window: the click on Identify gives
// Quorvane the foreground right (the last input was its), and Quorvane brings
// the client to the front itself.
TEST(ForegroundLock, TheClientComesForwardFromBehindAnotherProgram) {
    StandInClient mirc({.position = POINT{480, 420}});
    OtherProgram other;
    Started s;
    s.app.fill("identify.password", L"Behind7");
    other.clickIntoIt();
    ASSERT_NE(processOf(foregroundWindow()), mirc.pid());

    ASSERT_NO_FATAL_FAILURE(qvsteps::clickAndExpectLine(mirc, s, "identify", L"/nickserv id Behind7"));
    rule("client behind another program that the user clicked last (foreground lock time-out " +
         std::to_string(foregroundLockMs()) + " ms): the click on a command brought it forward and it took the line; " +
         enforcement());
}

// Minimized, the client is restored by its own thread (ShowWindowAsync):
// that thread may take the front only with the right Quorvane lends its
// process (AllowSetForegroundWindow); without it Windows only flashes the
// client's taskbar button, and the line is refused as not brought forward.
TEST(ForegroundLock, TheClientComesForwardFromMinimizedBehindAnotherProgram) {
    StandInClient mirc({.minimized = true, .position = POINT{480, 420}});
    OtherProgram other;
    Started s;
    s.app.fill("identify.password", L"Minim8");
    other.clickIntoIt();
    ASSERT_TRUE(IsIconic(mirc.hwnd()));

    ASSERT_NO_FATAL_FAILURE(qvsteps::clickAndExpectLine(mirc, s, "identify", L"/nickserv id Minim8"));
    rule("client minimized, another program in front by the user's click (foreground lock time-out " +
         std::to_string(foregroundLockMs()) +
         " ms): restored and brought forward, it took the line (the right lent with AllowSetForegroundWindow); " +
         enforcement());
}

// ---- integrity levels --------------------------------------------------------

// The mandatory label of a process's token (SECURITY_MANDATORY_*_RID), or -1.
long integrityOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return -1;
    long level = -1;
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    std::vector<unsigned char> buf(size ? size : 1);
    if (size && GetTokenInformation(token, TokenIntegrityLevel, buf.data(), size, &size)) {
        const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buf.data());
        const UCHAR n = *GetSidSubAuthorityCount(label->Label.Sid);
        if (n > 0) level = long(*GetSidSubAuthority(label->Label.Sid, n - 1U));
    }
    CloseHandle(token);
    return level;
}

// A copy of the test's own token at the low integrity level: a program
// started with it runs below the client, as Quorvane runs below a client
// started as administrator. No administrator rights are needed for this.
HANDLE lowIntegrityToken() {
    HANDLE own = nullptr, low = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY |
                                                   TOKEN_ADJUST_DEFAULT, &own))
        return nullptr;
    const bool copied = DuplicateTokenEx(own, 0, nullptr, SecurityImpersonation, TokenPrimary, &low);
    CloseHandle(own);
    if (!copied) return nullptr;
    PSID sid = nullptr;
    bool set = false;
    if (ConvertStringSidToSidW(L"S-1-16-4096", &sid)) {  // Mandatory Label\Low
        TOKEN_MANDATORY_LABEL label{};
        label.Label.Attributes = SE_GROUP_INTEGRITY;
        label.Label.Sid = sid;
        set = SetTokenInformation(low, TokenIntegrityLevel, &label, DWORD(sizeof label + GetLengthSid(sid)));
        LocalFree(sid);
    }
    if (!set) {
        CloseHandle(low);
        return nullptr;
    }
    return low;
}

// The client runs a level above Quorvane: keys sent into it would be
// dropped by Windows (on some builds without a sign in SendInput's result),
// so Quorvane types nothing and says so. Under Wine every process runs at
// one level whatever its token says, and the line goes through.
TEST(IntegrityLevels, AClientAboveQuorvaneGetsNoKeysAndTheUserIsTold) {
    StandInClient mirc({.position = POINT{480, 420}});
    const HANDLE token = lowIntegrityToken();
    ASSERT_NE(token, nullptr) << "could not make a low-integrity token (error " << GetLastError() << ")";
    qve2e::QuorvaneApp app(SW_SHOWNORMAL, token);
    CloseHandle(token);
    app.dismissAbout();
    const long ours = integrityOf(app.process().handle()), theirs = integrityOf(mirc.process().handle());
    app.fill("identify.password", L"Level11");
    app.click("identify");

    const std::string levels = "Quorvane at " + std::to_string(ours) + ", the client at " + std::to_string(theirs);
    if (ours >= 0 && theirs >= 0 && ours < theirs) {
        const qvsteps::MessageBoxView box =
            qvsteps::expectInformation(app.process().pid(), qvwin::expected(fixture::kMsgClientElevated));
        ASSERT_NE(box.box, nullptr);
        EXPECT_EQ(qvsteps::inputLineText(mirc), L"");
        EXPECT_TRUE(mirc.lines().empty());
        rule("integrity levels (" + levels + "): nothing typed, and the user told to start Quorvane as "
             "administrator too; " + systemName());
    } else {
        // Only Wine runs every process at one level; on Windows a program
        // started with the low token runs below the client, or the rule
        // was not shown at all.
        if (!underWine())
            GTEST_SKIP() << levels << ": " << systemName()
                         << " did not start Quorvane a level below the client, so the rule was not shown";
        // One level for all: the line goes through as for any client.
        const auto lines = mirc.waitLines(1);
        ASSERT_EQ(lines.size(), 1u) << levels;
        EXPECT_EQ(lines[0].text, L"/nickserv id Level11");
        EXPECT_EQ(app.waitExit(), 0u);
        rule("integrity levels (" + levels + "): " + systemName() +
             " runs every process at one level, so the rule is not enforced here and the line went through");
    }
}

// ---- a held Enter, repeated -------------------------------------------------

// Enter held on a focused command button: Windows clicks the button on the
// key-down and repeats the key (each repeat a WM_KEYDOWN with bit 30 set)
// into whatever has the focus, after the delay and at the rate of the
// keyboard settings. A key held by SendInput is not repeated by Windows
// (the repeat comes from the keyboard's driver), so the test sends the
// repeats itself at that delay and rate. None may reach the client: the line
// is typed once, after Enter is let go.
TEST(HeldEnter, RepeatedAtTheKeyboardsRateTheLineIsTypedOnceAfterItIsLetGo) {
    int delay = 1;
    DWORD speed = 31;
    SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    // SPI_GETKEYBOARDDELAY: 0..3 for 250..1000 ms; SPI_GETKEYBOARDSPEED:
    // 0..31 for about 2.5..30 repeats a second.
    const Ms firstRepeat(250 * (delay + 1));
    const Ms interval(int(1000.0 / (2.5 + speed * 27.5 / 31.0)));

    StandInClient mirc({.position = POINT{480, 420}});
    Started s;
    s.app.fill("identify.password", L"Repeat9");
    const HWND button = s.app.control("identify");
    for (int i = 0; i < 80 && focusedWindow(s.app.form()) != button; ++i) {
        const HWND before = focusedWindow(s.app.form());
        pressKey(VK_TAB);
        waitFor([&] { return focusedWindow(s.app.form()) != before; }, Ms(2000));
    }
    ASSERT_EQ(focusedWindow(s.app.form()), button) << "Tab did not reach Identify";

    // Held below the program's two seconds of patience: the delay and as
    // many repeats as fit in 1.5 s.
    qvsteps::keyEvent(VK_RETURN, false);
    ASSERT_TRUE(waitFor([&] { return !isEnabled(s.app.form()); })) << "the key-down did not start the command";
    const auto down = std::chrono::steady_clock::now();
    int repeats = 0;
    bool clientInFront = false, typedMeanwhile = false;
    auto watch = [&] {
        clientInFront = clientInFront || processOf(foregroundWindow()) == mirc.pid();
        typedMeanwhile = typedMeanwhile || !qvsteps::inputLineText(mirc).empty() || !mirc.lines().empty();
        return false;
    };
    waitFor(watch, firstRepeat);
    while (std::chrono::steady_clock::now() - down + interval < Ms(1500)) {
        qvsteps::keyEvent(VK_RETURN, false);
        ++repeats;
        waitFor(watch, interval);
    }
    qvsteps::keyEvent(VK_RETURN, true);
    EXPECT_FALSE(clientInFront) << "the client came to the front while Enter was held";
    EXPECT_FALSE(typedMeanwhile) << "something reached the client while Enter was held";

    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u) << "input line: \"" << narrow(qvsteps::inputLineText(mirc)) << "\"";
    EXPECT_EQ(lines[0].text, L"/nickserv id Repeat9");
    EXPECT_EQ(s.app.waitExit(), 0u);
    EXPECT_EQ(mirc.lines().size(), 1u) << "a repeated Enter reached the client";
    rule("Enter held on a button " + std::to_string(repeats) + " repeats after " +
         std::to_string(firstRepeat.count()) + " ms, one each " + std::to_string(interval.count()) +
         " ms (SPI_GETKEYBOARDDELAY " + std::to_string(delay) + ", SPI_GETKEYBOARDSPEED " + std::to_string(speed) +
         "): the client stayed behind and took the line once, after Enter was let go; " + systemName() +
         (underWine() ? " (Wine takes a second key-down as a repeat, as Windows does)" : ""));
}

// ---- the flashing taskbar button -------------------------------------------

// A window of the test that the shell's notifications reach
// (RegisterShellHookWindow): HSHELL_FLASH names a window whose taskbar
// button flashes. Wine has no shell hook to give.
class ShellWatch {
public:
    ShellWatch() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvShellWatch";
        RegisterClassW(&wc);
        // Not a message-only window (those get no shell hook): a hidden
        // top-level one, of this thread, whose messages waitFor pumps.
        hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                wc.hInstance, nullptr);
        registered_ = hwnd_ && RegisterShellHookWindow(hwnd_);
    }
    ~ShellWatch() {
        if (registered_) DeregisterShellHookWindow(hwnd_);
        if (hwnd_) DestroyWindow(hwnd_);
        flashed_ = nullptr;
    }
    bool registered() const { return registered_; }
    static HWND flashed() { return flashed_; }

private:
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        static const UINT shell = RegisterWindowMessageW(L"SHELLHOOK");
        if (msg == shell && wp == HSHELL_FLASH) flashed_ = reinterpret_cast<HWND>(lp);
        return DefWindowProcW(w, msg, wp, lp);
    }
    HWND hwnd_ = nullptr;
    bool registered_ = false;
    static inline HWND flashed_ = nullptr;
};

// Keys went to the client, then the line could not be finished (its input
// line takes fewer characters): Quorvane no longer holds the foreground
// right, its box opens behind the client, and its taskbar button flashes
// until the box is closed. Under Wine the box takes the front (no lock), so
// there is nothing to flash; the test accepts a box in front or a flash,
// never a box behind with no flash.
TEST(TaskbarButton, ABoxBehindTheClientFlashesIt) {
    ShellWatch watch;
    if (!underWine()) {
        ASSERT_TRUE(watch.registered()) << "RegisterShellHookWindow failed";
    }
    StandInClient mirc({.position = POINT{480, 420}, .limit = 6});
    Started s;
    s.app.fill("identify.password", L"FlashAndCut10");
    s.app.click("identify");

    const qvsteps::MessageBoxView box =
        qvsteps::expectInformation(s.app.process().pid(), qvwin::expected(fixture::kMsgNotWhole));
    ASSERT_NE(box.box, nullptr);
    EXPECT_EQ(GetWindow(box.box, GW_OWNER), s.app.form());
    // The box's first moments: it is either in front, or its owner's button
    // flashes (Quorvane checks once the box's own loop runs).
    bool inFront = false;
    const bool shown = waitFor([&] {
        inFront = foregroundWindow() == box.box;
        return inFront || ShellWatch::flashed() == s.app.owner();
    }, Ms(5000));
    EXPECT_TRUE(shown) << "the box is behind " << narrow(className(foregroundWindow()))
                       << " and the taskbar button did not flash";
    const bool flashed = ShellWatch::flashed() == s.app.owner();
    ASSERT_NO_FATAL_FAILURE(qvsteps::expectStaysOpen(s, box));
    rule(std::string("a message box after keys went to the client: ") +
         (flashed ? "it opened behind the client and the taskbar button flashed (HSHELL_FLASH)"
                  : "it came to the front itself, so nothing flashed") +
         "; " +
         (underWine() ? systemName() + ": Wine lets any window take the front and has no taskbar here"
                      : systemName() + (watch.registered() ? "" : " (no shell hook)")));
}

}  // namespace

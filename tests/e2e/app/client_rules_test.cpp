// What the program does when the client is not ready for a line, or stops
// being ready in the middle of one: its focus in a window that is not its
// input line, keys the user still holds, a client that stops answering
// (before the click, minimized or not, or mid-line), a keystroke still on
// its way when the front is taken, and text the client adds of its own.
// Nothing is entered, nothing half-typed stays in the client, the program
// keeps answering its own window and says what happened.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>

#include "command_steps.h"
#include "tests/fixtures/user_visible.h"
#include "window_support.h"

using namespace e2e;
using qvsteps::atMostTheStrokeInFlight;
using qvsteps::expectStaysOpen;
using qvsteps::fillSend;
using qvsteps::inputLineText;
using qvsteps::MessageBoxView;
using qvsteps::Started;
using qvsteps::Thief;

namespace {

const std::wstring kClickInputLine = qvwin::expected(fixture::kMsgClickInputLine);
const std::wstring kLetGoOfKeys = qvwin::expected(fixture::kMsgLetGoOfKeys);
const std::wstring kNotWhole = qvwin::expected(fixture::kMsgNotWhole);
const std::wstring kFocusLost = qvwin::expected(fixture::kMsgFocusLost);
const std::wstring kNotActivated = qvwin::expected(fixture::kMsgNotActivated);
const std::wstring kSendPrefix = L"/memoserv send ";

std::string state(const StandInClient& mirc, Started& s) {
    std::ostringstream out;
    const std::wstring input = inputLineText(mirc);
    out << "client: input line holds " << input.size() << " characters \"" << narrow(input.substr(0, 60)) << "\", "
        << mirc.lines().size() << " lines entered; Quorvane " << (s.app.process().running() ? "runs" : "has ended");
    // What the user would see: a box of the program, and the window in front.
    const MessageBoxView box = qvsteps::findMessageBox(s.app.process().pid());
    if (box.box) {
        out << "; its box says";
        for (const auto& t : box.statics) out << " \"" << narrow(t) << "\"";
    }
    const HWND fg = foregroundWindow();
    out << "; in front: " << (fg ? narrow(className(fg)) : std::string("nothing"));
    return out.str();
}


// The program's own window takes its messages: a posted mouse move over the
// bare window, taken only by a message loop that runs, blanks the hint bar.
bool answersItsWindow(Started& s, Ms within) {
    const std::wstring bare = qvwin::expected(fixture::kBackgroundHint);
    SetWindowTextW(s.app.control("hint_bar"), L"-");
    return waitFor(
        [&] {
            PostMessageW(s.app.form(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
            return qvwin::hintBarText(s.app) == bare;
        },
        within);
}

// The input line once it has not changed for a second: a keystroke still on
// its way to a slow client has arrived by then.
std::wstring settledInputLine(const StandInClient& mirc) {
    std::wstring last = inputLineText(mirc);
    auto since = std::chrono::steady_clock::now();
    waitFor([&] {
        const std::wstring now = inputLineText(mirc);
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - since >= Ms(1000);
    });
    return last;
}

bool logHas(const StandInClient& mirc, const std::string& record) {
    return mirc.rawLog().find(record + "\n") != std::string::npos;
}

// ---- the focus in the client's nick list ------------------------------------------

void focusInTheList(const wchar_t* cls) {
    StandInClient mirc({.position = POINT{480, 420}, .className = cls, .focusList = true});
    Started s;
    s.app.fill("identify.password", L"Listed5");

    s.app.click("identify");

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kClickInputLine);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_EQ(GetWindow(box.box, GW_OWNER), s.app.form()) << "the box is not owned by the main window";
    EXPECT_EQ(qvwin::hintBarText(s.app), kClickInputLine);
    EXPECT_EQ(inputLineText(mirc), L"");
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(s.app.text("identify.password"), L"Listed5");
    EXPECT_EQ(inputLineText(mirc), L"");
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
}

// The user clicked a nick in the client's list: the focus is there, not in
// the input line. Nothing is typed (a password typed there would go nowhere
// anyone can check), and the user is told where to click, in the box and in
// the hint bar. Both shapes: the old client's single window, and the
// current client's MDI form with the channel window's nick list.
TEST(FocusInTheClientsList, NothingIsTypedAndTheUserIsToldToClickTheInputLine) {
    for (const wchar_t* cls : {L"mirc32", L"mIRC"}) {
        SCOPED_TRACE(narrow(cls));
        focusInTheList(cls);
    }
}

// ---- keys the user still holds ------------------------------------------------

// Moves the focus with Tab until it is on the button.
bool tabTo(Started& s, const char* button) {
    const HWND target = s.app.control(button);
    for (int i = 0; i < 80 && focusedWindow(s.app.form()) != target; ++i) {
        pressKey(VK_TAB);
        const HWND before = focusedWindow(s.app.form());
        waitFor([&] { return focusedWindow(s.app.form()) != before; }, Ms(2000));
    }
    return focusedWindow(s.app.form()) == target;
}

// Enter on a focused button presses it on the way down: a command whose
// Enter is still held when it is about to type.
class HeldEnter : public ::testing::Test {
protected:
    void SetUp() override {
        s.app.fill("identify.password", L"Held5");
        ASSERT_TRUE(tabTo(s, "identify"));
    }
    StandInClient mirc{{.position = POINT{480, 420}}};
    Started s;
};

// Held, Enter would be repeated into the client mid-line: the line is typed
// only once it is let go, and the client is not even brought forward while
// the key is down (on Windows, with another process in front, our own view
// of the keyboard would no longer be sure).
TEST_F(HeldEnter, TheLineIsTypedOnlyOnceItIsLetGo) {
    qvsteps::keyEvent(VK_RETURN, false);
    // The command has begun: its windows take no input.
    const bool begun = waitFor([&] { return !isEnabled(s.app.form()); });
    const auto start = std::chrono::steady_clock::now();
    bool typedMeanwhile = false;
    bool clientInFront = false;
    while (std::chrono::steady_clock::now() - start < Ms(1500)) {
        typedMeanwhile = typedMeanwhile || !inputLineText(mirc).empty() || !mirc.lines().empty();
        clientInFront = clientInFront || processOf(foregroundWindow()) == mirc.pid();
        pumpMessages();
        Sleep(10);
    }
    qvsteps::keyEvent(VK_RETURN, true);
    ASSERT_TRUE(begun) << "Enter on the focused button started no command";
    EXPECT_FALSE(clientInFront) << "the client came to the front while Enter was held";
    EXPECT_FALSE(typedMeanwhile) << "typing began while Enter was held";

    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u) << state(mirc, s);
    EXPECT_EQ(lines[0], (ReceivedLine{L"/nickserv id Held5", "none"}));
    EXPECT_EQ(s.app.waitExit(), 0u);
    EXPECT_EQ(mirc.lines().size(), 1u);
}

TEST_F(HeldEnter, PastTwoSecondsNothingIsTypedAndTheUserIsToldToLetGo) {
    qvsteps::keyEvent(VK_RETURN, false);
    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kLetGoOfKeys);
    qvsteps::keyEvent(VK_RETURN, true);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_EQ(inputLineText(mirc), L"");
    EXPECT_TRUE(mirc.lines().empty());
    EXPECT_NE(foregroundWindow(), mirc.hwnd()) << "the client was brought forward";
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_TRUE(mirc.lines().empty());
}

// A Shift pressed mid-line (Ctrl, Alt and the Windows keys alike) would
// change what the client makes of the keys still to come: typing stops,
// nothing is entered, the input line is emptied, and the user is told to
// let go of the keys. Under Wine our GetAsyncKeyState sees a key another
// process pressed while the client is in front, as on Windows.
TEST(ModifierPressedMidLine, StopsTheTypingAndTheUserIsToldToLetGo) {
    StandInClient mirc({.position = POINT{480, 420}, .slowReadMs = 15});
    Started s;
    fillSend(s, L"Shifty", 200, 0);

    s.app.click("memo_send");
    const bool typing = waitFor([&] { return inputLineText(mirc).size() > kSendPrefix.size() + 10; });
    qvsteps::keyEvent(VK_SHIFT, false);
    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kLetGoOfKeys);
    qvsteps::keyEvent(VK_SHIFT, true);

    ASSERT_TRUE(typing) << state(mirc, s);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_EQ(settledInputLine(mirc), L"") << "what was typed stays in the input line";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_TRUE(mirc.lines().empty());
}

// ---- a client that does not answer ----------------------------------------------

struct HungCase {
    const char* name;
    bool minimized;
};
void PrintTo(const HungCase& c, std::ostream* os) { *os << c.name; }

class HungClient : public ::testing::TestWithParam<HungCase> {};

// The client's thread has stopped answering before the click; minimized, it
// has to be restored too, and nothing may wait for it. The program says the
// client was not activated, and all the while its own window takes its
// messages.
TEST_P(HungClient, IsReportedWhileTheProgramKeepsAnswering) {
    StandInClient mirc({.minimized = GetParam().minimized});
    Started s;
    s.app.fill("identify.password", L"Hung5");
    mirc.hang(Ms(90000));

    s.app.click("identify");

    // The click's own mouse move has put the button's hint in the bar.
    ASSERT_TRUE(qvwin::waitHint(s.app, qvwin::buttonHint("identify"))) << narrow(qvwin::hintBarText(s.app));
    EXPECT_TRUE(answersItsWindow(s, kDefaultTimeout)) << "the program's window takes no messages while the client hangs";
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(s.app.form(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
        << "the program's window does not answer";

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kNotActivated);
    ASSERT_NE(box.box, nullptr) << "Quorvane " << (s.app.process().running() ? "runs" : "has ended");
    EXPECT_TRUE(mirc.lines().empty());
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
}

const HungCase kHung[] = {{"Restored", false}, {"Minimized", true}};
INSTANTIATE_TEST_SUITE_P(States, HungClient, ::testing::ValuesIn(kHung),
                         [](const ::testing::TestParamInfo<HungCase>& p) { return std::string(p.param.name); });

// The client stops answering for five seconds in the middle of a line. The
// program keeps answering its own window throughout (every look at the
// input line has a time limit), types nothing more, and once the client
// answers again empties its input line and says the command did not arrive
// whole.
TEST(HungClientMidLine, IsWaitedForAndLeftWithAnEmptyInputLine) {
    StandInClient mirc({.hangAfter = 30, .hangMs = 5000});
    Started s;
    fillSend(s, L"Stalls", 120, 0);

    s.app.click("memo_send");

    ASSERT_TRUE(waitFor([&] { return logHas(mirc, "#hang"); })) << state(mirc, s);
    // Well within the five seconds the client is hung.
    EXPECT_TRUE(answersItsWindow(s, Ms(2000))) << "the program's window takes no messages while the client hangs";

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kNotWhole);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_EQ(inputLineText(mirc), L"") << "what was typed stays in the input line";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(settledInputLine(mirc), L"") << "the input line did not stay empty";
    EXPECT_TRUE(mirc.lines().empty());
}

// A client busy for a second mid-line, longer than one look at its input
// line may take, answers the looks after it: the line arrives whole, and the
// program ends without a word.
TEST(BusyClientMidLine, TheLineStillArrivesWhole) {
    StandInClient mirc({.hangAfter = 30, .hangMs = 1000});
    Started s;
    const std::wstring line = fillSend(s, L"Busy", 120, 0);

    s.app.click("memo_send");

    ASSERT_TRUE(waitFor([&] { return logHas(mirc, "#hang"); })) << state(mirc, s);
    const DWORD pid = s.app.process().pid();
    ASSERT_TRUE(waitFor([&] { return !s.app.process().running() || qvsteps::findMessageBox(pid).box; }))
        << state(mirc, s);
    const MessageBoxView box = qvsteps::findMessageBox(pid);
    EXPECT_EQ(box.box, nullptr) << "a message: " << (box.statics.empty() ? "" : narrow(box.statics.back()));
    const auto lines = mirc.lines();
    ASSERT_EQ(lines.size(), 1u) << state(mirc, s);
    EXPECT_EQ(lines[0], (ReceivedLine{line, "none"})) << narrow(lines[0].text);
    EXPECT_EQ(s.app.waitExit(), 0u);
}

// ---- a keystroke still on its way ----------------------------------------------

// A slow client still has a keystroke on its way when another window takes
// the front: it reads its keys slowly, and shows each character a while
// after it read the key, so the character arrives in the input line after
// typing stopped. The input line must end empty all the same: it is
// emptied only once it has settled, and again if anything arrives after.
TEST(SlowClientFrontTaken, TheStrokeInFlightIsRemovedToo) {
    Thief thief;
    StandInClient mirc({.position = POINT{480, 420}, .slowReadMs = 100, .lateCharsMs = 150});
    Started s;
    const std::wstring line = fillSend(s, L"Late", 200, 0);
    ASSERT_TRUE(activate(s.app.form()));

    s.app.click("memo_send");
    ASSERT_TRUE(waitFor([&] { return inputLineText(mirc).size() > kSendPrefix.size() + 4; })) << state(mirc, s);
    thief.grab();

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kFocusLost);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_EQ(settledInputLine(mirc), L"") << "a keystroke that arrived late stays in the input line";
    EXPECT_PRED1(atMostTheStrokeInFlight, thief.text()) << "more than the stroke in flight reached another window";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(inputLineText(mirc), L"");
}

// ---- text the client adds of its own -------------------------------------------

// Mid-line the client adds a character of its own to the input line. The
// first look that shows more than was typed stops typing: no keystroke
// follows, nothing is entered, and the input line is emptied.
TEST(ClientAddsText, NoStrokeFollowsAndNothingIsEntered) {
    StandInClient mirc({.addAfter = 25});
    Started s;
    fillSend(s, L"Added", 120, 0);

    s.app.click("memo_send");

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kNotWhole);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    ASSERT_TRUE(logHas(mirc, "#added")) << state(mirc, s);
    EXPECT_EQ(mirc.charactersAfterAdded(), 0u) << "typing went on after the client's own character";
    EXPECT_EQ(inputLineText(mirc), L"") << "what was typed stays in the input line";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_TRUE(mirc.lines().empty());
}

}  // namespace

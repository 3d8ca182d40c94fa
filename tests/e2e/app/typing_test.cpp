// What reaches the client for awkward field texts (Greek, emoji, AltGr
// characters, tabs and line breaks, very long memos), and what happens when
// something interrupts the typing: another window takes the focus, the user
// clicks the program again (twice at once, or while the client is still
// coming to the front), the client goes away.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command_steps.h"
#include "tests/fixtures/user_visible.h"

using namespace e2e;
using qvsteps::Started;
using qvsteps::Thief;
using qvsteps::atMostTheStrokeInFlight;

namespace {

const std::wstring kFocusLost = widen(std::string(fixture::kMsgFocusLost));
const std::wstring kSendPrefix = L"/memoserv send ";

// ---- field texts arrive as they are ------------------------------------------

// How a text gets into a field.
enum class Entry {
    Typed,   // typed at the field's end as Unicode character events
    Pasted,  // put on the clipboard and pasted at the field's end with Ctrl+V
    Set,     // the field's whole text set from outside (WM_SETTEXT)
};

struct Fill {
    const char* field;
    std::wstring text;
    Entry entry = Entry::Typed;
};

struct TextCase {
    const char* name;
    const char* button;
    std::vector<Fill> fills;
    std::wstring line;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTexts[] = {
    {"GreekAndEmojiMemo", "memo_send", {{"memo_send.nick", L"Νίκος"}, {"memo_send.text", L"Καλημέρα κόσμε \U0001F600 ünïcödé"}},
     L"/memoserv send Νίκος Καλημέρα κόσμε \U0001F600 ünïcödé"},
    // "@" needs AltGr on many layouts; "€" has no key on this one.
    {"PasswordWithAtAndEuro", "identify", {{"identify.password", L"P@ss€wörd"}}, L"/nickserv id P@ss€wörd"},
    // Line breaks and Tabs in a field arrive as spaces: on a client that
    // enters its line on the CR or LF character, they would otherwise send
    // half the command and put the rest into a channel. A single-line field
    // keeps a pasted Tab and drops what follows a line break.
    {"PastedTabInMemo", "memo_send", {{"memo_send.nick", L"Nick"}, {"memo_send.text", L"one\ttwo\r\nthree", Entry::Pasted}},
     L"/memoserv send Nick one two"},
    {"LineBreaksInMemo", "memo_send", {{"memo_send.nick", L"Nick"}, {"memo_send.text", L" one\ttwo\r\nthree\nfour\r", Entry::Set}},
     L"/memoserv send Nick one two three four "},
    {"PasswordWithItsLineBreak", "ghost", {{"ghost.nick", L"Nick"}, {"ghost.password", L" Secret9\r\n", Entry::Set}},
     L"/nickserv Ghost Nick Secret9 "},
    // IRC's formatting codes (colour, bold) are typed as they stand.
    {"FormattingCodesInMemo", "memo_send", {{"memo_send.nick", L"Nick"}, {"memo_send.text", L" \x03" L"4red\x03 \x02" L"bold\x02", Entry::Set}},
     L"/memoserv send Nick \x03" L"4red\x03 \x02" L"bold\x02"},
};

void enter(qve2e::QuorvaneApp& app, const Fill& f) {
    switch (f.entry) {
        case Entry::Typed:
            app.fill(f.field, f.text);
            break;
        case Entry::Pasted: {
            const HWND h = app.control(f.field);
            const std::wstring before = app.text(f.field);
            setClipboard(f.text);
            clickCenter(h);
            ASSERT_TRUE(waitFor([&] { return focusedWindow(app.form()) == h; }));
            pressKey(VK_END);
            // Shift+Insert: a paste key of every keyboard layout. (Under Wine
            // with the Greek keyboard, Ctrl+V gives the edit no Ctrl+V
            // character; Windows' Greek layout does.)
            pressKey(VK_INSERT, kShift);
            ASSERT_TRUE(waitFor([&] { return app.text(f.field) != before; })) << "nothing was pasted";
            break;
        }
        case Entry::Set:
            qvsteps::setText(app.control(f.field), f.text);
            break;
    }
}

class FieldText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FieldText, ArrivesExactlyInOneLine) {
    const TextCase& c = GetParam();
    // A client that enters its line on a CR or LF character too.
    StandInClient mirc({.enterOnChar = true});
    Started s;
    for (const Fill& f : c.fills) ASSERT_NO_FATAL_FAILURE(enter(s.app, f));

    qvsteps::clickAndExpectLine(mirc, s, c.button, c.line);
}

INSTANTIATE_TEST_SUITE_P(Texts, FieldText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

// ---- a client slow to take the keys --------------------------------------------

// Activated, the client's input line takes the focus only a while later; keys
// that arrive before are lost. The program waits for the focus. In the old
// client's single window the focus is nowhere meanwhile; in the current
// client's MDI form it waits in the channel window, on its way to that
// window's input line.
TEST(SlowClient, GetsTheWholeLine) {
    for (const wchar_t* cls : {L"mirc32", L"mIRC"}) {
        SCOPED_TRACE(narrow(cls));
        StandInClient mirc({.className = cls, .focusDelayMs = 600});
        Started s;
        s.app.fill("identify.password", L"Slow5");
        qvsteps::clickAndExpectLine(mirc, s, "identify", L"/nickserv id Slow5");
    }
}

// ---- one click, one command line -----------------------------------------------

// Both clicks of a double-click are queued before the program sees the first.
TEST(DoubleClick, TypesTheCommandOnce) {
    // Below and right of the buttons: once in front it covers none of them.
    StandInClient mirc({.position = POINT{480, 420}});
    Started s;
    s.app.fill("identify.password", L"Twice5");
    const HWND button = s.app.control("identify");

    clickAllAtOnce({button, button});

    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{L"/nickserv id Twice5", "none"})) << narrow(lines[0].text);
    EXPECT_EQ(s.app.waitExit(), 0u);
    EXPECT_EQ(mirc.lines().size(), 1u) << "the command was typed twice";
}

// A second command button clicked while the client is still coming to the
// front: the first command is the one, and it arrives whole.
TEST(TwoButtonsAtOnce, OnlyTheFirstCommandIsTyped) {
    StandInClient mirc({.position = POINT{480, 420}, .focusDelayMs = 600});
    Started s;
    s.app.fill("identify.password", L"First5");
    s.app.fill("register.password", L"Second3");

    clickAllAtOnce({s.app.control("identify"), s.app.control("register")});

    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{L"/nickserv id First5", "none"})) << narrow(lines[0].text);
    EXPECT_EQ(s.app.waitExit(), 0u);
    EXPECT_EQ(mirc.lines().size(), 1u) << "a second command line was typed";
}

// ---- interruptions -------------------------------------------------------------

// A Send with the longest memo one IRC line takes, clicked, and caught
// while its characters are still arriving at the client's input line. The
// client takes a few milliseconds more for each key than usual, so the
// typing lasts a few seconds: time enough to catch it on a busy machine.
struct TypingSend {
    // Below and right of Quorvane's buttons, so clicks on them land there.
    StandInClient mirc{{.position = POINT{480, 420}, .slowReadMs = 5}};
    Started s;
    std::wstring line;  // the full line the Send types

    std::string state(const Thief& thief);

    TypingSend() {
        const std::wstring memo = qvsteps::memoToTheLimit(L"Busy");
        s.app.fill("memo_send.nick", L"Busy");
        qvsteps::setText(s.app.control("memo_send.text"), L" " + memo);
        line = kSendPrefix + L"Busy " + memo;
    }

    // Clicks Send and returns once part of the line (more than the prefix,
    // less than all of it) is in the input line.
    ::testing::AssertionResult clickAndCatchMidText() {
        s.app.click("memo_send");
        std::wstring seen;
        const bool mid = waitFor([&] {
            seen = qvsteps::inputLineText(mirc);
            return seen.size() > kSendPrefix.size() || !mirc.lines().empty();
        });
        if (!mid || !mirc.lines().empty() || seen.size() >= line.size())
            return ::testing::AssertionFailure() << "typing was not caught mid-text (" << seen.size() << " of "
                                                 << line.size() << " characters seen)";
        if (line.compare(0, seen.size(), seen) != 0)
            return ::testing::AssertionFailure() << "the input line is not a start of the line: " << narrow(seen);
        // Quorvane sends far faster than a client takes keys: what follows
        // tests the time while it is still sending, when its windows take
        // no input.
        if (!s.app.process().running() || isEnabled(s.app.form()))
            return ::testing::AssertionFailure() << "Quorvane had already sent the whole line (" << seen.size()
                                                 << " of " << line.size() << " characters taken by the client)";
        return ::testing::AssertionSuccess();
    }
};

// What the desktop looked like, for a failure message.
std::string TypingSend::state(const Thief& thief) {
    std::ostringstream out;
    out << "foreground " << narrow(className(foregroundWindow())) << ", thief holds " << thief.text().size()
        << ", lines " << mirc.lines().size() << ", input line " << qvsteps::inputLineText(mirc).size() << " of "
        << line.size() << ", running " << s.app.process().running() << ", exit code "
        << s.app.waitExit(Ms(0)).value_or(STILL_ACTIVE);
    return out.str();
}

TEST(FocusStolen, TypingStopsAndTheOtherWindowGetsAtMostTheStrokeInFlight) {
    Thief thief;
    TypingSend send;
    ASSERT_TRUE(activate(send.s.app.form()));
    ASSERT_TRUE(send.clickAndCatchMidText());

    thief.grab();

    const qvsteps::MessageBoxView box = qvsteps::expectInformation(send.s.app.process().pid(), kFocusLost);
    ASSERT_NE(box.box, nullptr) << send.state(thief);
    const std::wstring stray = thief.text();
    EXPECT_PRED1(atMostTheStrokeInFlight, stray) << "more than the stroke in flight reached another window";
    EXPECT_TRUE(send.mirc.lines().empty()) << "a line was entered";
    const std::wstring typed = qvsteps::inputLineText(send.mirc);
    EXPECT_LT(typed.size(), send.line.size());
    EXPECT_EQ(send.line.compare(0, typed.size(), typed), 0);
    // Nothing half-typed (perhaps a password) stays in the client.
    EXPECT_EQ(typed.size(), 0u) << "what was typed stays in the client's input line";
    EXPECT_EQ(qvsteps::modifiersDown(), "none");
    ASSERT_TRUE(qvsteps::closeWithEnter(box));
    EXPECT_TRUE(send.s.app.process().running());
    EXPECT_TRUE(waitFor([&] { return isEnabled(send.s.app.form()); }));
    EXPECT_EQ(thief.text(), stray) << "typing went on after the report";
    EXPECT_EQ(qvsteps::inputLineText(send.mirc), L"") << "the client's input line did not stay empty";
    EXPECT_TRUE(send.mirc.lines().empty()) << "a line was entered";
}

// While typing, Quorvane's windows take no input: a click on another command
// button is lost, and the Send line arrives whole, once.
TEST(SecondClick, DuringTypingNeverStartsASecondLine) {
    TypingSend send;
    const HWND other = send.s.app.control("access_list");
    scrollIntoView(other);
    const POINT at = centerOf(other);
    ASSERT_EQ(WindowFromPoint(at), other) << "the button is covered";
    ASSERT_TRUE(send.clickAndCatchMidText());
    EXPECT_FALSE(isEnabled(send.s.app.form())) << "the window takes clicks while typing";

    clickAt(at.x, at.y);

    const auto lines = send.mirc.waitLines(1, Ms(60000));
    ASSERT_EQ(lines.size(), 1u) << "no line arrived";
    EXPECT_EQ(lines[0], (ReceivedLine{send.line, "none"})) << narrow(lines[0].text.substr(0, 80));
    EXPECT_EQ(send.s.app.waitExit(), 0u);
    EXPECT_EQ(send.mirc.lines().size(), 1u) << "a second command line was typed";
}

// A click that reaches a command button although the windows take no input
// (a BM_CLICK, as accessibility tools send it) starts no second command.
TEST(SecondClick, SentToAButtonDuringTypingStartsNoSecondLine) {
    TypingSend send;
    ASSERT_TRUE(send.clickAndCatchMidText());

    ASSERT_TRUE(PostMessageW(send.s.app.control("access_list"), BM_CLICK, 0, 0));

    const auto lines = send.mirc.waitLines(1, Ms(60000));
    ASSERT_EQ(lines.size(), 1u) << "no line arrived";
    EXPECT_EQ(lines[0], (ReceivedLine{send.line, "none"})) << narrow(lines[0].text.substr(0, 80));
    EXPECT_EQ(send.s.app.waitExit(), 0u);
    EXPECT_EQ(send.mirc.lines().size(), 1u) << "a second command line was typed";
}

// The taskbar button is the application window's, the main window's owner.
// Clicked while the line is typed, it activates nothing of ours for longer
// than it takes to hand the front straight back to the client: the taskbar
// activates the owner (or, as Windows may, the main window in its place),
// and that activation gives the front back, the client's focus never
// anywhere else than its input line. The taskbar's own activation of our
// window comes before our thread hears of it, so a check before a keystroke
// may see the front away from the client for that moment; then typing stops
// as for any front taken, with nothing entered. Either way nothing goes
// astray. The click reaches the taskbar's stand-in (clickTaskbarButton),
// which brings the owner forward as the shell does.
TEST(TaskbarButton, DuringTypingActivatesNothingAndTheFrontGoesBackToTheClient) {
    TypingSend send;
    ASSERT_TRUE(activate(send.s.app.form()));
    ASSERT_TRUE(send.clickAndCatchMidText());
    const HWND owner = send.s.app.owner();
    ASSERT_NE(owner, nullptr);

    const bool honoured = clickTaskbarButton(owner);
    if (!honoured) {
        ASSERT_TRUE(IsWindow(owner)) << "the program had ended before the taskbar button was clicked";
        GTEST_SKIP() << "Windows refused to bring Quorvane's taskbar window forward (" << systemName()
                     << "), so the front was never ours to hand back";
    }
    // Under the foreground lock a refusal leaves the owner behind; honoured,
    // it was in front, however briefly, while the line was typed.
    ASSERT_TRUE(send.s.app.process().running()) << "the program had ended before the taskbar button was clicked";

    bool elsewhereInFront = false, focusElsewhere = false, focusInOurs = false, backToClient = false;
    HWND elsewhere = nullptr;
    waitFor([&] {
        const HWND fg = foregroundWindow();
        backToClient = backToClient || fg == send.mirc.hwnd();
        if (!send.s.app.process().running() || qvsteps::findMessageBox(send.s.app.process().pid()).box) return true;
        if (fg && fg != send.mirc.hwnd() && fg != owner && fg != send.s.app.form()) {
            elsewhereInFront = true;
            elsewhere = fg;
        }
        const HWND ours = focusedWindow(send.s.app.form());
        focusInOurs = focusInOurs || (ours && IsChild(send.s.app.form(), ours));
        const HWND focus = focusedWindow(send.mirc.hwnd());
        focusElsewhere = focusElsewhere || (focus && focus != send.mirc.input());
        return false;
    }, Ms(60000));
    EXPECT_FALSE(elsewhereInFront) << "a " << narrow(className(elsewhere))
                                   << " other than the client and our windows came to the front";
    EXPECT_FALSE(focusInOurs) << "a control of the main window took the focus";
    EXPECT_FALSE(focusElsewhere) << "the focus moved out of the client's input line";
    EXPECT_TRUE(backToClient) << "the front did not come back to the client";
    const auto lines = send.mirc.lines();
    if (send.s.app.process().running()) {
        // Stopped as for a front taken: said so (or, when the keystroke in
        // flight went to our window meanwhile, that the line did not arrive
        // whole), nothing entered, nothing left.
        const qvsteps::MessageBoxView box = qvsteps::waitMessageBox(send.s.app.process().pid());
        ASSERT_NE(box.box, nullptr);
        EXPECT_TRUE(box.says(kFocusLost) || box.says(widen(std::string(fixture::kMsgNotWhole))))
            << narrow(box.statics.empty() ? L"" : box.statics.back());
        EXPECT_TRUE(lines.empty()) << narrow(lines.empty() ? L"" : lines[0].text.substr(0, 80));
        EXPECT_EQ(qvsteps::inputLineText(send.mirc), L"");
        ASSERT_TRUE(qvsteps::closeWithEnter(box));
    } else {
        // The front came back to the client and the line went on to its end.
        ASSERT_EQ(lines.size(), 1u) << "the program ended and no line arrived";
        EXPECT_EQ(lines[0], (ReceivedLine{send.line, "none"})) << narrow(lines[0].text.substr(0, 80));
        EXPECT_EQ(send.s.app.waitExit(), 0u);
    }
}

TEST(ClientClosed, MidMemoIsReportedAndTypingStops) {
    Thief thief;
    TypingSend send;
    ASSERT_TRUE(activate(send.s.app.form()));
    ASSERT_TRUE(send.clickAndCatchMidText());

    send.mirc.process().kill();
    // Windows hands the foreground to the next window; Wine without a window
    // manager leaves none. Take it, as the next window would.
    thief.grab();

    const qvsteps::MessageBoxView box = qvsteps::expectInformation(send.s.app.process().pid(), kFocusLost);
    ASSERT_NE(box.box, nullptr) << send.state(thief);
    const std::wstring stray = thief.text();
    EXPECT_PRED1(atMostTheStrokeInFlight, stray) << "more than the stroke in flight reached another window";
    EXPECT_EQ(qvsteps::modifiersDown(), "none");
    ASSERT_TRUE(qvsteps::closeWithEnter(box));
    EXPECT_TRUE(send.s.app.process().running());
    EXPECT_EQ(thief.text(), stray) << "typing went on after the report";
}

}  // namespace

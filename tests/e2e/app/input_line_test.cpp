// The client's input line is the proof of what was sent: a draft the user
// has begun is never typed onto, a line that does not arrive whole (cut by a
// length limit, changed by the input line itself) is never entered and is
// removed, the focus moving inside the client (a query window that opens,
// the user moving to another of its windows) stops typing with nothing
// entered elsewhere, and the program ends only once the client has taken the
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_steps.h"
#include "standin_log.h"
#include "tests/fixtures/user_visible.h"
#include "window_support.h"

using namespace e2e;
using qvsteps::atMostTheStrokeInFlight;
using qvsteps::expectStaysOpen;
using qvsteps::fillSend;
using qvsteps::inputLineText;
using qvsteps::MessageBoxView;
using qvsteps::Started;

namespace {

const std::wstring kInputLineNotEmpty = widen(std::string(fixture::kMsgDraft));
const std::wstring kNotWhole = widen(std::string(fixture::kMsgNotWhole));
const std::wstring kFocusLost = widen(std::string(fixture::kMsgFocusLost));
const std::wstring kEnterNotTaken = widen(std::string(fixture::kMsgEnterNotTaken));
const std::wstring kLetGoOfKeys = widen(std::string(fixture::kMsgLetGoOfKeys));

// The client's two shapes: the old client's single window, where the query's
// input line is a second one inside it, and the current client's MDI form,
// where a query window opens and becomes the active one.
struct Shape {
    const char* name;
    const wchar_t* className;
};
void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }
const Shape kShapes[] = {{"SingleWindow", L"mirc32"}, {"Mdi", standin::kMdiClass}};
std::string shapeName(const ::testing::TestParamInfo<Shape>& p) { return p.param.name; }

// In the MDI form: the frame's active window.
HWND activeChild(const StandInClient& mirc) {
    const HWND channel = mirc.mdiChild(standin::kChannelClass);
    return channel ? HWND(sendMessage(GetParent(channel), WM_MDIGETACTIVE)) : nullptr;
}
const std::wstring kSendPrefix = L"/memoserv send ";

// What the client and the program looked like, for a failure message.
std::string state(const StandInClient& mirc, Started& s) {
    std::ostringstream out;
    const std::wstring input = inputLineText(mirc);
    out << "client: input line holds " << input.size() << " characters \"" << narrow(input.substr(0, 60)) << "\", "
        << mirc.lines().size() << " lines entered";
    if (!mirc.queryLines().empty()) out << ", " << mirc.queryLines().size() << " in the query";
    if (!mirc.lines().empty()) out << ", the first \"" << narrow(mirc.lines()[0].text.substr(0, 80)) << "\"";
    out << "; Quorvane " << (s.app.process().running() ? "runs" : "has ended");
    return out.str();
}


// ---- a draft in the input line --------------------------------------------------

struct DraftCase {
    const char* name;
    std::wstring draft;
};
void PrintTo(const DraftCase& c, std::ostream* os) { *os << c.name; }

const DraftCase kDrafts[] = {
    {"Message", L"hello everyone"},
    {"OneSpace", L" "},
    // The start of the very line the click types: not to be completed.
    {"StartOfTheLine", L"/nickserv id "},
    {"GreekAndEmoji", L"Καλημέρα \U0001F600"},
};

class Draft : public ::testing::TestWithParam<DraftCase> {};

// Typed onto, the draft would go out with the command, password and all.
// It stays as it is, nothing is sent, and the user is told; once the draft
// is gone a click sends the line, once.
TEST_P(Draft, IsKeptExactlyAndNothingIsSent) {
    const DraftCase& c = GetParam();
    // Below and right of the buttons: brought to the front by the first
    // click, it covers none of them for the second.
    StandInClient mirc({.position = POINT{480, 420}, .draft = c.draft});
    Started s;
    s.app.fill("identify.password", L"Draft5");

    s.app.click("identify");

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kInputLineNotEmpty);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_EQ(inputLineText(mirc), c.draft) << "the draft was changed";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(inputLineText(mirc), c.draft) << "the draft was changed";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    EXPECT_EQ(s.app.text("identify.password"), L"Draft5");

    // The user clears the draft and clicks again.
    qvsteps::setText(mirc.input(), L"");
    ASSERT_TRUE(activate(s.app.form()));
    qvsteps::clickAndExpectLine(mirc, s, "identify", L"/nickserv id Draft5");
}

INSTANTIATE_TEST_SUITE_P(Drafts, Draft, ::testing::ValuesIn(kDrafts),
                         [](const ::testing::TestParamInfo<DraftCase>& p) { return std::string(p.param.name); });

// ---- an input line with a length limit --------------------------------------------

struct LimitCase {
    const char* name;
    int spare;  // the limit less the line's length
    bool sent;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

const LimitCase kLimits[] = {
    {"JustFits", 0, true},
    {"OneShort", -1, false},
    {"HalfTheMemo", -40, false},
};

class LengthLimit : public ::testing::TestWithParam<LimitCase> {};

// A memo the input line cannot hold would go out cut, as if whole. It is not
// sent at all, and what was typed is taken out of the input line again.
TEST_P(LengthLimit, ACutLineIsNeverSentAndIsRemoved) {
    const LimitCase& c = GetParam();
    const std::wstring line = kSendPrefix + L"Cut " + qvsteps::memo(80);
    StandInClient mirc({.limit = unsigned(int(line.size()) + c.spare)});
    Started s;
    ASSERT_EQ(fillSend(s, L"Cut", 80), line);

    if (c.sent) {
        qvsteps::clickAndExpectLine(mirc, s, "memo_send", line);
        return;
    }
    s.app.click("memo_send");

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kNotWhole);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_TRUE(mirc.lines().empty()) << "the cut line was sent; " << state(mirc, s);
    EXPECT_EQ(inputLineText(mirc), L"") << "what was typed stays in the input line";
    EXPECT_EQ(qvsteps::modifiersDown(), "none");
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(inputLineText(mirc), L"") << "the input line did not stay empty";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
}

INSTANTIATE_TEST_SUITE_P(Limits, LengthLimit, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

// ---- the end of the program is the proof ----------------------------------------

// A client that takes in its keys slowly has entered the line by the time
// the program's process has ended: the end is not before the client has it.
TEST(SlowReadingClient, HasEnteredTheLineWhenTheProgramEnds) {
    StandInClient mirc({.slowReadMs = 40});
    Started s;
    const std::wstring line = fillSend(s, L"Slow", 80);

    s.app.click("memo_send");

    ASSERT_EQ(s.app.waitExit(Ms(90000)), 0u) << state(mirc, s);
    // Read at once: once the program has ended, there is nothing to wait for.
    const std::vector<ReceivedLine> lines = mirc.lines();
    ASSERT_EQ(lines.size(), 1u) << "the program ended before the client had entered the line; " << state(mirc, s);
    EXPECT_EQ(lines[0], (ReceivedLine{line, "none"})) << narrow(lines[0].text);
    EXPECT_EQ(qvsteps::modifiersDown(), "none");
}

// A client that empties its input line only a while after Enter (busy
// sending the line first) has taken it by the time the program ends, and
// the program ends without a word.
TEST(ClientSlowToTakeTheLine, TheProgramEndsOnlyOnceItIsTakenAndSaysNothing) {
    StandInClient mirc({.takeAfterMs = 1500});
    Started s;
    s.app.fill("identify.password", L"Taken5");

    s.app.click("identify");

    const DWORD pid = s.app.process().pid();
    ASSERT_TRUE(waitFor([&] { return !s.app.process().running() || qvsteps::findMessageBox(pid).box; }))
        << state(mirc, s);
    // Read at once: once the program has ended, there is nothing to wait for.
    const bool taken = mirc.rawLog().find(narrow(standin::kTakenRecord) + "\n") != std::string::npos;
    const MessageBoxView box = qvsteps::findMessageBox(pid);
    EXPECT_EQ(box.box, nullptr) << "a message: " << (box.statics.empty() ? "" : narrow(box.statics.back()));
    EXPECT_TRUE(taken) << "the program ended before the client had taken the line; " << state(mirc, s);
    EXPECT_EQ(mirc.lines(), (std::vector<ReceivedLine>{{L"/nickserv id Taken5", "none"}}));
    EXPECT_EQ(s.app.waitExit(), 0u);
}

// ---- the focus moves inside the client ------------------------------------------

// Mid-line the client brings a query window forward and its input line takes
// the focus, the client staying in front. At most the stroke in flight lands
// there, nothing is entered there, and the first input line is emptied.
class FocusMovesInTheClient : public ::testing::TestWithParam<Shape> {};

TEST_P(FocusMovesInTheClient, TypingStopsAndNothingIsEnteredInTheQuery) {
    StandInClient mirc({.className = GetParam().className, .focusMoveAfter = 40});
    Started s;
    fillSend(s, L"Moving", 200);

    s.app.click("memo_send");

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kFocusLost);
    const HWND query = mirc.queryInput();
    ASSERT_NE(query, nullptr) << "no query";
    ASSERT_NE(box.box, nullptr) << state(mirc, s) << "; the query's input line holds " << windowText(query).size();
    if (mirc.mdiChild(standin::kMdiQueryClass)) {
        EXPECT_EQ(activeChild(mirc), GetParent(query)) << "the query window is not the active one";
    }
    const std::wstring stray = windowText(query);
    EXPECT_PRED1(atMostTheStrokeInFlight, stray) << "more than the stroke in flight reached the query";
    EXPECT_TRUE(mirc.queryLines().empty()) << "a line was entered in the query: "
                                           << narrow(mirc.queryLines()[0].text.substr(0, 80));
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    EXPECT_EQ(inputLineText(mirc), L"") << "what was typed stays in the input line";
    EXPECT_EQ(qvsteps::modifiersDown(), "none");
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(windowText(query), stray) << "typing went on after the report";
    EXPECT_TRUE(mirc.queryLines().empty());
    EXPECT_EQ(inputLineText(mirc), L"") << "the input line did not stay empty";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FocusMovesInTheClient, ::testing::ValuesIn(kShapes), shapeName);

// ---- the user moves to another of the client's windows ------------------------

// Mid-line the user clicks the client's status window, or presses Ctrl+Tab
// (the client's next window), as real input. The active window changes under
// the typing: it stops, what was typed leaves the channel's input line, at
// most the stroke in flight lands in the status window's, nothing is entered
// anywhere, and the user is told. Ctrl is a modifier the user presses mid-line
// too: the program may see it down before it sees the focus gone, and says
// so then; or our key in flight meets it in the input line (Ctrl with a
// letter is a control character there: Ctrl+H deletes), and the program
// finds the line changed and says it did not arrive whole.
enum class Switch { Click, CtrlTab };
struct SwitchCase {
    const char* name;
    Switch how;
    std::vector<std::wstring> told;  // what the program may say
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
const SwitchCase kSwitches[] = {
    {"ClickOnTheStatusWindow", Switch::Click, {kFocusLost}},
    {"CtrlTab", Switch::CtrlTab, {kFocusLost, kLetGoOfKeys, kNotWhole}},
};

class ActiveWindowChanges : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ActiveWindowChanges, TypingStopsTheLineIsRemovedAndTheUserIsTold) {
    const SwitchCase& c = GetParam();
    Started s;
    // Below the program's window, so that its status window is there to be
    // clicked whatever the order of the windows; slow with each key, so that
    // the line is still being typed when the user's input comes.
    const RECT program = windowRect(s.app.form());
    StandInClient mirc({.position = POINT{program.left, program.bottom + 4}, .className = standin::kMdiClass,
                        .slowReadMs = 10});
    const HWND status = mirc.mdiChild(standin::kStatusClass);
    ASSERT_NE(status, nullptr);
    const HWND statusInput = child(status, standin::kInputId);
    fillSend(s, L"Switch", 300);

    s.app.click("memo_send");
    ASSERT_TRUE(waitFor([&] { return inputLineText(mirc).size() >= kSendPrefix.size() + 10; }))
        << state(mirc, s) << "; the status window's input line holds \"" << narrow(windowText(statusInput)) << "\""
        << (activeChild(mirc) == status ? ", the status window active" : "") << "; the program's box: "
        << narrow(qvsteps::findMessageBox(s.app.process().pid()).statics.empty()
                      ? L"none"
                      : qvsteps::findMessageBox(s.app.process().pid()).statics.back())
        << "; the program's window " << (isEnabled(s.app.form()) ? "takes input" : "is disabled");
    if (c.how == Switch::Click) {
        clickCenter(child(status, standin::kListId));
    } else {
        pressKey(VK_TAB, kCtrl);
    }

    const MessageBoxView box = qvsteps::waitMessageBox(s.app.process().pid());
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_TRUE(std::any_of(c.told.begin(), c.told.end(), [&](const std::wstring& t) { return box.says(t); }))
        << "the box says " << narrow(box.statics.empty() ? L"nothing" : box.statics.back());
    EXPECT_EQ(activeChild(mirc), status) << "the status window did not become the active one";
    const std::wstring stray = windowText(statusInput);
    EXPECT_PRED1(atMostTheStrokeInFlight, stray) << "more than the stroke in flight reached the status window";
    EXPECT_EQ(inputLineText(mirc), L"") << "what was typed stays in the channel's input line";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    EXPECT_TRUE(parseStandInLog(mirc.rawLog(), InputLine::Status).empty()) << "a line was entered in the status window";
    EXPECT_EQ(qvsteps::modifiersDown(), "none");
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(windowText(statusInput), stray) << "typing went on after the report";
    EXPECT_EQ(inputLineText(mirc), L"");
    EXPECT_TRUE(mirc.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Switches, ActiveWindowChanges, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& p) { return std::string(p.param.name); });

// ---- Enter lands elsewhere ----------------------------------------------------------

// The client moves its focus to a query window just as Enter waits in its
// queue, as when a private message opens one then: Windows gives Enter to
// the query's input line, and the line (here a password) stays where it
// was typed, unsent. The program must not end as if it had been sent: it
// empties the input line and says that the command was not sent. In the MDI
// form the query opens as a window of its own and becomes the active one.
class EnterLandsElsewhere : public ::testing::TestWithParam<Shape> {};

TEST_P(EnterLandsElsewhere, TheLineIsRemovedAndTheUserIsToldItWasNotSent) {
    StandInClient mirc({.position = POINT{480, 420}, .className = GetParam().className, .enterElsewhere = true});
    Started s;
    s.app.fill("identify.password", L"Elsewhere5");

    s.app.click("identify");

    const MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kEnterNotTaken);
    ASSERT_NE(box.box, nullptr) << state(mirc, s);
    EXPECT_NE(mirc.rawLog().find("#focus-moved\n"), std::string::npos) << "the client's focus did not move";
    const HWND query = mirc.queryInput();
    ASSERT_NE(query, nullptr) << "no query";
    if (mirc.mdiChild(standin::kMdiQueryClass)) {
        EXPECT_EQ(activeChild(mirc), GetParent(query)) << "the query window is not the active one";
    }
    EXPECT_EQ(inputLineText(mirc), L"") << "the line stays in the input line";
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    for (const ReceivedLine& l : mirc.queryLines()) EXPECT_EQ(l.text, L"") << "the query got a line";
    EXPECT_EQ(windowText(query), L"");
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_EQ(s.app.text("identify.password"), L"Elsewhere5");
    EXPECT_EQ(inputLineText(mirc), L"");
    EXPECT_TRUE(mirc.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, EnterLandsElsewhere, ::testing::ValuesIn(kShapes), shapeName);

// ---- an input line that acts on control characters --------------------------------

// A plain edit control acts on some control characters that arrive as
// characters: 0x16 pastes the clipboard, 0x08 deletes, 0x03 copies, 0x18
// cuts, 0x1A undoes. A memo holding them gives the exact line or nothing,
// never a changed line and never the clipboard's text.
struct ControlCase {
    const char* name;
    std::wstring memo;  // the memo field's text, its leading space included
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

const ControlCase kControls[] = {
    {"PasteAndBackspace", L" ab\x16" L"cd\x08" L"efgh"},
    {"CopyCutAndUndo", L" ab\x03" L"cd\x18" L"ef\x1A" L"gh"},
};

class PlainEditClient : public ::testing::TestWithParam<ControlCase> {};

TEST_P(PlainEditClient, GetsTheExactLineOrNothing) {
    const ControlCase& c = GetParam();
    const std::wstring secret = L"CLIPBOARDSECRET";
    setClipboard(secret);
    StandInClient mirc({.plainEdit = true});
    Started s;
    s.app.fill("memo_send.nick", L"Nick");
    qvsteps::setText(s.app.control("memo_send.text"), c.memo);
    const std::wstring line = kSendPrefix + L"Nick" + c.memo;

    s.app.click("memo_send");

    // The program either ends, the line entered, or reports and stays.
    MessageBoxView box;
    ASSERT_TRUE(waitFor([&] {
        return !s.app.process().running() || (box = qvsteps::findMessageBox(s.app.process().pid())).box != nullptr;
    })) << state(mirc, s);
    const std::vector<ReceivedLine> lines = box.box ? mirc.lines() : mirc.waitLines(1);
    for (const ReceivedLine& l : lines) {
        EXPECT_EQ(l.text, line) << "a changed line went out: " << narrow(l.text);
        EXPECT_EQ(l.text.find(secret), std::wstring::npos) << "the clipboard's text went out";
    }
    if (!box.box) {
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(s.app.waitExit(), 0u);
        return;
    }
    EXPECT_EQ(box.caption, L"Information");
    EXPECT_TRUE(box.says(kNotWhole)) << "the box does not say " << narrow(kNotWhole);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(inputLineText(mirc), L"") << "what was typed stays in the input line";
    ASSERT_NO_FATAL_FAILURE(expectStaysOpen(s, box));
    EXPECT_TRUE(mirc.lines().empty()) << state(mirc, s);
    EXPECT_EQ(inputLineText(mirc), L"") << "the input line did not stay empty";
}

INSTANTIATE_TEST_SUITE_P(Controls, PlainEditClient, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& p) { return std::string(p.param.name); });

}  // namespace

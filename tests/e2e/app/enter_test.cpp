// Enter in an argument field, as a keyboard user presses it: it runs the
// field's row exactly as a click on the row's button, once per press.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "command_steps.h"
#include "tests/fixtures/user_visible.h"
#include "window_support.h"

using namespace e2e;
using qvsteps::Started;

namespace {

struct EnterCase {
    const char* name;
    const char* field;  // the focused field Enter is pressed in
    std::vector<std::pair<const char*, std::wstring>> fills;  // appended to what the field holds
    int presses;  // Enter presses, all queued before the program reads the first
    std::wstring line;
};
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

const EnterCase kCases[] = {
    {"Identify", "identify.password", {{"identify.password", L"IdPw5"}}, 1, L"/nickserv id IdPw5"},
    // The second field of a row of two runs the row too, with both fields.
    {"GhostSecondField", "ghost.password", {{"ghost.nick", L"Nick27"}, {"ghost.password", L"GhPw28"}}, 1,
     L"/nickserv Ghost Nick27 GhPw28"},
    // A memo option list whose list is closed.
    {"ClosedMemoList", "memo_set.value", {}, 1, L"/Memoserv Set NOTIFY ON"},
    // The second press comes while the first command runs: one line, and no
    // Enter of ours reaches the client on its own.
    {"DoubleEnter", "identify.password", {{"identify.password", L"IdPw5"}}, 2, L"/nickserv id IdPw5"},
};

class EnterInAField : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterInAField, TypesItsRowsLineOnceAndExits) {
    const EnterCase& c = GetParam();
    StandInClient mirc;
    Started s;
    for (const auto& [field, text] : c.fills) s.app.fill(field, text);
    ASSERT_TRUE(qvwin::focusByClick(s.app, c.field));

    tapKey(VK_RETURN, c.presses);
    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u) << "the client's input line holds \"" << narrow(qvsteps::inputLineText(mirc))
                                << "\"; Quorvane " << (s.app.process().running() ? "runs" : "has ended");
    EXPECT_EQ(lines[0].text, c.line) << narrow(lines[0].text);
    EXPECT_EQ(lines[0].mods, "none");
    EXPECT_EQ(s.app.waitExit(), 0u);
    // Once it has gone: nothing more entered, and no key left down.
    EXPECT_EQ(mirc.lines().size(), 1u);
    EXPECT_EQ(qvsteps::modifiersDown(), "none");
}

INSTANTIATE_TEST_SUITE_P(Rows, EnterInAField, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EnterCase>& p) { return std::string(p.param.name); });

// Enter on a focused button presses it, as it always has: reached with Tab
// from the Private field (the keyboard order, not the screen's).
TEST(EnterOnAFocusedButton, PressesIt) {
    StandInClient mirc;
    Started s;
    s.app.fill("identify.password", L"IdPw5");
    ASSERT_TRUE(qvwin::focusByClick(s.app, "set_private.on_off"));
    pressKey(VK_TAB);
    ASSERT_TRUE(qvwin::waitFocus(s.app, "identify")) << "focus on " << qvwin::focusedName(s.app);
    pressKey(VK_RETURN);
    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, L"/nickserv id IdPw5");
    EXPECT_EQ(s.app.waitExit(), 0u);
    EXPECT_EQ(mirc.lines().size(), 1u);
}

// A key held down is repeated by Windows into the focused field (Wine does
// not repeat keys sent with SendInput, so the repeats are posted as Windows
// queues them: WM_KEYDOWN with the previous-state bit set). They run
// nothing: one press, one command.
TEST(EnterHeldDown, ItsRepeatsRunNothing) {
    StandInClient mirc;
    Started s;
    s.app.fill("identify.password", L"IdPw5");
    ASSERT_TRUE(qvwin::focusByClick(s.app, "identify.password"));
    const HWND field = s.app.control("identify.password");
    const LPARAM repeat = LPARAM(1) | LPARAM(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16 | LPARAM(1) << 30;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageW(field, WM_KEYDOWN, VK_RETURN, repeat));
    // Any command a repeat began has run its course by then.
    ASSERT_TRUE(qvwin::postedBarrier(s.app));
    EXPECT_TRUE(mirc.lines().empty()) << "a repeat ran the command";
    EXPECT_TRUE(s.app.process().running());
    EXPECT_EQ(qvsteps::findMessageBox(s.app.process().pid()).box, nullptr);
    EXPECT_EQ(qvwin::focusedName(s.app), "identify.password");
}

// Enter in the field of a command refused at once (a memo too long for one
// IRC line), the key still held: a box opened now would be closed, unread, by
// the key's next repeat, which its focused button takes as a press. It opens
// only once Enter is let go, and stays. (A second key-down sent while the key
// is down arrives as a repeat; Wine repeats nothing by itself.)
TEST(EnterHeldOverABox, TheBoxOpensOnceEnterIsLetGoAndStaysOpen) {
    Started s;
    const std::wstring tooLong = widen(std::string(fixture::kMsgTooLong));
    s.app.fill("memo_send.nick", L"Nick");
    qvsteps::setText(s.app.control("memo_send.text"), L" " + qvsteps::memo(600, 0));
    ASSERT_TRUE(qvwin::focusByClick(s.app, "memo_send.text"));

    qvsteps::keyEvent(VK_RETURN, false);
    // The command was refused: the bar says so as the box is about to open.
    const bool refused = qvwin::waitHint(s.app, tooLong);
    // Sampled while the key is held: a box that opens now has the focus.
    const bool openedWhileHeld = waitFor(
        [&] {
            const HWND box = qvsteps::findMessageBox(s.app.process().pid()).box;
            return box && IsChild(box, focusedWindow(box));
        },
        Ms(1000));
    // The key's repeats, as Windows sends them into whatever has the focus.
    qvsteps::keyEvent(VK_RETURN, false);
    qvsteps::keyEvent(VK_RETURN, false);
    qvsteps::keyEvent(VK_RETURN, true);
    ASSERT_TRUE(refused) << "the bar says \"" << narrow(qvwin::hintBarText(s.app)) << "\"";
    EXPECT_FALSE(openedWhileHeld) << "the box opened while Enter was held";

    const qvsteps::MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), tooLong);
    ASSERT_NE(box.box, nullptr) << "the box closed before it could be read";
    ASSERT_NO_FATAL_FAILURE(qvsteps::expectStaysOpen(s, box));
    EXPECT_EQ(qvsteps::findMessageBox(s.app.process().pid()).box, nullptr) << "a second box";
}

// Without a client, Enter gets the click's message; the Enter that closes
// the box runs nothing more, and the program goes on.
TEST(EnterInAFieldWithoutAClient, SaysStartTheClientFirstOnceAndStays) {
    Started s;
    s.app.fill("identify.password", L"IdPw5");
    ASSERT_TRUE(qvwin::focusByClick(s.app, "identify.password"));
    pressKey(VK_RETURN);
    const qvsteps::MessageBoxView box =
        qvsteps::expectInformation(s.app.process().pid(), widen(std::string(fixture::kMsgStartClientFirst)));
    ASSERT_TRUE(qvsteps::closeWithEnter(box));

    EXPECT_TRUE(waitFor([&] { return isEnabled(s.app.form()); }));
    qvwin::mouseBarrier(s.app);
    EXPECT_EQ(qvsteps::findMessageBox(s.app.process().pid()).box, nullptr) << "a second box";
    EXPECT_TRUE(s.app.process().running());
    EXPECT_EQ(s.app.text("identify.password"), L"IdPw5");
}

}  // namespace

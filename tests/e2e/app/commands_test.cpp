// Every command button, clicked as a user would, against the stand-in client
// in the shape of the current client (an MDI frame, class "mIRC"): the exact
// line each one types into the active window's input line, what happens
// without a client, with a minimized client, and with two copies of the
// program running; the old client's class too.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "command_steps.h"
#include "standin_log.h"
#include "tests/fixtures/user_visible.h"

using namespace e2e;
using qvsteps::Started;

namespace {

const std::wstring kStartClientFirst = widen(std::string(fixture::kMsgStartClientFirst));
const std::wstring kNotActivated = widen(std::string(fixture::kMsgNotActivated));

// The current client: the stand-in's MDI form.
const StandInClient::Options kCurrent{.className = standin::kMdiClass};

// The MDI form's active window, as the client's frame knows it.
HWND activeChild(const StandInClient& mirc) {
    return HWND(sendMessage(GetParent(mirc.mdiChild(standin::kChannelClass)), WM_MDIGETACTIVE));
}

// In the MDI form the line arrived in the active window's input line, the
// channel's (mirc.lines()), and nothing in the status window.
void expectNothingInTheStatusWindow(const StandInClient& mirc) {
    const HWND status = mirc.mdiChild(standin::kStatusClass);
    ASSERT_NE(status, nullptr) << "not the MDI form";
    EXPECT_EQ(activeChild(mirc), mirc.mdiChild(standin::kChannelClass)) << "the channel window is not the active one";
    EXPECT_TRUE(parseStandInLog(mirc.rawLog(), InputLine::Status).empty());
    EXPECT_EQ(windowText(child(status, standin::kInputId)), L"");
}

struct Row {
    const char* name;
    const char* button;
    std::vector<std::pair<const char*, std::wstring>> fills;  // appended to what the field holds
    std::wstring line;
};

// One case per command row. Field texts are distinctive per row (so a text
// typed from the wrong field shows) and carry capitals, which need Shift.
const Row kRows[] = {
    {"Register", "register", {{"register.password", L"RegPw3"}}, L"/nickserv register RegPw3"},
    {"Identify", "identify", {{"identify.password", L"IdPw5"}}, L"/nickserv id IdPw5"},
    {"SetPassword", "set_password", {{"set_password.password", L"NewPw7"}}, L"/nickserv set password NewPw7"},
    {"Language", "set_language", {{"set_language.language", L"Lang9"}}, L"/nickserv set language Lang9"},
    {"SetUrl", "set_url", {{"set_url.url", L"Http://u11.Example"}}, L"/nickserv set url Http://u11.Example"},
    {"SetEmail", "set_email", {{"set_email.email", L"Mail13@Example.org"}}, L"/nickserv set email Mail13@Example.org"},
    {"SetKill", "set_kill", {{"set_kill.on_off", L"Kill15"}}, L"/nickserv set Kill Kill15"},
    {"SetSecure", "set_secure", {{"set_secure.on_off", L"Sec17"}}, L"/nickserv Set secure  Sec17"},
    {"AccessAdd", "access_add", {{"access_add.mask", L"*!Add22@Host"}}, L"/nickserv access add *!Add22@Host"},
    {"AccessDel", "access_del", {{"access_del.mask", L"*!Del24@Host"}}, L"/nickserv access del *!Del24@Host"},
    {"AccessList", "access_list", {}, L"/nickserv access list"},
    {"Ghost", "ghost", {{"ghost.nick", L"Nick27"}, {"ghost.password", L"GhPw28"}}, L"/nickserv Ghost Nick27 GhPw28"},
    {"Recover", "recover", {{"recover.nick", L"Nick30"}, {"recover.password", L"RcPw31"}}, L"/nickserv Recover Nick30 RcPw31"},
    {"Release", "release", {{"release.nick", L"Nick33"}, {"release.password", L"RlPw34"}}, L"/nickserv Release Nick33 RlPw34"},
    {"Private", "set_private", {{"set_private.on_off", L"On19"}}, L"/nickserv Set Private On19"},
    {"Drop", "drop", {}, L"/nickserv Drop "},
    {"Info", "info", {{"info.nick", L"Nick47"}}, L"/nickserv info Nick47"},
    {"MemoSend", "memo_send", {{"memo_send.nick", L"Nick36"}, {"memo_send.text", L"Memo Text 45!"}}, L"/memoserv send Nick36 Memo Text 45!"},
    {"MemoList", "memo_list", {}, L"/Memoserv List"},
    {"MemoRead", "memo_read", {{"memo_read.number", L"38"}}, L"/Memoserv read 38"},
    {"MemoDel", "memo_del", {{"memo_del.number", L"40"}}, L"/Memoserv del 40"},
    {"MemoSetNotify", "memo_set", {}, L"/Memoserv Set NOTIFY ON"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class CommandRow : public ::testing::TestWithParam<Row> {};

TEST_P(CommandRow, TypesItsLineExactlyAndExits) {
    const Row& row = GetParam();
    StandInClient mirc(kCurrent);
    Started s;
    for (const auto& [field, text] : row.fills) s.app.fill(field, text);

    // The capitals need Shift: none may be left down.
    qvsteps::clickAndExpectLine(mirc, s, row.button, row.line);
    EXPECT_TRUE(windowText(mirc.input()).empty()) << narrow(windowText(mirc.input()));
    expectNothingInTheStatusWindow(mirc);
}

INSTANTIATE_TEST_SUITE_P(AllRows, CommandRow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// The program and the client run at the bitness this run asks for (each
// pairing of a 32- and 64-bit program and client runs these suites once), as
// Windows reports it for the started processes; one line says which ran.
TEST(Bitness, TheProgramAndTheClientRunAtTheBitnessAsked) {
    StandInClient mirc(kCurrent);
    Started s;
    const int program = processBits(s.app.process().handle());
    const int client = processBits(mirc.process().handle());
    std::printf("[bitness] test exe %d-bit, program %d-bit, client %d-bit, on %s\n", int(sizeof(void*) * 8), program,
                client, systemName().c_str());
    EXPECT_EQ(program, askedBits(Role::Program));
    EXPECT_EQ(client, askedBits(Role::Client));
    s.app.fill("identify.password", L"Bits5");
    qvsteps::clickAndExpectLine(mirc, s, "identify", L"/nickserv id Bits5");
}

// The old client's window class and the current one's, each in its shape.
TEST(ClientClass, TheOldAndTheCurrentClientAreBothFound) {
    for (const wchar_t* cls : {L"mirc32", L"mIRC"}) {
        SCOPED_TRACE(narrow(cls));
        StandInClient mirc({.className = cls});
        ASSERT_EQ(className(mirc.hwnd()), cls);
        ASSERT_EQ(mirc.mdiChild(standin::kChannelClass) != nullptr, std::wstring(cls) == L"mIRC");
        Started s;
        s.app.fill("identify.password", L"Class5");
        qvsteps::clickAndExpectLine(mirc, s, "identify", L"/nickserv id Class5");
    }
}

// The user has clicked the client's status window: it is the active one, and
// the line goes to its input line, not to the channel's.
TEST(ActiveWindow, TheStatusWindowClickedGetsTheLine) {
    StandInClient mirc(kCurrent);
    const HWND status = mirc.mdiChild(standin::kStatusClass);
    ASSERT_NE(status, nullptr);
    clickCenter(child(status, standin::kListId));
    ASSERT_TRUE(waitFor([&] { return activeChild(mirc) == status; }));
    ASSERT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == child(status, standin::kInputId); }));
    Started s;
    s.app.fill("identify.password", L"Status5");

    s.app.click("identify");

    EXPECT_TRUE(waitFor([&] { return !parseStandInLog(mirc.rawLog(), InputLine::Status).empty(); }));
    EXPECT_EQ(s.app.waitExit(), 0u);
    EXPECT_EQ(parseStandInLog(mirc.rawLog(), InputLine::Status),
              (std::vector<ReceivedLine>{{L"/nickserv id Status5", "none"}}));
    EXPECT_TRUE(mirc.lines().empty()) << "a line in the channel";
    EXPECT_EQ(windowText(child(status, standin::kInputId)), L"");
    EXPECT_EQ(windowText(mirc.input()), L"");
    EXPECT_EQ(activeChild(mirc), status);
}

TEST(NoClient, SaysSoAndStaysThenTypesOnceTheClientRuns) {
    ASSERT_EQ(findTopLevel(L"mirc32"), nullptr) << "a client window is already open";
    ASSERT_EQ(findTopLevel(L"mIRC"), nullptr) << "a client window is already open";
    Started s;
    s.app.fill("identify.password", L"Later5");

    s.app.click("identify");

    const qvsteps::MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kStartClientFirst);
    ASSERT_NE(box.box, nullptr);
    EXPECT_FALSE(isEnabled(s.app.form())) << "the main window takes input behind the box";
    ASSERT_TRUE(qvsteps::closeWithEnter(box));
    EXPECT_TRUE(waitFor([&] { return isEnabled(s.app.form()); }));
    EXPECT_TRUE(s.app.process().running());
    EXPECT_EQ(s.app.text("identify.password"), L"Later5");

    // Started after Quorvane, the client comes up over it; placed below and
    // right of Quorvane's buttons, as elsewhere, so that no button is under
    // it. Where it covers one, Wine without a window manager can raise the
    // new window once more a few milliseconds after Quorvane was brought
    // forward over it (its own restacking reaching the X server late: seen
    // in 4 of 27 runs), and the button stays covered.
    StandInClient mirc({.position = POINT{480, 420}, .className = standin::kMdiClass});
    ASSERT_TRUE(activate(s.app.form()));
    s.app.click("identify");

    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{L"/nickserv id Later5", "none"})) << narrow(lines[0].text);
    EXPECT_EQ(s.app.waitExit(), 0u);
}

// A client that does not take the front when activated: after a short
// wait the program says so, types nothing anywhere and stays usable.
TEST(NotActivated, SaysSoTypesNothingAndStaysUsable) {
    StandInClient mirc({.className = standin::kMdiClass, .handOff = true});
    Started s;
    s.app.fill("identify.password", L"NotHere5");

    s.app.click("identify");

    const qvsteps::MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kNotActivated);
    ASSERT_NE(box.box, nullptr);
    ASSERT_NE(mirc.elsewhereEdit(), nullptr);
    EXPECT_EQ(windowText(mirc.elsewhereEdit()), L"") << "keys went to the window in front";
    EXPECT_EQ(windowText(mirc.input()), L"");
    ASSERT_TRUE(qvsteps::closeWithEnter(box));
    EXPECT_TRUE(waitFor([&] { return isEnabled(s.app.form()); }));
    EXPECT_TRUE(s.app.process().running());
    EXPECT_TRUE(mirc.lines().empty());
    EXPECT_EQ(windowText(mirc.elsewhereEdit()), L"");
    // Still usable: the field keeps its text and takes more.
    ASSERT_TRUE(activate(s.app.form()));
    s.app.fill("identify.password", L"More");
    EXPECT_EQ(s.app.text("identify.password"), L"NotHere5More");
}

TEST(MinimizedClient, IsRestoredAndGetsTheLine) {
    StandInClient mirc({.minimized = true, .className = standin::kMdiClass});
    ASSERT_TRUE(IsIconic(mirc.hwnd()));
    Started s;
    s.app.fill("info.nick", L"Mini47");

    // A failure says what Quorvane showed (its message box, if any).
    ASSERT_NO_FATAL_FAILURE(qvsteps::clickAndExpectLine(mirc, s, "info", L"/nickserv info Mini47"));
    EXPECT_FALSE(IsIconic(mirc.hwnd()));
    expectNothingInTheStatusWindow(mirc);
}

TEST(TwoCopies, EachWindowSendsItsOwnCommand) {
    StandInClient mirc(kCurrent);
    Started first;
    Started second;
    second.app.fill("identify.password", L"Second5");

    second.app.click("identify");

    auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{L"/nickserv id Second5", "none"})) << narrow(lines[0].text);
    EXPECT_EQ(second.app.waitExit(), 0u);
    EXPECT_TRUE(first.app.process().running());
    EXPECT_EQ(mirc.lines().size(), 1u);

    // The first copy is untouched and still works.
    ASSERT_TRUE(activate(first.app.form()));
    first.app.fill("identify.password", L"First5");
    first.app.click("identify");
    lines = mirc.waitLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (ReceivedLine{L"/nickserv id First5", "none"})) << narrow(lines[1].text);
    EXPECT_EQ(first.app.waitExit(), 0u);
}

}  // namespace

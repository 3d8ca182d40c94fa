// What the user's keyboard holds cannot change the line: Caps Lock on, and a
// second argument whose leading space was lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_steps.h"

using namespace e2e;
using qvsteps::CapsLockOn;
using qvsteps::Started;

namespace {

struct Fill {
    const char* field;
    std::wstring text;
};

struct LineCase {
    const char* name;
    const char* button;
    std::vector<Fill> fills;
    std::wstring line;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

void fill(Started& s, const Fill& f) {
    // Set from outside: what the field holds, whatever the keyboard's state.
    qvsteps::setText(s.app.control(f.field), f.text);
}

// ---- Caps Lock on --------------------------------------------------------------

const LineCase kCapsLock[] = {
    // Without the mend, "/NICKSERV REGISTER mIxEd5pASS": a nick registered
    // with a password nobody chose.
    {"MixedCasePassword", "register", {{"register.password", L"MiXeD5Pass"}}, L"/nickserv register MiXeD5Pass"},
    {"Memo", "memo_send", {{"memo_send.nick", L"CapsNick"}, {"memo_send.text", L" Hello World, ΚΑΛΗΜΕΡΑ καλημέρα 42!"}},
     L"/memoserv send CapsNick Hello World, ΚΑΛΗΜΕΡΑ καλημέρα 42!"},
    {"PrefixWithCapitals", "memo_set", {}, L"/Memoserv Set NOTIFY ON"},
};

class CapsLock : public ::testing::TestWithParam<LineCase> {};

TEST_P(CapsLock, EveryLetterArrivesAsWritten) {
    const LineCase& c = GetParam();
    StandInClient mirc;
    const CapsLockOn capsLock(mirc);
    ASSERT_TRUE(capsLock) << "Caps Lock did not turn on";
    Started s;
    for (const Fill& f : c.fills) fill(s, f);
    qvsteps::clickAndExpectLine(mirc, s, c.button, c.line);
}

INSTANTIATE_TEST_SUITE_P(Lines, CapsLock, ::testing::ValuesIn(kCapsLock),
                         [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

// ---- the space between two arguments ----------------------------------------------

const LineCase kTwoArguments[] = {
    // The masked password field's leading space was typed over: without the
    // mend, "/nickserv Ghost Nicksecret7" (and the service echoes the nick).
    {"GhostPasswordWithoutItsSpace", "ghost", {{"ghost.nick", L"Nick"}, {"ghost.password", L"secret7"}},
     L"/nickserv Ghost Nick secret7"},
    {"MemoWithoutItsSpace", "memo_send", {{"memo_send.nick", L"Nick"}, {"memo_send.text", L"hello there"}},
     L"/memoserv send Nick hello there"},
    // A second argument that keeps its space gets no second one.
    {"MemoWithItsSpace", "memo_send", {{"memo_send.nick", L"Nick"}, {"memo_send.text", L" hello"}},
     L"/memoserv send Nick hello"},
};

class TwoArguments : public ::testing::TestWithParam<LineCase> {};

TEST_P(TwoArguments, ArriveAsTwoWords) {
    const LineCase& c = GetParam();
    StandInClient mirc;
    Started s;
    for (const Fill& f : c.fills) fill(s, f);
    qvsteps::clickAndExpectLine(mirc, s, c.button, c.line);
}

INSTANTIATE_TEST_SUITE_P(Lines, TwoArguments, ::testing::ValuesIn(kTwoArguments),
                         [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

}  // namespace

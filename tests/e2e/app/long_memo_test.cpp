// A 10,000-character memo, typed into the stand-in client. Its own exe, so
// ctest can give it the time a slow machine needs (the client takes a few
// milliseconds per key under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "command_steps.h"

using namespace e2e;

namespace {

TEST(LongMemo, TenThousandCharactersArriveExactly) {
    const std::wstring memo = qvsteps::memo(10000, 2);
    StandInClient mirc;
    qvsteps::Started s;
    s.app.fill("memo_send.nick", L"LongNick");
    qvsteps::setText(s.app.control("memo_send.text"), L" " + memo);

    s.app.click("memo_send");

    const auto lines = mirc.waitLines(1, Ms(300000));
    ASSERT_EQ(lines.size(), 1u);
    const std::wstring expected = L"/memoserv send LongNick " + memo;
    EXPECT_EQ(lines[0].text.size(), expected.size());
    EXPECT_TRUE(lines[0].text == expected) << "first difference at "
                                           << std::mismatch(expected.begin(), expected.end(), lines[0].text.begin(),
                                                            lines[0].text.end()).first - expected.begin();
    EXPECT_EQ(lines[0].mods, "none");
    EXPECT_EQ(s.app.waitExit(), 0u);
}

}  // namespace

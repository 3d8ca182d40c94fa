// The longest memo one IRC line takes arrives exactly; one byte more, or a
// pasted page, is refused before the client is touched: nothing typed, the
// client not brought forward, the fields as they were, so the user can
// shorten the text and send it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "command_steps.h"
#include "tests/fixtures/user_visible.h"

using namespace e2e;
using qvsteps::Started;

namespace {

const std::wstring kTooLong = widen(std::string(fixture::kMsgTooLong));

TEST(LongMemo, AtTheLimitArrivesExactly) {
    const std::wstring memo = qvsteps::memoToTheLimit(L"LongNick");
    const std::wstring expected = L"/memoserv send LongNick " + memo;
    ASSERT_EQ(qvsteps::lineBytes(expected), fixture::kMaxLineBytes);
    StandInClient mirc;
    Started s;
    s.app.fill("memo_send.nick", L"LongNick");
    qvsteps::setText(s.app.control("memo_send.text"), L" " + memo);

    s.app.click("memo_send");

    const auto lines = mirc.waitLines(1, Ms(60000));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.size(), expected.size());
    EXPECT_TRUE(lines[0].text == expected) << "first difference at "
                                           << std::mismatch(expected.begin(), expected.end(), lines[0].text.begin(),
                                                            lines[0].text.end()).first - expected.begin();
    EXPECT_EQ(lines[0].mods, "none");
    EXPECT_EQ(s.app.waitExit(), 0u);
}

TEST(LongMemo, OverOneIrcLineIsRefusedUntouchedThenSentOnceShortened) {
    const std::wstring atLimit = qvsteps::memoToTheLimit(L"LongNick");
    // The report that started it: a thousand Greek letters, some 2,000 bytes.
    std::wstring page;
    while (page.size() < 1000) page += L"Καλημέρα κόσμε ";
    page.resize(1000);
    StandInClient mirc({.minimized = true});
    ASSERT_TRUE(IsIconic(mirc.hwnd()));
    Started s;
    s.app.fill("memo_send.nick", L"LongNick");

    // One byte more than the limit (an x), then the page.
    for (const std::wstring& memo : {atLimit + L"x", page}) {
        SCOPED_TRACE(memo.size());
        qvsteps::setText(s.app.control("memo_send.text"), L" " + memo);
        ASSERT_TRUE(activate(s.app.form()));
        s.app.click("memo_send");

        const qvsteps::MessageBoxView box = qvsteps::expectInformation(s.app.process().pid(), kTooLong);
        ASSERT_NE(box.box, nullptr);
        EXPECT_TRUE(IsIconic(mirc.hwnd())) << "the client was brought forward";
        EXPECT_EQ(qvsteps::inputLineText(mirc), L"") << "something was typed";
        EXPECT_EQ(qvsteps::modifiersDown(), "none");
        ASSERT_TRUE(qvsteps::closeWithEnter(box));
        EXPECT_TRUE(waitFor([&] { return isEnabled(s.app.form()); }));
        EXPECT_TRUE(s.app.process().running());
        EXPECT_EQ(s.app.text("memo_send.nick"), L"LongNick");
        EXPECT_EQ(s.app.text("memo_send.text"), L" " + memo) << "the memo did not stay as it was";
        EXPECT_TRUE(mirc.lines().empty()) << "a line was entered";
    }

    // Shortened by that one byte, it goes.
    qvsteps::setText(s.app.control("memo_send.text"), L" " + atLimit);
    ASSERT_TRUE(activate(s.app.form()));
    s.app.click("memo_send");
    const auto lines = mirc.waitLines(1, Ms(60000));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].text == L"/memoserv send LongNick " + atLimit);
    EXPECT_EQ(s.app.waitExit(), 0u);
}

}  // namespace

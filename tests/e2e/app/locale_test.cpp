// Commands typed under another language: run by ctest with LANG/LC_ALL set to
// a German or Greek locale (QV_E2E_LOCALE says which: de or el), optionally
// with the display's keyboard map switched to that language too
// (QV_E2E_KEYMAP: de or gr). Under Wine the locale gives a process its input
// locale and code page; the keyboard map decides which key types which
// character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "command_steps.h"
#include "tests/fixtures/user_visible.h"

using namespace e2e;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

const std::string kLocale = env("QV_E2E_LOCALE");
const std::string kKeymap = env("QV_E2E_KEYMAP");

struct LocaleCase {
    const char* locale;  // de or el
    const char* name;
    const char* button;
    std::vector<std::pair<const char*, std::wstring>> fills;
    std::wstring line;
};

const LocaleCase kCases[] = {
    // On a German keyboard "@" is AltGr+Q, "/" Shift+7, "z" and "y" swapped.
    {"de", "EmailWithAt", "set_email", {{"set_email.email", L"a@b.de"}}, L"/nickserv set email a@b.de"},
    {"de", "PasswordWithAltGrCharacters", "identify", {{"identify.password", L"Zy@€\\{[]}~|µ²ß"}},
     L"/nickserv id Zy@€\\{[]}~|µ²ß"},
    // '^' and '´' are dead keys on a German keyboard, '`' is the dead key
    // reached with Shift: typed as keys they would merge with the letter
    // after them.
    {"de", "DeadKeyCharacters", "identify", {{"identify.password", L"^e`a´o^"}}, L"/nickserv id ^e`a´o^"},
    // On a Greek keyboard the Latin letters of the command have no key.
    {"el", "GreekMemo", "memo_send", {{"memo_send.nick", L"Γιώργος"}, {"memo_send.text", L"Καλημέρα, τι κάνεις; Ψάρι ΑΒΓ"}},
     L"/memoserv send Γιώργος Καλημέρα, τι κάνεις; Ψάρι ΑΒΓ"},
    {"el", "LatinPassword", "identify", {{"identify.password", L"Latin@Pass9zY"}}, L"/nickserv id Latin@Pass9zY"},
};

TEST(Locale, ProcessesRunUnderIt) {
    ASSERT_TRUE(kLocale == "de" || kLocale == "el") << "QV_E2E_LOCALE must be de or el (run through ctest)";
    const LANGID expected = kLocale == "de" ? 0x0407 : 0x0408;
    // Quorvane and the stand-in inherit this environment, so they get the
    // same input locale as this process.
    EXPECT_EQ(LOWORD(HandleToUlong(GetKeyboardLayout(0))), expected)
        << "Wine did not take the locale from LANG=" << env("LANG");
    EXPECT_EQ(GetACP(), kLocale == "de" ? 1252u : 1253u);
    if (kKeymap == "de") {
        EXPECT_EQ(VkKeyScanW(L'@'), 0x0651) << "@ should be AltGr (Ctrl+Alt) + Q";
        EXPECT_EQ(VkKeyScanW(L'/'), 0x0137) << "/ should be Shift+7";
    } else if (kKeymap == "gr") {
        EXPECT_EQ(VkKeyScanW(L'n'), -1) << "Latin letters should have no key";
    } else {
        EXPECT_EQ(VkKeyScanW(L'@'), 0x0132) << "the display's map should be the US one";
    }
}

TEST(Locale, CommandLinesArriveExactly) {
    int run = 0;
    for (const LocaleCase& c : kCases) {
        if (kLocale != c.locale) continue;
        SCOPED_TRACE(c.name);
        ++run;
        StandInClient mirc;
        qvsteps::Started s;
        for (const auto& [field, text] : c.fills) s.app.fill(field, text);
        qvsteps::clickAndExpectLine(mirc, s, c.button, c.line);
    }
    EXPECT_GT(run, 0) << "no cases for QV_E2E_LOCALE=" << kLocale;
}

// An old client, an ANSI program, under a Greek system (code page 1253):
// its input line holds bytes of the code page. A Greek memo arrives exactly;
// a memo with a character the code page has no byte for (an emoji) would
// arrive with a "?" in its place, so nothing of it is typed, the user is
// told, and the fields stay as they were.
TEST(Locale, AnAnsiClientTakesWhatItsCodePageHoldsAndNothingElse) {
    if (kLocale != "el") GTEST_SKIP() << "the ANSI client is tried under the Greek locale (code page 1253)";
    {
        StandInClient mirc({.ansi = true});
        qvsteps::Started s;
        s.app.fill("memo_send.nick", L"Γιώργος");
        s.app.fill("memo_send.text", L"Καλημέρα, τι κάνεις; Ψάρι ΑΒΓ άέήίόύώ ϊϋΐΰ");
        qvsteps::clickAndExpectLine(mirc, s, "memo_send", L"/memoserv send Γιώργος Καλημέρα, τι κάνεις; Ψάρι ΑΒΓ άέήίόύώ ϊϋΐΰ");
    }
    StandInClient mirc({.ansi = true});
    qvsteps::Started s;
    const std::wstring memo = L"Καλημέρα \U0001F600";
    s.app.fill("memo_send.nick", L"Γιώργος");
    s.app.fill("memo_send.text", memo);
    const std::wstring filled = s.app.text("memo_send.text");

    s.app.click("memo_send");

    const qvsteps::MessageBoxView box =
        qvsteps::expectInformation(s.app.process().pid(), widen(std::string(fixture::kMsgNotInCodePage)));
    ASSERT_NE(box.box, nullptr);
    EXPECT_EQ(qvsteps::inputLineText(mirc), L"") << "something was typed";
    EXPECT_TRUE(mirc.lines().empty());
    ASSERT_NO_FATAL_FAILURE(qvsteps::expectStaysOpen(s, box));
    EXPECT_EQ(s.app.text("memo_send.text"), filled);
    EXPECT_EQ(qvsteps::inputLineText(mirc), L"");
}

}  // namespace

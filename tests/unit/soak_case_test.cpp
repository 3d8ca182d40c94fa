// The soak's own reading of the line a command types, and its generator:
// the checker must agree with the rules the program promises, and a run must
// be what its seed and number say, or the soak would report faults that are
// its own, or miss real ones.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "tests/e2e/soak/soak_case.h"
#include "tests/fixtures/user_visible.h"

namespace {

struct LineCase {
    const char* name;
    const char* button;
    std::vector<std::wstring> texts;
    std::wstring line;
};

const LineCase kLines[] = {
    {"NoField", "access_list", {}, L"/nickserv access list"},
    {"PasswordWithItsLineBreak", "ghost", {L"Nick", L" Secret9\r\n"}, L"/nickserv Ghost Nick Secret9 "},
    {"BreaksAndTabsInAMemo", "memo_send", {L"Nick", L" one\ttwo\r\nthree\nfour\r"}, L"/memoserv send Nick one two three four "},
    {"CrBeforeCrLf", "memo_send", {L"Nick", L" a\r\r\nb"}, L"/memoserv send Nick a  b"},
    {"SecondWithoutItsSpace", "ghost", {L"Nick", L"secret7"}, L"/nickserv Ghost Nick secret7"},
    {"SecondWithItsSpace", "memo_send", {L"Nick", L" hello"}, L"/memoserv send Nick hello"},
    {"FirstEndsInATab", "recover", {L"Nick\t", L"pw"}, L"/nickserv Recover Nick pw"},
    {"SecondStartsWithALineBreak", "release", {L"Nick", L"\npw"}, L"/nickserv Release Nick pw"},
    {"FirstEmpty", "ghost", {L"", L"pw"}, L"/nickserv Ghost pw"},
    {"SecondEmpty", "ghost", {L"Nick", L""}, L"/nickserv Ghost Nick"},
    {"ListOptionAndValue", "memo_set", {L"NOTIFY ", L"ON"}, L"/Memoserv Set NOTIFY ON"},
    {"ListOptionWithoutItsSpace", "memo_set", {L"LIMIT", L"7"}, L"/Memoserv Set LIMIT 7"},
    {"FormattingCodesAndEmoji", "identify", {L"\x03" L"4r\x02\U0001F600"}, L"/nickserv id \x03" L"4r\x02\U0001F600"},
    {"SpacesKept", "set_secure", {L"  on  "}, L"/nickserv Set secure    on  "},
};

class SoakLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SoakLine, IsTheLineTheProgramPromises) {
    const LineCase& c = GetParam();
    EXPECT_EQ(soak::expectedLine(soak::rowNamed(c.button), c.texts), c.line);
}

INSTANTIATE_TEST_SUITE_P(Rules, SoakLine, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

bool blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

TEST(SoakCase, IsDecidedByTheSeedAndTheRunAlone) {
    for (unsigned run : {1u, 17u, 999u}) {
        const soak::Case a = soak::makeCase(42, run);
        const soak::Case b = soak::makeCase(42, run);
        EXPECT_EQ(a.row, b.row);
        EXPECT_EQ(a.texts, b.texts);
        EXPECT_EQ(a.condition, b.condition);
        EXPECT_EQ(a.param, b.param);
        EXPECT_EQ(a.line, b.line);
    }
    EXPECT_NE(soak::makeCase(42, 1).line + soak::makeCase(42, 2).line,
              soak::makeCase(43, 1).line + soak::makeCase(43, 2).line);
}

// Over many runs every condition comes up, and each case is one the soak
// can inject as it claims.
TEST(SoakCase, EveryConditionComesUpAsItClaims) {
    std::vector<unsigned> seen(std::size(soak::kConditions), 0);
    for (unsigned run = 1; run <= 3000; ++run) {
        const soak::Case c = soak::makeCase(1, run);
        ASSERT_EQ(c.texts.size(), c.row->fields.size());
        ASSERT_EQ(c.line, soak::expectedLine(*c.row, c.texts));
        for (size_t i = 0; i < std::size(soak::kConditions); ++i)
            if (soak::kConditions[i].condition == c.condition) ++seen[i];
        switch (c.condition) {
        case soak::Condition::NoLeadingSpace:
            // Really without a blank on either side: the program must put
            // the space in.
            ASSERT_EQ(c.texts.size(), 2u) << run;
            ASSERT_FALSE(c.texts[0].empty() || blank(c.texts[0].back())) << run;
            ASSERT_FALSE(c.texts[1].empty() || blank(c.texts[1].front())) << run;
            break;
        case soak::Condition::ModifierMidLine:
            ASSERT_NE(std::find(std::begin(soak::kModifiers), std::end(soak::kModifiers), c.key), std::end(soak::kModifiers)) << run;
            [[fallthrough]];
        case soak::Condition::ForegroundTaken:
        case soak::Condition::ClientClosed:
        case soak::Condition::FocusMove:
            // Caught mid-line: after the prefix, well before the end.
            ASSERT_GT(c.param, std::wstring(c.row->prefix).size()) << run;
            ASSERT_LT(c.param + 30, c.line.size()) << run;
            break;
        case soak::Condition::KeyHeld:
            // Let go well within the program's two seconds, or held until it speaks.
            ASSERT_LE(c.param, 1200u) << run;
            ASSERT_NE(std::find(std::begin(soak::kModifiers), std::end(soak::kModifiers), c.key), std::end(soak::kModifiers)) << run;
            break;
        case soak::Condition::Draft: ASSERT_FALSE(c.draft.empty()) << run; break;
        case soak::Condition::Limit: ASSERT_GT(c.param, 0u) << run; break;
        case soak::Condition::TooLong:
            // Over the limit by what param says, a byte or more.
            ASSERT_GT(c.param, 0u) << run;
            ASSERT_EQ(soak::lineBytes(c.line), fixture::kMaxLineBytes + c.param) << run;
            break;
        default: break;
        }
        // Every other line fits one IRC line.
        if (c.condition != soak::Condition::TooLong) {
            ASSERT_TRUE(soak::fitsOneLine(c.line)) << run;
        }
        // A surrogate pair is never cut.
        for (const std::wstring& t : c.texts) {
            for (size_t i = 0; i < t.size(); ++i) {
                if (t[i] >= 0xD800 && t[i] <= 0xDBFF) {
                    ASSERT_TRUE(i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) << run;
                }
            }
        }
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 50u) << soak::kConditions[i].name;
}

// The soak's own count of the bytes the client sends, and what its
// generator makes of long texts: lines at the very limit, and lines just
// over it as well as far over it.
TEST(SoakCase, LinesAreCountedAsSentAndReachTheLimitFromBothSides) {
    EXPECT_EQ(soak::lineBytes(L"/ns id a"), 7u + 2);
    EXPECT_EQ(soak::lineBytes(L"/ms Καλη😀€"), 3u + 8 + 4 + 3 + 2);
    EXPECT_EQ(soak::lineBytes(std::wstring(L"/x ") + wchar_t(0xD800)), 2u + 3 + 2);
    unsigned atLimit = 0, justOver = 0, farOver = 0;
    for (unsigned run = 1; run <= 3000; ++run) {
        const soak::Case c = soak::makeCase(7, run);
        const size_t bytes = soak::lineBytes(c.line);
        if (bytes == fixture::kMaxLineBytes) ++atLimit;
        if (c.condition == soak::Condition::TooLong) {
            ++(c.param <= 4 ? justOver : farOver);
        }
    }
    EXPECT_GT(atLimit, 20u);
    EXPECT_GT(justOver, 30u);
    EXPECT_GT(farOver, 30u);
}

}  // namespace

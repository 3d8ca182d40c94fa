// The hint texts and messages: every one fits code page 1253 with the
// byte length the bar was designed for.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "panel/hints.h"

namespace {

// Length in code page 1253, or nothing when a character is not in it.
std::optional<std::size_t> cp1253Length(std::u16string_view text) {
    std::size_t n = 0;
    for (const char16_t ch : text) {
        const bool ascii = ch < 0x80;
        const bool greek = ch >= 0x0384 && ch <= 0x03CE && ch != 0x0387 && ch != 0x038B && ch != 0x038D && ch != 0x03A2;
        if (!ascii && !greek) return std::nullopt;
        ++n;
    }
    return n;
}

TEST(Hints, EveryHandlerHasItsTextOfTheDesignedLength) {
    struct Case {
        const char* handler;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"Button5MouseMove", 56},  {"Button1MouseMove", 66},  {"Button2MouseMove", 68},  {"Button14MouseMove", 118},
        {"Button15MouseMove", 66}, {"Button16MouseMove", 66}, {"Button17MouseMove", 103}, {"Button18MouseMove", 86},
        {"Button7MouseMove", 80},  {"Button8MouseMove", 31},  {"Button9MouseMove", 38},  {"Button10MouseMove", 97},
        {"Button4MouseMove", 105}, {"Button23MouseMove", 103}, {"Button19MouseMove", 108}, {"Button6MouseMove", 24},
        {"Button24MouseMove", 66}, {"Button13MouseMove", 48}, {"Button22MouseMove", 35}, {"Button25MouseMove", 57},
        {"Button20MouseMove", 114}, {"Button21MouseMove", 102}, {"Image1MouseMove", 28}, {"FormMouseMove", 1},
    };
    ASSERT_EQ(std::size(cases), panel::kHints.size());
    for (const Case& c : cases) {
        const std::u16string_view text = panel::hintFor(c.handler);
        EXPECT_EQ(cp1253Length(text), c.bytes) << c.handler;
    }
    EXPECT_EQ(panel::hintFor("FormMouseMove"), u" ");
    EXPECT_TRUE(panel::hintFor("Edit3MouseMove").empty());
}

TEST(Hints, HandlersAreUnique) {
    std::set<std::string_view> handlers;
    for (const panel::Hint& h : panel::kHints) EXPECT_TRUE(handlers.insert(h.handler).second) << h.handler;
}

TEST(Messages, AreGreekInCodePage1253) {
    EXPECT_EQ(cp1253Length(panel::kMsgStartClientFirst), 34u);
    EXPECT_TRUE(cp1253Length(panel::kMsgNotActivated));
    EXPECT_TRUE(cp1253Length(panel::kMsgFocusLost));
}

}  // namespace

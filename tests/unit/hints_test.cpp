// The hint texts and messages against the texts written out in the test
// fixture: every letter, the control each one belongs to, and the length in
// code page 1253 that the bar was designed for.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>

#include "app/main_window.h"
#include "app/messages.h"
#include "tests/fixtures/user_visible.h"

namespace {

// Length in code page 1253, or nothing when a character is not in it.
std::optional<std::size_t> cp1253Length(std::u16string_view text) {
    std::size_t n = 0;
    for (const char16_t ch : text) {
        const bool ascii = ch < 0x80 || ch == 0x00B7;  // and the middle dot, 0xB7 in code page 1253
        const bool greek = ch >= 0x0384 && ch <= 0x03CE && ch != 0x0387 && ch != 0x038B && ch != 0x038D && ch != 0x03A2;
        if (!ascii && !greek) return std::nullopt;
        ++n;
    }
    return n;
}

std::u16string_view hintOf(std::string_view control) {
    const ui::ControlDesc* c = ui::findControl(app::kMainWindow, control);
    if (!c) throw std::runtime_error("no control named " + std::string(control));
    return c->hint;
}

// The fixture itself: every text is Greek that code page 1253 holds, with
// the designed length. Catches a letter dropped or mistyped into a
// character of another script while the fixture is edited.
TEST(HintFixture, TextsFitCodePage1253WithTheirDesignedLengths) {
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        EXPECT_EQ(cp1253Length(fixture::utf16(row.hint)), row.hintBytes) << row.caption;
    }
    EXPECT_EQ(cp1253Length(fixture::utf16(fixture::kIconHint)), fixture::kIconHintBytes);
    EXPECT_EQ(cp1253Length(fixture::utf16(fixture::kMsgStartClientFirst)), fixture::kMsgStartClientFirstBytes);
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgNotActivated)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgFocusLost)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgDraft)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgNotWhole)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgClickInputLine)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgClientElevated)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgLetGoOfKeys)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgKeysRefused)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgTooLong)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgEnterNotTaken)));
    EXPECT_TRUE(cp1253Length(fixture::utf16(fixture::kMsgNotInCodePage)));
}

// Every outcome of typing a line, and what the user is told: nothing only
// where the line was entered and the program ends. Windows refusing our keys
// and every other failure must say so; a silent one would read as "sent".
TEST(Outcome, EachResultTellsTheUserOrEndsOnlyWhenTheLineWasEntered) {
    using qv::TypeResult;
    const std::pair<TypeResult, std::string_view> cases[] = {
        {TypeResult::Done, ""},
        {TypeResult::Unconfirmed, ""},
        {TypeResult::EnterNotTaken, fixture::kMsgEnterNotTaken},
        {TypeResult::KeysPressed, fixture::kMsgLetGoOfKeys},
        {TypeResult::Draft, fixture::kMsgDraft},
        {TypeResult::FocusLost, fixture::kMsgFocusLost},
        {TypeResult::NotWhole, fixture::kMsgNotWhole},
        {TypeResult::NoAnswer, fixture::kMsgNotActivated},
        {TypeResult::Refused, fixture::kMsgKeysRefused},
        {TypeResult::NotInputLine, fixture::kMsgClickInputLine},
        {TypeResult::NotInCodePage, fixture::kMsgNotInCodePage},
    };
    for (const auto& [result, message] : cases)
        EXPECT_EQ(app::messageFor(result), fixture::utf16(message)) << static_cast<int>(result);
}

TEST(HintFixture, Utf16RefusesMalformedText) {
    EXPECT_EQ(fixture::utf16("aδ€😀"), u"aδ€😀");
    for (const char* bad : {"\x80", "\xCE", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xCE\x41"}) {
        EXPECT_THROW(fixture::utf16(bad), std::invalid_argument) << bad;
    }
}

// Each button shows exactly its own text: a wrong letter, or two hints of
// the same length swapped between buttons, fails here.
TEST(Hints, EachButtonTheIconAndTheBackgroundShowTheirText) {
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        EXPECT_EQ(hintOf(row.button), fixture::utf16(row.hint)) << row.caption;
    }
    EXPECT_EQ(hintOf(fixture::kIcon), fixture::utf16(fixture::kIconHint));
    EXPECT_EQ(app::kBareWindowHint, fixture::utf16(fixture::kBackgroundHint));
}

// No hint beyond those: the command buttons and the icon have one each,
// every other control leaves the bar as it is.
TEST(Hints, NoOtherControlHasOne) {
    std::set<std::string_view> expected = {fixture::kIcon};
    for (const fixture::CommandRow& row : fixture::kCommandRows) expected.insert(row.button);
    std::set<std::string_view> withHint;
    for (const ui::ControlDesc& c : app::kMainWindow.controls) {
        if (!c.hint.empty()) withHint.insert(c.name);
    }
    EXPECT_EQ(withHint, expected);
}

// Where the focus goes, the bar shows (and a screen reader reads) the row's
// hint: a command's button its own text, each of its fields (edits and the
// two memo lists) its button's text, as the fixture has it. Every other
// control has none, the About icon's mouse hint included. Catches a field
// given a neighbouring row's hint, and a field left without one.
TEST(Hints, TheFocusOnAButtonOrAFieldShowsItsRowsHint) {
    std::map<std::string_view, std::u16string> expected;
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        expected[row.button] = fixture::utf16(row.hint);
        for (const std::string_view field : row.fields) {
            if (!field.empty()) expected[field] = fixture::utf16(row.hint);
        }
    }
    for (const ui::ControlDesc& c : app::kMainWindow.controls) {
        const auto want = expected.find(c.name);
        EXPECT_EQ(app::rowHint(c.name), want == expected.end() ? u"" : want->second) << c.name;
    }
    // Every stop of the keyboard order is one of them.
    for (const std::string_view stop : fixture::kKeyboardOrder) EXPECT_TRUE(expected.count(stop)) << stop;
    EXPECT_EQ(app::rowHint("no_such_control"), u"");
    EXPECT_EQ(app::rowHint(""), u"");
}

TEST(Messages, MatchTheFixture) {
    EXPECT_EQ(app::kMsgStartClientFirst, fixture::utf16(fixture::kMsgStartClientFirst));
    EXPECT_EQ(app::kMsgNotActivated, fixture::utf16(fixture::kMsgNotActivated));
    EXPECT_EQ(app::kMsgFocusLost, fixture::utf16(fixture::kMsgFocusLost));
    EXPECT_EQ(app::kMsgDraft, fixture::utf16(fixture::kMsgDraft));
    EXPECT_EQ(app::kMsgNotWhole, fixture::utf16(fixture::kMsgNotWhole));
    EXPECT_EQ(app::kMsgClickInputLine, fixture::utf16(fixture::kMsgClickInputLine));
    EXPECT_EQ(app::kMsgClientElevated, fixture::utf16(fixture::kMsgClientElevated));
    EXPECT_EQ(app::kMsgLetGoOfKeys, fixture::utf16(fixture::kMsgLetGoOfKeys));
    EXPECT_EQ(app::kMsgKeysRefused, fixture::utf16(fixture::kMsgKeysRefused));
    EXPECT_EQ(app::kMsgTooLong, fixture::utf16(fixture::kMsgTooLong));
}

}  // namespace

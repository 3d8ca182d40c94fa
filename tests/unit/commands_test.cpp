// Command composition: every row types its prefix, its fields and Enter.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "panel/commands.h"
#include "panel/form1_desc.h"
#include "ui/error.h"

namespace {

// Control texts: the description's initial texts, with some fields filled.
std::function<qv::SecretText(std::string_view)> texts(std::map<std::string, std::u16string> filled) {
    // The map is captured by value, so the returned function still works once the map the caller
    // passed in is gone.
    return [filled](std::string_view name) {
        // A text given by the test wins over the description's, for any control, so a test can
        // replace a hidden prefix as well as a field.
        if (auto it = filled.find(std::string(name)); it != filled.end()) return qv::SecretText(it->second);
        const ui::ControlDesc* c = ui::findControl(panel::kForm1, name);
        // A name the description lacks throws instead of giving an empty text, so a wrong field
        // name in a command row fails the test rather than composing a shorter line.
        if (!c) throw std::runtime_error("no control " + std::string(name));
        return qv::SecretText(c->text);
    };
}

TEST(Commands, EveryRowTypesItsExactLine) {
    struct Case {
        const char* button;
        std::u16string line;
    };
    // Fields hold their names' numbers: "e3" in Edit3 and so on; second
    // fields keep their leading space.
    const Case cases[] = {
        {"Button5", u"/nickserv register e3"},
        {"Button1", u"/nickserv id e5"},
        {"Button2", u"/nickserv set password e7"},
        {"Button14", u"/nickserv set language e9"},
        {"Button15", u"/nickserv set url e11"},
        {"Button16", u"/nickserv set email e13"},
        {"Button17", u"/nickserv set Kill e15"},
        {"Button18", u"/nickserv Set secure  e17"},
        {"Button7", u"/nickserv access add e22"},
        {"Button8", u"/nickserv access del e24"},
        {"Button9", u"/nickserv access list"},
        {"Button10", u"/nickserv Ghost e27 e28"},
        {"Button4", u"/nickserv Recover e30 e31"},
        {"Button23", u"/nickserv Release e33 e34"},
        {"Button19", u"/nickserv Set Private e19"},
        {"Button6", u"/nickserv Drop "},
        {"Button24", u"/nickserv info e47"},
        {"Button13", u"/memoserv send e36 e45"},
        {"Button22", u"/Memoserv List"},
        {"Button25", u"/Memoserv read e38"},
        {"Button20", u"/Memoserv del e40"},
        {"Button21", u"/Memoserv Set NOTIFY ON"},
    };
    // Only argument fields go into this map. The prefixes, and the texts of fields left out of it,
    // come from the description, so this test also pins those.
    std::map<std::string, std::u16string> filled;
    for (int n : {3, 5, 7, 9, 11, 13, 15, 17, 19, 22, 24, 27, 30, 33, 36, 38, 40, 47}) {
        const std::string s = "e" + std::to_string(n);
        filled["Edit" + std::to_string(n)] = std::u16string(s.begin(), s.end());
    }
    // The leading space is all that parts the two arguments: "/nickserv Ghost " followed by "e27"
    // and " e28" gives "/nickserv Ghost e27 e28".
    for (int n : {28, 31, 34, 45}) {
        const std::string s = " e" + std::to_string(n);
        filled["Edit" + std::to_string(n)] = std::u16string(s.begin(), s.end());
    }
    // The loop below goes over the cases, so a new table row without a case would go unnoticed if
    // the counts were not compared.
    ASSERT_EQ(std::size(cases), panel::kCommandRows.size());
    for (const Case& c : cases) {
        const panel::CommandRow* row = panel::findCommandRow(c.button);
        ASSERT_NE(row, nullptr) << c.button;
        const auto parts = panel::composeCommand(*row, texts(filled));
        EXPECT_EQ(panel::commandLine(parts).view(), c.line) << c.button;
        // Enter is the last part, and commandLine leaves it out: the expected lines above end
        // without a carriage return.
        EXPECT_EQ(parts.back().keyText, "\r") << c.button;
    }
}

TEST(Commands, FieldTextsAreCharactersAndThePrefixAKeyText) {
    // A field holding bytes that would be key codes (Greek delta is 228 in
    // code page 1253) or control characters is typed as characters.
    const auto parts = panel::composeCommand(*panel::findCommandRow("Button13"),
                                             texts({{"Edit36", u"nick"}, {"Edit45", u" δ\t\r"}}));
    // This has to be fatal, since the checks below index the parts: the prefix, the two fields,
    // then Enter.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].kind, panel::CommandPart::Kind::KeyText);
    EXPECT_EQ(parts[0].keyText, "/memoserv send ");
    EXPECT_EQ(parts[1].kind, panel::CommandPart::Kind::Characters);
    // The tab and the carriage return stay inside the field's own part, apart from the Enter that
    // ends the command.
    EXPECT_EQ(parts[2].characters.view(), u" δ\t\r");
    EXPECT_EQ(parts[3].keyText, "\r");
}

// Composing adds no separator of its own. With the second field's initial space gone, "nick" and
// "pw" follow each other directly and become the one word "nickpw".
TEST(Commands, ClearedSecondFieldJoinsTheArguments) {
    const auto parts = panel::composeCommand(*panel::findCommandRow("Button10"),
                                             texts({{"Edit27", u"nick"}, {"Edit28", u"pw"}}));
    EXPECT_EQ(panel::commandLine(parts).view(), u"/nickserv Ghost nickpw");
}

TEST(Commands, APrefixThatIsNotPlainAsciiIsAnError) {
    // Edit2 is the prefix field of Button5, so the map replaces the prefix here. The same letter
    // in an argument field is accepted, as the test with Edit45 shows.
    EXPECT_THROW(panel::composeCommand(*panel::findCommandRow("Button5"), texts({{"Edit2", u"/ns δ"}})),
                 ui::Error);
}

// Rows refer to controls by name in plain strings, so the compiler cannot catch a renamed control;
// this test does.
TEST(Commands, EveryRowNamesControlsOfTheMainWindow) {
    for (const panel::CommandRow& row : panel::kCommandRows) {
        const ui::ControlDesc* button = ui::findControl(panel::kForm1, row.button);
        ASSERT_NE(button, nullptr) << row.button;
        EXPECT_EQ(button->kind, ui::Kind::Button);
        const ui::ControlDesc* prefix = ui::findControl(panel::kForm1, row.prefixField);
        ASSERT_NE(prefix, nullptr) << row.prefixField;
        EXPECT_TRUE(prefix->hidden()) << row.prefixField;
        for (std::string_view field : row.argumentFields) {
            // An empty name is a slot the command does not use, so there is no control to look up
            // for it.
            if (field.empty()) continue;
            const ui::ControlDesc* f = ui::findControl(panel::kForm1, field);
            ASSERT_NE(f, nullptr) << field;
            EXPECT_FALSE(f->hidden()) << field;
        }
    }
}

}  // namespace

// The main window's and the About box's descriptions against the test
// fixture: captions, prefixes, headings, places, the keyboard order.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/about_box.h"
#include "tests/fixtures/user_visible.h"

namespace {

using app::kMainWindow;

const ui::ControlDesc& control(const ui::FormDesc& form, std::string_view name) {
    const ui::ControlDesc* c = ui::findControl(form, name);
    if (!c) throw std::runtime_error("no control named " + std::string(name));
    return *c;
}

TEST(MainWindowDescription, NamesAreUnique) {
    for (const ui::FormDesc* form : {&app::kMainWindow, &app::kAboutBox}) {
        std::set<std::string_view> names;
        for (const ui::ControlDesc& c : form->controls) EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
}

TEST(MainWindowDescription, TabWalksTheControlsInTheKeyboardOrder) {
    std::vector<std::string_view> tabStops;
    for (const ui::ControlDesc& c : kMainWindow.controls) {
        if (c.tabStop()) tabStops.push_back(c.name);
    }
    EXPECT_EQ(tabStops, std::vector<std::string_view>(std::begin(fixture::kKeyboardOrder), std::end(fixture::kKeyboardOrder)));
}

// Each command's button caption, its prefix, and the fields it types after
// it. Keyed by caption: two rows swapped fail.
TEST(MainWindowDescription, EveryCommandHasItsCaptionPrefixAndFields) {
    ASSERT_EQ(std::size(app::kCommands), std::size(fixture::kCommandRows));
    for (const fixture::CommandRow& want : fixture::kCommandRows) {
        SCOPED_TRACE(want.caption);
        const ui::ControlDesc& button = control(kMainWindow, want.button);
        EXPECT_EQ(button.kind, ui::Kind::Button);
        EXPECT_EQ(button.text, fixture::utf16(want.caption));
        const app::Command* command = app::findCommand(want.button);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->prefix, want.prefix);
        EXPECT_EQ(command->fields, want.fields);
    }
}

// Enter in a field runs the row the field belongs to, and a screen reader
// calls the field by the fixture's name; controls that are no argument field
// have neither.
TEST(MainWindowDescription, EveryFieldRunsItsRowOnEnterAndHasItsName) {
    std::set<std::string_view> fields;
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        for (const std::string_view field : row.fields) {
            if (field.empty()) continue;
            SCOPED_TRACE(std::string(field));
            fields.insert(field);
            const app::Command* command = app::commandOfField(field);
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->button, row.button);
        }
    }
    std::set<std::string_view> named;
    for (const fixture::Text& want : fixture::kFieldNames) {
        EXPECT_EQ(ui::accessibleName(kMainWindow, want.control), fixture::utf16(want.text)) << want.control;
        named.insert(want.control);
    }
    EXPECT_EQ(named, fields);
    EXPECT_EQ(std::size(kMainWindow.names), std::size(fixture::kFieldNames));
    for (const ui::ControlDesc& c : kMainWindow.controls) {
        if (fields.count(c.name)) continue;
        EXPECT_EQ(app::commandOfField(c.name), nullptr) << c.name;
        EXPECT_EQ(ui::accessibleName(kMainWindow, c.name), u"") << c.name;
    }
    EXPECT_EQ(app::commandOfField(""), nullptr);
}

TEST(MainWindowDescription, HeadingsAndFirstTexts) {
    for (const fixture::Text& t : fixture::kHeadings) {
        EXPECT_EQ(control(kMainWindow, t.control).kind, ui::Kind::Label) << t.control;
        EXPECT_EQ(control(kMainWindow, t.control).text, fixture::utf16(t.text)) << t.control;
    }
    std::set<std::string_view> withText;
    for (const fixture::Text& t : fixture::kFirstTexts) {
        EXPECT_EQ(control(kMainWindow, t.control).text, fixture::utf16(t.text)) << t.control;
        withText.insert(t.control);
    }
    // Every other field starts empty.
    for (const ui::ControlDesc& c : kMainWindow.controls) {
        if ((c.kind != ui::Kind::Edit && c.kind != ui::Kind::ComboBox) || withText.count(c.name)) continue;
        EXPECT_EQ(c.text, u"") << c.name;
    }
    EXPECT_EQ(control(kMainWindow, fixture::kHintBar.control).text, fixture::utf16(fixture::kBackgroundHint));
}

// Every control at its place, and no control the fixture
// does not know.
TEST(MainWindowDescription, EveryVisibleControlAtItsPlace) {
    std::set<std::string_view> placed;
    for (const fixture::Place& p : fixture::kPlaces) {
        const ui::ControlDesc& c = control(kMainWindow, p.control);
        EXPECT_EQ((std::array{c.left, c.top, c.width, c.height}), (std::array{p.left, p.top, p.width, p.height}))
            << p.control;
        placed.insert(p.control);
    }
    placed.insert(fixture::kHintBar.control);
    for (const ui::ControlDesc& c : kMainWindow.controls) {
        EXPECT_TRUE(placed.count(c.name)) << c.name << " is not in the fixture";
    }
    const ui::ControlDesc& bar = control(kMainWindow, fixture::kHintBar.control);
    EXPECT_TRUE(bar.flags & ui::kAlignBottom);
    EXPECT_EQ(bar.height, fixture::kHintBar.height);
    EXPECT_EQ(kMainWindow.scrollWidth, fixture::kHintBar.scrollWidth);
    EXPECT_EQ(kMainWindow.scrollHeight, fixture::kHintBar.scrollHeight);
}

TEST(MainWindowDescription, WindowAsDesigned) {
    EXPECT_EQ(kMainWindow.caption, fixture::utf16(fixture::kMainCaption));
    EXPECT_EQ(kMainWindow.left, fixture::kMainWindowPlace.left);
    EXPECT_EQ(kMainWindow.top, fixture::kMainWindowPlace.top);
    EXPECT_EQ(kMainWindow.width, fixture::kMainWindowPlace.clientWidth);
    EXPECT_EQ(kMainWindow.height, fixture::kMainWindowPlace.clientHeight);
    EXPECT_EQ(kMainWindow.font.face, u"MS Sans Serif");
    EXPECT_EQ(kMainWindow.font.height, -11);
    EXPECT_EQ(kMainWindow.scrollWidth, 633);
    EXPECT_EQ(kMainWindow.scrollHeight, 330);
}

TEST(MainWindowDescription, TheScrollRangeCoversEveryVisibleControl) {
    int right = 0, bottom = 0;
    for (const ui::ControlDesc& c : kMainWindow.controls) {
        if (c.flags & ui::kAlignBottom) continue;
        right = std::max(right, c.left + c.width);
        bottom = std::max(bottom, c.top + c.height);
    }
    const ui::ControlDesc* bar = ui::findControl(kMainWindow, "hint_bar");
    EXPECT_EQ(right, kMainWindow.scrollWidth);                 // memo_set.value's right edge
    EXPECT_EQ(bottom + bar->height, kMainWindow.scrollHeight);  // info's bottom plus the bar
}

TEST(MainWindowDescription, EachButtonEndsBeforeItsFieldWithABareStrip) {
    struct Row {
        const char* button;
        const char* field;
        int gap;
    };
    const Row rows[] = {{"register", "register.password", 7},   {"set_secure", "set_secure.on_off", 7}, {"access_add", "access_add.mask", 7},
                        {"ghost", "ghost.nick", 7}, {"info", "info.nick", 7}, {"memo_send", "memo_send.nick", 7},
                        {"memo_read", "memo_read.number", 7}, {"memo_del", "memo_del.number", 8}, {"memo_set", "memo_set.option", 8}};
    for (const Row& r : rows) {
        const ui::ControlDesc* b = ui::findControl(kMainWindow, r.button);
        const ui::ControlDesc* f = ui::findControl(kMainWindow, r.field);
        EXPECT_EQ(f->left - (b->left + b->width), r.gap) << r.button;
        EXPECT_EQ(f->top, b->top) << r.button;
        EXPECT_EQ(f->height, 21) << r.field;
    }
}

TEST(MainWindowDescription, PasswordFieldsAreMaskedAndSecondFieldsStartWithASpace) {
    std::set<std::string_view> masked;
    for (const ui::ControlDesc& c : kMainWindow.controls) {
        if (c.flags & ui::kPassword) masked.insert(c.name);
    }
    EXPECT_EQ(masked, std::set<std::string_view>(std::begin(fixture::kPasswordFields), std::end(fixture::kPasswordFields)));
    for (const char* name : {"ghost.password", "recover.password", "release.password", "memo_send.text"}) {
        EXPECT_EQ(ui::findControl(kMainWindow, name)->text, u" ") << name;
    }
}

TEST(AboutBoxDescription, CaptionButtonAndTexts) {
    EXPECT_EQ(app::kAboutBox.caption, fixture::utf16(fixture::kAboutCaption));
    EXPECT_EQ(app::kAboutBox.width, fixture::kAboutWidth);
    EXPECT_EQ(app::kAboutBox.height, fixture::kAboutHeight);
    const ui::ControlDesc& ok = control(app::kAboutBox, fixture::kAboutButtonPlace.control);
    EXPECT_EQ(ok.text, fixture::utf16(fixture::kAboutButton));
    const fixture::Place& p = fixture::kAboutButtonPlace;
    EXPECT_EQ((std::array{ok.left, ok.top, ok.width, ok.height}), (std::array{p.left, p.top, p.width, p.height}));
    for (const fixture::AboutText& t : fixture::kAboutTexts) {
        const std::u16string_view text = control(app::kAboutBox, t.control).text;
        const std::u16string want = fixture::utf16(t.text);
        if (t.whole) {
            EXPECT_EQ(text, want) << t.control;
        } else {
            EXPECT_TRUE(text.starts_with(want) && text.size() > want.size()) << t.control;
        }
    }
}

TEST(MainWindowDescription, ControlIdsStayClearOfTheDialogCommands) {
    EXPECT_GT(ui::controlId(kMainWindow, "register"), 2);
    EXPECT_EQ(ui::controlId(kMainWindow, "NoSuchControl"), -1);
}

}  // namespace

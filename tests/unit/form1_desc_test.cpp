// The main window's and the About box's descriptions against the test
// fixture: captions, prefixes, headings, places, the keyboard order; and the
// rules that tie rows and fields together.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "panel/commands.h"
#include "panel/form1_desc.h"
#include "shell/unit2_desc.h"
#include "tests/fixtures/user_visible.h"

namespace {

using panel::kForm1;

// Gives a reference into the form's own description, so nothing is copied. A missing name throws,
// which fails the running test with that name in the message and spares the callers a null check.
const ui::ControlDesc& control(const ui::FormDesc& form, std::string_view name) {
    const ui::ControlDesc* c = ui::findControl(form, name);
    if (!c) throw std::runtime_error("no control named " + std::string(name));
    return *c;
}

// Controls are looked up by name, so a name used twice would leave one of the two out of reach.
// Each form has its own set: the same name may appear once on both.
TEST(Form1Description, NamesAreUnique) {
    for (const ui::FormDesc* form : {&panel::kForm1, &shell::kAboutBox}) {
        std::set<std::string_view> names;
        for (const ui::ControlDesc& c : form->controls) EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
}

// The order of the controls in the description is taken as the Tab order. Comparing whole vectors
// makes a missing, an extra or a swapped stop fail alike.
TEST(Form1Description, TabWalksTheControlsInTheKeyboardOrder) {
    std::vector<std::string_view> tabStops;
    for (const ui::ControlDesc& c : kForm1.controls) {
        if (c.tabStop()) tabStops.push_back(c.name);
    }
    EXPECT_EQ(tabStops, std::vector<std::string_view>(fixture::kKeyboardOrder.begin(), fixture::kKeyboardOrder.end()));
}

// Each row's button caption, its hidden prefix text, and the fields the
// command table types after it. Keyed by caption: two rows swapped fail.
TEST(Form1Description, EveryRowHasItsCaptionPrefixAndFields) {
    // The loop goes over the fixture's rows, so a row that only the command table has would slip
    // through without this count.
    ASSERT_EQ(panel::kCommandRows.size(), fixture::kCommandRows.size());
    for (const fixture::CommandRow& want : fixture::kCommandRows) {
        // Puts the caption into every failure message of this pass, including those of the checks
        // that carry no text of their own.
        SCOPED_TRACE(want.caption);
        const ui::ControlDesc& button = control(kForm1, want.button);
        EXPECT_EQ(button.kind, ui::Kind::Button);
        EXPECT_EQ(button.text, fixture::utf16(want.caption));
        const ui::ControlDesc& prefix = control(kForm1, want.prefixField);
        EXPECT_TRUE(prefix.hidden());
        EXPECT_EQ(prefix.text, fixture::utf16(want.prefix));

        // The checks so far looked at the controls alone. From here the command table must name
        // the same prefix field and the same argument fields, in the same order, for that button.
        const panel::CommandRow* row = panel::findCommandRow(want.button);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->prefixField, want.prefixField);
        EXPECT_EQ(row->argumentFields, want.fields);
    }
}

TEST(Form1Description, HeadingsAndFirstTexts) {
    for (const fixture::Text& t : fixture::kHeadings) {
        EXPECT_EQ(control(kForm1, t.control).kind, ui::Kind::Label) << t.control;
        EXPECT_EQ(control(kForm1, t.control).text, fixture::utf16(t.text)) << t.control;
    }
    // Gathers the fields that are expected to start with a text, so that the sweep over the whole
    // form can pass over them.
    std::set<std::string_view> withText;
    for (const fixture::Text& t : fixture::kFirstTexts) {
        EXPECT_EQ(control(kForm1, t.control).text, fixture::utf16(t.text)) << t.control;
        withText.insert(t.control);
    }
    // Every other field starts empty.
    for (const ui::ControlDesc& c : kForm1.controls) {
        // Hidden controls are left out because they hold the command prefixes, which are never
        // empty by design of the rows; labels and buttons are left out because they carry headings
        // and captions.
        if (c.hidden() || (c.kind != ui::Kind::Edit && c.kind != ui::Kind::ComboBox) || withText.count(c.name)) continue;
        EXPECT_EQ(c.text, u"") << c.name;
    }
    EXPECT_EQ(control(kForm1, fixture::kHintBar.control).text, fixture::utf16(fixture::kBackgroundHint));
}

// Every visible control at its place, and no visible control the fixture
// does not know.
TEST(Form1Description, EveryVisibleControlAtItsPlace) {
    // The check runs both ways: each place in the fixture must match a visible control, and the
    // names gathered here then show whether the form has a visible control beyond those.
    std::set<std::string_view> placed;
    for (const fixture::Place& p : fixture::kPlaces) {
        const ui::ControlDesc& c = control(kForm1, p.control);
        EXPECT_FALSE(c.hidden()) << p.control;
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        EXPECT_EQ((std::array{c.left, c.top, c.width, c.height}), (std::array{p.left, p.top, p.width, p.height}))
            << p.control;
        placed.insert(p.control);
    }
    // The hint bar is not among the fixture's places, so its name is added by hand. It is aligned
    // to the bottom, and its alignment and height are checked separately below.
    placed.insert(fixture::kHintBar.control);
    for (const ui::ControlDesc& c : kForm1.controls) {
        if (!c.hidden()) {
            EXPECT_TRUE(placed.count(c.name)) << c.name << " is not in the fixture";
        }
    }
    const ui::ControlDesc& bar = control(kForm1, fixture::kHintBar.control);
    EXPECT_TRUE(bar.flags & ui::kAlignBottom);
    EXPECT_EQ(bar.height, fixture::kHintBar.height);
    EXPECT_EQ(kForm1.scrollWidth, fixture::kHintBar.scrollWidth);
    EXPECT_EQ(kForm1.scrollHeight, fixture::kHintBar.scrollHeight);
}

// The sizes are written out as numbers here, so a change to the window's design has to be made in
// this test as well as in the description.
TEST(Form1Description, WindowAsDesigned) {
    EXPECT_EQ(kForm1.caption, fixture::utf16(fixture::kMainCaption));
    EXPECT_EQ(kForm1.left, 54);
    EXPECT_EQ(kForm1.top, 110);
    EXPECT_EQ(kForm1.width, 647);
    EXPECT_EQ(kForm1.height, 362);
    EXPECT_EQ(kForm1.font.face, u"MS Sans Serif");
    EXPECT_EQ(kForm1.font.height, -11);
    EXPECT_EQ(kForm1.scrollWidth, 633);
    EXPECT_EQ(kForm1.scrollHeight, 330);
}

TEST(Form1Description, TheScrollRangeCoversEveryVisibleControl) {
    int right = 0, bottom = 0;
    for (const ui::ControlDesc& c : kForm1.controls) {
        // The bar is skipped because its height is added once at the end, below the lowest of the
        // other controls. Hidden controls must not widen the range, as nobody scrolls to them.
        if (c.hidden() || (c.flags & ui::kAlignBottom)) continue;
        right = std::max(right, c.left + c.width);
        bottom = std::max(bottom, c.top + c.height);
    }
    const ui::ControlDesc* bar = ui::findControl(kForm1, "Panel_Info");
    // Equality, not just "at least": moving or resizing the outermost control means changing the
    // scroll range with it, whether it grows or shrinks.
    EXPECT_EQ(right, kForm1.scrollWidth);                 // ComboBox44's right edge
    EXPECT_EQ(bottom + bar->height, kForm1.scrollHeight);  // Button24's bottom plus the bar
}

TEST(Form1Description, EachButtonEndsBeforeItsFieldWithABareStrip) {
    struct Row {
        const char* button;
        const char* field;
        int gap;
    };
    const Row rows[] = {{"Button5", "Edit3", 7},   {"Button18", "Edit17", 7}, {"Button7", "Edit22", 7},
                        {"Button10", "Edit27", 7}, {"Button24", "Edit47", 7}, {"Button13", "Edit36", 7},
                        {"Button25", "Edit38", 7}, {"Button20", "Edit40", 8}, {"Button21", "ComboBox43", 8}};
    for (const Row& r : rows) {
        const ui::ControlDesc* b = ui::findControl(kForm1, r.button);
        const ui::ControlDesc* f = ui::findControl(kForm1, r.field);
        // The gap runs from the button's right edge to the field's left edge. A button at 10 that
        // is 75 wide ends at 85, so a field at 92 would leave 7.
        EXPECT_EQ(f->left - (b->left + b->width), r.gap) << r.button;
        EXPECT_EQ(f->top, b->top) << r.button;
        EXPECT_EQ(f->height, 21) << r.field;
    }
}

TEST(Form1Description, PasswordFieldsAreMaskedAndSecondFieldsStartWithASpace) {
    std::set<std::string_view> masked;
    for (const ui::ControlDesc& c : kForm1.controls) {
        if (c.flags & ui::kPassword) masked.insert(c.name);
    }
    // Comparing sets catches both a password field that lost its mask and a mask on a field that
    // should show its text.
    EXPECT_EQ(masked, std::set<std::string_view>(fixture::kPasswordFields.begin(), fixture::kPasswordFields.end()));
    // These are the second arguments of their commands. Their initial space is what separates them
    // from the first argument when the line is composed, so an empty text here would join the two
    // words.
    for (const char* name : {"Edit28", "Edit31", "Edit34", "Edit45"}) {
        EXPECT_EQ(ui::findControl(kForm1, name)->text, u" ") << name;
    }
}

TEST(AboutBoxDescription, CaptionButtonAndTexts) {
    EXPECT_EQ(shell::kAboutBox.caption, fixture::utf16(fixture::kAboutCaption));
    EXPECT_EQ(shell::kAboutBox.width, fixture::kAboutWidth);
    EXPECT_EQ(shell::kAboutBox.height, fixture::kAboutHeight);
    const ui::ControlDesc& ok = control(shell::kAboutBox, fixture::kAboutButtonPlace.control);
    EXPECT_EQ(ok.text, fixture::utf16(fixture::kAboutButton));
    const fixture::Place& p = fixture::kAboutButtonPlace;
    // The button's place is compared as one array of left, top, width and height, so a failure
    // shows all four numbers together.
    EXPECT_EQ((std::array{ok.left, ok.top, ok.width, ok.height}), (std::array{p.left, p.top, p.width, p.height}));
    for (const fixture::AboutText& t : fixture::kAboutTexts) {
        const std::u16string_view text = control(shell::kAboutBox, t.control).text;
        const std::u16string want = fixture::utf16(t.text);
        if (t.whole) {
            EXPECT_EQ(text, want) << t.control;
        } else {
            // For a text not marked whole, the fixture holds only its beginning. The control's
            // text must go on after it, so one that merely equals the beginning fails too.
            EXPECT_TRUE(text.starts_with(want) && text.size() > want.size()) << t.control;
        }
    }
}

TEST(Form1Description, ControlIdsStayClearOfTheDialogCommands) {
    // Windows dialogs use 1 for OK and 2 for Cancel, sent for Enter and Esc, so a control with one
    // of these ids could be taken for them.
    EXPECT_GT(ui::controlId(kForm1, "Button5"), 2);
    // An unknown name gives -1, which no control can be confused with as long as real ids stay
    // positive.
    EXPECT_EQ(ui::controlId(kForm1, "NoSuchControl"), -1);
}

}  // namespace

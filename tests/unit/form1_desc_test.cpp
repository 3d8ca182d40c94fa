// The main window's description: names, keyboard order, rows and fields.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "panel/form1_desc.h"
#include "shell/unit2_desc.h"

namespace {

using panel::kForm1;

TEST(Form1Description, NamesAreUnique) {
    for (const ui::FormDesc* form : {&panel::kForm1, &shell::kAboutBox}) {
        std::set<std::string_view> names;
        for (const ui::ControlDesc& c : form->controls) EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
}

TEST(Form1Description, TabWalksTheControlsInTheKeyboardOrder) {
    const std::vector<std::string_view> order = {
        "Button5", "Edit3", "Edit5", "Edit7", "Edit9", "Edit11", "Edit13", "Edit15", "Edit17", "Edit19",
        "Button1", "Button2", "Button14", "Button15", "Button16", "Button17", "Button18", "Button19", "Button6",
        "Button7", "Button8", "Button9", "Edit22", "Edit24", "Button10", "Edit27", "Edit28", "Edit30", "Edit31",
        "Edit33", "Edit34", "Button13", "Edit36", "Edit38", "Edit40", "Button22", "Edit45", "Button24", "Edit47",
        "ComboBox43", "ComboBox44", "Button25", "Button20", "Button21", "Button4", "Button23"};
    std::vector<std::string_view> tabStops;
    for (const ui::ControlDesc& c : kForm1.controls) {
        if (c.tabStop()) tabStops.push_back(c.name);
    }
    EXPECT_EQ(tabStops, order);
}

TEST(Form1Description, WindowAsDesigned) {
    EXPECT_EQ(kForm1.caption, u"[Quorvane] By Telmiro");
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
        if (c.hidden() || (c.flags & ui::kAlignBottom)) continue;
        right = std::max(right, c.left + c.width);
        bottom = std::max(bottom, c.top + c.height);
    }
    const ui::ControlDesc* bar = ui::findControl(kForm1, "Panel_Info");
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
    EXPECT_EQ(masked, (std::set<std::string_view>{"Edit3", "Edit5", "Edit7", "Edit28", "Edit31", "Edit34"}));
    for (const char* name : {"Edit28", "Edit31", "Edit34", "Edit45"}) {
        EXPECT_EQ(ui::findControl(kForm1, name)->text, u" ") << name;
    }
}

TEST(Form1Description, ControlIdsStayClearOfTheDialogCommands) {
    EXPECT_GT(ui::controlId(kForm1, "Button5"), 2);
    EXPECT_EQ(ui::controlId(kForm1, "NoSuchControl"), -1);
}

}  // namespace

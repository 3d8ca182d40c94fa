// The colours the main window and the About box paint their own texts in,
// under the system's colour schemes, with high contrast on and off, and as
// the user turns it on or off while the window is open.
//
// Wine cannot turn high contrast on (SPI_SETHIGHCONTRAST fails, and
// SPI_GETHIGHCONTRAST always answers flags 0), so this model of the system's
// answers is where the decision is shown; the test download checks it on
// Windows against the state it finds there.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/about_box.h"
#include "app/main_window.h"
#include "ui/colors.h"
#include "tests/fixtures/user_visible.h"

namespace {

// A colour scheme: the two colours the forms' texts are painted with and on.
struct Scheme {
    const char* name;
    std::uint32_t windowText;
    std::uint32_t buttonFace;
};

constexpr Scheme kStandard{"standard", 0x000000, 0xF0F0F0};
constexpr Scheme kHighContrastBlack{"High Contrast Black", 0xFFFFFF, 0x000000};
constexpr Scheme kHighContrastWhite{"High Contrast White", 0x000000, 0xFFFFFF};
constexpr Scheme kYellowOnNavy{"a scheme of the user's own, yellow on navy", 0x00FFFF, 0x800000};

// What the system answers: SPI_GETHIGHCONTRAST's flag and GetSysColor. The
// other system colours are set to a colour no text of ours should take.
struct FakeSystem {
    ui::SystemColors state;

    void set(const Scheme& scheme, bool highContrast) {
        state.highContrast = highContrast;
        state.colors.fill(0x00FF00FF);
        state.colors[ui::kColorWindowText] = scheme.windowText;
        state.colors[ui::kColorButtonFace] = scheme.buttonFace;
    }
};

// The form as the system sees it: reads the colours as it is made, and
// again on each message that says they changed.
struct ModelForm {
    ui::SystemColors read;
    explicit ModelForm(const FakeSystem& system) : read(system.state) {}
    void receive(const FakeSystem& system, unsigned msg, std::uintptr_t wp) {
        if (ui::colorsChangeWith(msg, wp)) read = system.state;
    }
};

// A text a form paints itself: a label or a panel (the hint bar, the About
// box's panel), with the colour its description gives.
struct PaintedText {
    std::string name;
    std::uint32_t designed;
};

std::vector<PaintedText> paintedTexts() {
    std::vector<PaintedText> texts;
    for (const ui::FormDesc* form : {&app::kMainWindow, &app::kAboutBox}) {
        for (const ui::ControlDesc& c : form->controls) {
            if (c.kind != ui::Kind::Label && c.kind != ui::Kind::Panel) continue;
            texts.push_back({std::string(form->className) + "." + std::string(c.name),
                             c.font ? c.font->color : form->font.color});
        }
    }
    return texts;
}

bool isHeading(const std::string& name) {
    for (const fixture::Text& h : fixture::kHeadings) {
        if (name == std::string(app::kMainWindow.className) + "." + std::string(h.control)) return true;
    }
    return false;
}

// What the user must see: with high contrast on, every text in the
// scheme's text colour; with it off, the headings navy and every other
// text in the scheme's text colour. Always on the scheme's button face.
std::uint32_t expectedText(const std::string& name, const Scheme& scheme, bool highContrast) {
    return (isHeading(name) && !highContrast) ? fixture::kHeadingNavy : scheme.windowText;
}

void expectPaintedAsTheStateAsks(const ui::SystemColors& read, const Scheme& scheme, bool highContrast) {
    EXPECT_EQ(ui::backgroundColor(read), scheme.buttonFace);
    for (const PaintedText& t : paintedTexts()) {
        EXPECT_EQ(ui::textColor(t.designed, read), expectedText(t.name, scheme, highContrast)) << t.name;
    }
}

TEST(Colours, EveryTextFollowsTheSchemeAndTheHeadingsAreNavyOnlyWithoutHighContrast) {
    // The three headings are among the texts looked at.
    int headings = 0;
    for (const PaintedText& t : paintedTexts()) headings += isHeading(t.name);
    ASSERT_EQ(headings, static_cast<int>(std::size(fixture::kHeadings)));

    for (const Scheme& scheme : {kStandard, kHighContrastBlack, kHighContrastWhite, kYellowOnNavy}) {
        for (const bool highContrast : {false, true}) {
            SCOPED_TRACE(std::string(scheme.name) + (highContrast ? ", high contrast on" : ", high contrast off"));
            FakeSystem system;
            system.set(scheme, highContrast);
            expectPaintedAsTheStateAsks(ModelForm(system).read, scheme, highContrast);
        }
    }
}

// Navy on High Contrast Black's black face is what the user could not read.
TEST(Colours, UnderHighContrastBlackNoTextIsPaintedInTheColourOfItsBackground) {
    FakeSystem system;
    system.set(kHighContrastBlack, true);
    const ModelForm form(system);
    for (const PaintedText& t : paintedTexts()) {
        EXPECT_NE(ui::textColor(t.designed, form.read), ui::backgroundColor(form.read)) << t.name;
        EXPECT_NE(ui::textColor(t.designed, form.read), fixture::kHeadingNavy) << t.name;
    }
}

// The user turns high contrast on, and off again, while the window is open.
// Windows tells top-level windows with WM_SETTINGCHANGE (wParam
// SPI_SETHIGHCONTRAST) and, when the colours change, WM_SYSCOLORCHANGE; the
// order is not documented, and a theme with the colours already in use
// changes the state alone.
TEST(Colours, TheWindowFollowsHighContrastTurnedOnAndOffWhileItIsOpen) {
    struct Case {
        const char* name;
        Scheme to;
        std::vector<std::pair<unsigned, std::uintptr_t>> messages;
    };
    const std::pair<unsigned, std::uintptr_t> setting{ui::kMsgSettingChange, ui::kSetHighContrast};
    const std::pair<unsigned, std::uintptr_t> colours{ui::kMsgSysColorChange, 0};
    const Case cases[] = {
        {"setting, then colours", kHighContrastBlack, {setting, colours}},
        {"colours, then setting", kHighContrastBlack, {colours, setting}},
        {"the setting alone, the colours unchanged", kStandard, {setting}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        system.set(kStandard, false);
        ModelForm form(system);
        expectPaintedAsTheStateAsks(form.read, kStandard, false);

        system.set(c.to, true);
        for (const auto& [msg, wp] : c.messages) form.receive(system, msg, wp);
        expectPaintedAsTheStateAsks(form.read, c.to, true);

        system.set(kStandard, false);
        for (const auto& [msg, wp] : c.messages) form.receive(system, msg, wp);
        expectPaintedAsTheStateAsks(form.read, kStandard, false);
    }
}

}  // namespace

// The memo option lists (MemoServ Set: NOTIFY or LIMIT and its values) and
// the hint bar that follows the mouse and the focus, driven with real keys,
// real mouse moves and clicks, and a screen reader's calls.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

const std::vector<std::wstring> kNotifyValues = {L"ON ", L"LOGON ", L"NEW ", L"OFF "};

std::vector<std::wstring> limitValues() {
    std::vector<std::wstring> v;
    for (int n = 1; n <= 20; ++n) v.push_back(std::to_wstring(n) + L" ");
    return v;
}

// Focuses the keyword list (a click into its edit part) and picks an item
// with an arrow key, pressing it once more if the first press only picked
// the item already shown (see OneDownChoosesLimit).
void chooseKeyword(const QuorvaneApp& app, WORD key, const std::wstring& wanted) {
    const HWND keyword = app.control("memo_set.option");
    if (qvwin::focusedName(app) != "memo_set.option") {
        ASSERT_TRUE(qvwin::focusByClick(app, "memo_set.option"));
    }
    for (const char* barrier : {"memo_list", "memo_read"}) {
        pressKey(key);
        qvwin::mouseBarrier(app, barrier);
        if (windowText(keyword) == wanted) return;
    }
    FAIL() << "memo_set.option shows '" << narrow(windowText(keyword)) << "', not '" << narrow(wanted) << "'";
}

// ---------------------------------------------------------------- memo option lists

TEST(MemoLists, FirstContents) {
    QuorvaneApp app;
    const HWND keyword = app.control("memo_set.option"), value = app.control("memo_set.value");
    EXPECT_EQ(comboItems(keyword), (std::vector<std::wstring>{L"NOTIFY ", L"LIMIT "}));
    EXPECT_EQ(windowText(keyword), L"NOTIFY ");
    EXPECT_EQ(comboItems(value), kNotifyValues);
    EXPECT_EQ(windowText(value), L"ON");
    EXPECT_EQ(comboSelection(value), -1);
}

// At start no item is selected: the first Down picks the list's first item,
// NOTIFY, which refills the values; the second picks LIMIT.
TEST(MemoLists, DownFromNoSelectionPicksNotifyThenLimit) {
    QuorvaneApp app;
    app.dismissAbout();
    const HWND keyword = app.control("memo_set.option"), value = app.control("memo_set.value");
    ASSERT_TRUE(qvwin::focusByClick(app, "memo_set.option"));
    pressKey(VK_DOWN);
    ASSERT_TRUE(waitFor([&] { return comboSelection(keyword) == 0; }));
    EXPECT_TRUE(waitFor([&] { return windowText(value) == L"ON "; })) << narrow(windowText(value));
    pressKey(VK_DOWN);
    EXPECT_TRUE(waitFor([&] { return windowText(keyword) == L"LIMIT " && windowText(value) == L"1"; }))
        << narrow(windowText(keyword)) << " / " << narrow(windowText(value));
}

struct Choice {
    const char* name;
    std::vector<std::pair<WORD, std::wstring>> picks;  // key, keyword it picks
    std::wstring value;                                // memo_set.value's text then
    std::vector<std::wstring> values;
    std::wstring line;  // what Set types
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class MemoChoice : public testing::TestWithParam<Choice> {};

TEST_P(MemoChoice, TheKeywordRefillsTheValuesAndSetTypesThem) {
    const Choice& c = GetParam();
    StandInClient mirc;
    QuorvaneApp app;
    app.dismissAbout();
    const HWND value = app.control("memo_set.value");
    for (const auto& [key, keyword] : c.picks) {
        chooseKeyword(app, key, keyword);
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(waitFor([&] { return windowText(value) == c.value; }))
        << "memo_set.value shows '" << narrow(windowText(value)) << "'";
    EXPECT_EQ(comboItems(value), c.values);

    app.click("memo_set");
    const auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{c.line, "none"}));
    EXPECT_EQ(app.waitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    MemoLists, MemoChoice,
    testing::Values(Choice{"Limit", {{VK_DOWN, L"LIMIT "}}, L"1", limitValues(), L"/Memoserv Set LIMIT 1"},
                    Choice{"NotifyAgain", {{VK_DOWN, L"LIMIT "}, {VK_UP, L"NOTIFY "}}, L"ON ", kNotifyValues,
                           L"/Memoserv Set NOTIFY ON "}),
    [](const testing::TestParamInfo<Choice>& p) { return std::string(p.param.name); });

// Only a choice from the list refills the values, not a keyword typed by hand.
TEST(MemoLists, TypingTheKeywordDoesNotRefill) {
    QuorvaneApp app;
    app.dismissAbout();
    const HWND keyword = app.control("memo_set.option"), value = app.control("memo_set.value");
    ASSERT_TRUE(qvwin::focusByClick(app, "memo_set.option"));
    pressKey(VK_HOME);
    pressKey(VK_END, kShift);
    typeText(L"LIMIT ");
    ASSERT_TRUE(waitFor([&] { return windowText(keyword) == L"LIMIT "; })) << narrow(windowText(keyword));
    EXPECT_EQ(comboItems(value), kNotifyValues);
    EXPECT_EQ(windowText(value), L"ON");
}

// The open list shows at most 8 items and scrolls for the rest; a short list
// shows all of its items.
TEST(MemoLists, AnOpenListShowsAtMostEightItems) {
    QuorvaneApp app;
    app.dismissAbout();
    const HWND keyword = app.control("memo_set.option"), value = app.control("memo_set.value");
    chooseKeyword(app, VK_DOWN, L"LIMIT ");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return comboItems(value).size() == 20; }));

    struct Case {
        HWND combo;
        const char* name;
        int shown;  // rows an open list of its items shows
    };
    int longListRows = 0;
    for (const Case& k : {Case{keyword, "memo_set.option", 2}, Case{value, "memo_set.value", 8}}) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(qvwin::focusByClick(app, k.name));
        pressKey(VK_F4);
        ASSERT_TRUE(waitFor([&] { return qvwin::send(k.combo, CB_GETDROPPEDSTATE, 0, 0) != 0; })) << "not open";
        const int itemHeight = int(qvwin::send(k.combo, CB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(itemHeight, 0);

        // The room the box reserves for its list.
        RECT dropped{};
        qvwin::send(k.combo, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
        const RECT closed = windowRect(k.combo);
        EXPECT_LE(((dropped.bottom - dropped.top) - (closed.bottom - closed.top)) / itemHeight, 8);

        // The list as it is on the screen.
        const HWND list = qvwin::visibleTopLevel(app.process().pid(), L"ComboLBox");
        ASSERT_NE(list, nullptr);
        const int rows = int(clientRect(list).bottom) / itemHeight;
        EXPECT_LE(rows, 8);
        if (k.shown < 8) EXPECT_EQ(rows, k.shown);
        else longListRows = rows;
        pressKey(VK_ESCAPE);
        ASSERT_TRUE(waitFor([&] { return qvwin::send(k.combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }));
    }
    EXPECT_EQ(longListRows, 8);
}

// ---------------------------------------------------------------- hint bar

// Over each button the bar shows that button's own text, letter for letter,
// as the fixture has it; the button shows its caption.
TEST(HintBar, EachButtonTheIconAndTheBackground) {
    QuorvaneApp app;
    app.dismissAbout();
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        SCOPED_TRACE(row.caption);
        const HWND button = app.control(row.button);
        EXPECT_EQ(windowText(button), qvwin::expected(row.caption));
        scrollIntoView(button);
        const POINT c = centerOf(button);
        mouseMoveTo(c.x, c.y);
        EXPECT_TRUE(qvwin::waitHint(app, qvwin::expected(row.hint))) << narrow(qvwin::hintBarText(app));
    }

    scrollIntoView(app.control(fixture::kIcon));
    const POINT icon = centerOf(app.control(fixture::kIcon));
    mouseMoveTo(icon.x, icon.y);
    EXPECT_TRUE(qvwin::waitHint(app, qvwin::expected(fixture::kIconHint))) << narrow(qvwin::hintBarText(app));

    // Bare window: left of memo_set.value's right edge, between the memo
    // fields above and below it, brought into view with that field.
    scrollIntoView(app.control("memo_set.value"));
    const POINT bare = qvwin::designPoint(app, 600, 100);
    ASSERT_EQ(WindowFromPoint(bare), app.form()) << qvwin::describeAt(bare);
    mouseMoveTo(bare.x, bare.y);
    EXPECT_TRUE(qvwin::waitHint(app, qvwin::expected(fixture::kBackgroundHint))) << narrow(qvwin::hintBarText(app));
}

// Fields, lists, labels and the bar itself leave the hint as it is.
TEST(HintBar, StaysOverFieldsListsLabelsAndTheBar) {
    QuorvaneApp app;
    app.dismissAbout();

    struct Spot {
        const char* control;
        double fx, fy;       // where in the control, as a fraction of its size
        const char* button;  // a command button near it, in view with it, whose hint the bar shows first
        const char* sink;    // a field in view with both, that takes the keyboard barrier's characters
    };
    // No field is the sink of two spots in a row: a second click on the same
    // point that soon would be a double click, which selects its text.
    const Spot spots[] = {{"access_add.mask", 0.5, 0.5, "access_add", "access_add.mask"},
                          {"register.password", 0.5, 0.5, "register", "access_del.mask"},
                          {"memo_set.option", 0.3, 0.5, "memo_set", "memo_del.number"},
                          {"memo_set.value", 0.9, 0.5, "memo_set", "memo_read.number"},
                          {"about_heading", 0.5, 0.5, "memo_set", "memo_del.number"},
                          {"nickserv_heading", 0.5, 0.5, "register", "access_add.mask"},
                          {"hint_bar", 0.5, 0.5, "info", "info.nick"},
                          {"hint_bar", 0.05, 0.5, "info", "set_private.on_off"}};
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.control);
        // Scrolled into view first (on a denser screen part of the window
        // scrolls), with the field the barrier types into; then the hint of
        // a button beside it, and the move onto the spot, in the part of the
        // control in view.
        scrollIntoView(app.control(s.control));
        ASSERT_TRUE(qvwin::focusByClick(app, s.sink));
        qvwin::mouseBarrier(app, s.button);
        RECT r = windowRect(app.control(s.control)), view = clientRect(app.form());
        MapWindowPoints(app.form(), nullptr, reinterpret_cast<POINT*>(&view), 2);
        IntersectRect(&r, &r, &view);
        const int x = r.left + int((r.right - r.left) * s.fx), y = r.top + int((r.bottom - r.top) * s.fy);
        mouseMoveTo(x, y);
        const HWND under = WindowFromPoint(POINT{x, y});
        ASSERT_TRUE(under == app.control(s.control) || GetParent(under) == app.control(s.control))
            << "the mouse is not over " << s.control;
        qvwin::keyboardBarrier(app.control(s.sink));
        EXPECT_EQ(qvwin::hintBarText(app), qvwin::buttonHint(s.button));
    }
}

// The mouse passes from Send straight onto the message field below it: no
// background on the way, so the hint stays.
TEST(HintBar, FromSendStraightDownOntoTheMessageField) {
    QuorvaneApp app;
    app.dismissAbout();
    const HWND sink = app.control("memo_send.nick");  // in view with Send and the message field
    ASSERT_TRUE(qvwin::focusByClick(app, "memo_send.nick"));
    qvwin::mouseBarrier(app, "memo_send");
    const POINT from = centerOf(app.control("memo_send"));
    const POINT to = centerOf(app.control("memo_send.text"));
    qvwin::glideTo(from.x, to.y);
    ASSERT_EQ(WindowFromPoint(POINT{from.x, to.y}), app.control("memo_send.text"));
    qvwin::keyboardBarrier(sink);
    EXPECT_EQ(qvwin::hintBarText(app), qvwin::buttonHint("memo_send"));
}

// The hint of the row a control belongs to, from the fixture: a command's
// button and each of its fields.
std::wstring rowHint(std::string_view control) {
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        if (row.button == control || row.fields[0] == control || row.fields[1] == control)
            return qvwin::expected(row.hint);
    }
    throw std::runtime_error("no command row has " + std::string(control));
}

// The keyboard user's hints: Tab walks every stop of the keyboard order,
// round to the first again, then Shift+Tab walks back; at each stop the bar
// shows the row's hint, a field its button's. The bar is marked before each
// key, so a stop that leaves it as it was (two stops of one row share a
// hint) fails too. The mouse rests on the bar, which shows no hint of its
// own.
TEST(HintBar, FollowsTheFocusAsTabAndShiftTabWalkTheWindow) {
    QuorvaneApp app;
    app.dismissAbout();
    const HWND bar = app.control("hint_bar");
    const POINT rest = centerOf(bar);
    mouseMoveTo(rest.x, rest.y);
    // A click into a field brings its row's hint too.
    const std::string_view first = fixture::kKeyboardOrder[1];
    ASSERT_TRUE(qvwin::focusByClick(app, first));
    mouseMoveTo(rest.x, rest.y);
    EXPECT_TRUE(qvwin::waitHint(app, rowHint(first))) << narrow(qvwin::hintBarText(app));

    const std::size_t stops = std::size(fixture::kKeyboardOrder);
    std::vector<std::pair<std::size_t, unsigned>> walk;  // the stop each key brings, and its modifiers
    for (std::size_t i = 2; i <= stops + 1; ++i) walk.emplace_back(i % stops, kNoMods);
    for (std::size_t i = stops; i >= stops - 2; --i) walk.emplace_back(i % stops, kShift);
    for (const auto& [stop, mods] : walk) {
        const std::string_view name = fixture::kKeyboardOrder[stop];
        SCOPED_TRACE(std::string(name) + (mods ? " (Shift+Tab)" : " (Tab)"));
        SetWindowTextW(bar, L"-");
        pressKey(VK_TAB, mods);
        ASSERT_TRUE(qvwin::waitFocus(app, name)) << "the focus is on " << qvwin::focusedName(app);
        EXPECT_TRUE(qvwin::waitHint(app, rowHint(name))) << narrow(qvwin::hintBarText(app));
    }
}

// A click into a memo list's edit part brings the Set row's hint; the mouse
// over the list alone does not (see StaysOverFieldsListsLabelsAndTheBar).
TEST(HintBar, AClickIntoAMemoListShowsTheSetRowsHint) {
    QuorvaneApp app;
    app.dismissAbout();
    qvwin::mouseBarrier(app, "access_list");
    ASSERT_TRUE(qvwin::focusByClick(app, "memo_set.value"));
    EXPECT_TRUE(qvwin::waitHint(app, rowHint("memo_set.value"))) << narrow(qvwin::hintBarText(app));
}

// The 7-pixel strip of bare window between Register and its field blanks it.
TEST(HintBar, TheStripBetweenRegisterAndItsFieldBlanksIt) {
    QuorvaneApp app;
    app.dismissAbout();
    for (const int x : {74, 76, 79}) {
        SCOPED_TRACE(x);
        qvwin::mouseBarrier(app, "register");
        const POINT from = centerOf(app.control("register"));
        const POINT strip = qvwin::designPoint(app, x, 44);
        qvwin::glideTo(strip.x, from.y);
        ASSERT_EQ(WindowFromPoint(strip), app.form());
        EXPECT_TRUE(qvwin::waitHint(app, qvwin::expected(fixture::kBackgroundHint))) << narrow(qvwin::hintBarText(app));
    }
}

// A round trip to the program's thread: a message sent to the main window
// is answered once the program has finished what it was doing (putting the
// focus back and whatever that brought), and the test waits for it.
void roundTrip(const QuorvaneApp& app) {
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(app.form(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer), 0);
}

// A right-button click, pressed and released there.
void rightClickAt(POINT p) {
    mouseMoveTo(p.x, p.y);
    INPUT ev[2] = {};
    ev[0].type = ev[1].type = INPUT_MOUSE;
    ev[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    ev[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ASSERT_EQ(SendInput(2, ev, sizeof(INPUT)), 2u);
}

// The bar follows only the focus the user moves. When the program puts the
// focus back itself, as the main window is activated again (the start-up
// About box closed, another program's window left for it), the bar keeps
// what it shows: it is marked first, and the mark must stay.
TEST(HintBar, KeepsItsTextWhenTheProgramPutsTheFocusBack) {
    QuorvaneApp app;
    const HWND bar = app.control("hint_bar");
    const std::string_view first = fixture::kKeyboardOrder[0];
    ASSERT_FALSE(rowHint(first).empty());
    {
        SCOPED_TRACE("the About box closed");
        const HWND box = app.aboutBox();
        ASSERT_NE(box, nullptr);
        SetWindowTextW(bar, L"-");
        clickCenter(GetDlgItem(box, ui::kFirstControlId));  // its OK
        ASSERT_TRUE(waitFor([&] { return app.aboutBoxCount() == 0; }));
        ASSERT_TRUE(qvwin::waitFocus(app, first)) << "the focus is on " << qvwin::focusedName(app);
        roundTrip(app);
        EXPECT_EQ(qvwin::hintBarText(app), L"-");
    }
    {
        SCOPED_TRACE("the window activated again");
        // The focus on a field, with its row's hint; then the mark.
        const std::string_view field = fixture::kKeyboardOrder[2];
        ASSERT_TRUE(qvwin::focusByClick(app, field));
        ASSERT_TRUE(qvwin::waitHint(app, rowHint(field)));
        StandInClient other({.position = POINT{560, 20}, .className = L"QvOtherProgram"});
        ASSERT_TRUE(activate(other.hwnd()));
        SetWindowTextW(bar, L"-");
        // Back with a click on the main window's caption, where no control
        // and no hint is.
        const RECT frame = windowRect(app.form());
        clickAt(frame.left + (frame.right - frame.left) / 2, frame.top + GetSystemMetrics(SM_CYFRAME) + 4);
        ASSERT_TRUE(waitFor([&] { return foregroundWindow() == app.form(); }));
        ASSERT_TRUE(qvwin::waitFocus(app, field)) << "the focus is on " << qvwin::focusedName(app);
        roundTrip(app);
        EXPECT_EQ(qvwin::hintBarText(app), L"-");
    }
}

// A focus moved by other means than a left click or a key shows its row's
// hint too: the right button released in a field opens the field's context
// menu, and the field takes the focus as it does so.
TEST(HintBar, FollowsTheFocusAContextMenuBrings) {
    QuorvaneApp app;
    app.dismissAbout();
    ASSERT_TRUE(qvwin::focusByClick(app, "register.password"));
    const std::string_view field = "ghost.nick";
    const HWND h = app.control(field);
    scrollIntoView(h);
    const POINT p = centerOf(h);
    mouseMoveTo(p.x, p.y);
    SetWindowTextW(app.control("hint_bar"), L"-");
    rightClickAt(p);
    ASSERT_TRUE(qvwin::waitFocus(app, field)) << "the focus is on " << qvwin::focusedName(app);
    EXPECT_TRUE(qvwin::waitHint(app, rowHint(field))) << narrow(qvwin::hintBarText(app));
    // The menu closes; the focus stays.
    pressKey(VK_ESCAPE);
    EXPECT_TRUE(waitFor([&] {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        return !menu || !IsWindowVisible(menu);
    }));
    EXPECT_EQ(qvwin::focusedName(app), field);
}

// A screen reader that moves the focus (Active Accessibility's accSelect
// with SELFLAG_TAKEFOCUS, which the standard object carries out with
// SetFocus on the program's thread) brings the row's hint as well.
TEST(HintBar, FollowsTheFocusAScreenReaderMoves) {
    QuorvaneApp app;
    app.dismissAbout();
    ASSERT_TRUE(qvwin::focusByClick(app, "register.password"));
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const std::string_view field = "info.nick";
    IAccessible* acc = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(app.control(field), DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&acc)),
              S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    SetWindowTextW(app.control("hint_bar"), L"-");
    const HRESULT hr = acc->accSelect(SELFLAG_TAKEFOCUS, self);
    acc->Release();
    CoUninitialize();
    if (hr == E_NOTIMPL && underWine())
        GTEST_SKIP() << "Wine's standard accessible object does not move the focus (accSelect answers E_NOTIMPL), "
                        "and Wine 8's UI Automation has no UiaSetFocus";
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(qvwin::waitFocus(app, field)) << "the focus is on " << qvwin::focusedName(app);
    EXPECT_TRUE(qvwin::waitHint(app, rowHint(field))) << narrow(qvwin::hintBarText(app));
}

}  // namespace

// Proves the end-to-end machinery works on this machine: the stand-in
// client, real keyboard and mouse input across processes, activation, and
// reading other processes' windows. If these fail, no other e2e test result
// means anything.

#include <gtest/gtest.h>

#include "harness.h"
#include "standin_log.h"

using namespace e2e;

namespace {

// Greek, an emoji outside the BMP (a surrogate pair), a tab and a line break
// inside the line, and a backslash that the log must escape.
const std::wstring kAwkwardLine = L"/msg NickServ Καλημέρα \U0001F600\tx\ny\\z";

TEST(StandIn, TypedUnicodeLineArrivesExactly)
{
    StandInClient mirc;
    ASSERT_TRUE(activate(mirc.hwnd()));
    ASSERT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == mirc.input(); }));

    typeText(kAwkwardLine);
    // The text is in the input line before Enter, readable from outside.
    EXPECT_TRUE(waitFor([&] { return windowText(mirc.input()) == kAwkwardLine; }))
        << narrow(windowText(mirc.input()));
    pressKey(VK_RETURN);

    auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{kAwkwardLine, "none"})) << narrow(lines[0].text);
    EXPECT_TRUE(waitFor([&] { return windowText(mirc.input()).empty(); }));
}

TEST(StandIn, ReportsModifiersHeldAtEnter)
{
    const struct {
        unsigned mods;
        const char* expected;
    } cases[] = {
        {kNoMods, "none"}, {kShift, "shift"}, {kCtrl, "ctrl"},
        {kAlt, "alt"},     {kShift | kCtrl, "shift,ctrl"},
    };
    StandInClient mirc;
    ASSERT_TRUE(activate(mirc.hwnd()));
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::wstring text = L"line " + std::to_wstring(n);
        typeText(text);
        pressKey(VK_RETURN, c.mods);
        auto lines = mirc.waitLines(++n);
        ASSERT_EQ(lines.size(), n);
        EXPECT_EQ(lines.back(), (ReceivedLine{text, c.expected}));
    }
}

// ---- the stand-in's input line, as the options make it ------------------------
//
// The program reads the input line from outside and clears it by messages;
// a stand-in whose option does not do what it says must fail here, not as a
// puzzling failure of a test of the program.

// Control characters that arrived are in what WM_GETTEXT gives; a text
// cleared or set by messages from outside is what the line then holds.
TEST(StandInInput, HoldsWhatArrivedAndFollowsClearAndSetFromOutside)
{
    StandInClient mirc;
    ASSERT_TRUE(activate(mirc.hwnd()));
    const std::wstring typed = L"a\x02" L"b\x16" L"c\x08" L"d\x03" L"4e\x1A\x18\t";
    typeText(typed);
    EXPECT_TRUE(waitFor([&] { return windowText(mirc.input()) == typed; })) << narrow(windowText(mirc.input()));

    sendMessage(mirc.input(), EM_SETSEL, 0, -1);
    sendMessage(mirc.input(), WM_CLEAR);
    EXPECT_EQ(windowText(mirc.input()), L"");

    const std::wstring set = L"set from outside";
    EXPECT_TRUE(sendMessage(mirc.input(), WM_SETTEXT, 0, LPARAM(set.c_str())));
    EXPECT_EQ(windowText(mirc.input()), set);
    pressKey(VK_RETURN);
    auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{set, "none"}));

    EXPECT_TRUE(sendMessage(mirc.input(), WM_SETTEXT, 0, LPARAM(L"")));
    typeText(L"next");
    pressKey(VK_RETURN);
    lines = mirc.waitLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (ReceivedLine{L"next", "none"})) << "a text set from outside left something behind";
}

TEST(StandInInput, DraftIsInTheLineFromTheStart)
{
    const std::wstring draft = L"hello everyone \u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1";
    StandInClient mirc({.draft = draft});
    EXPECT_EQ(windowText(mirc.input()), draft);
    ASSERT_TRUE(activate(mirc.hwnd()));
    // The caret is at its end, as after the user's own typing.
    typeText(L"!");
    pressKey(VK_RETURN);
    auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, draft + L"!");
}

// Characters beyond the limit are dropped, typed ones and kept codes alike.
TEST(StandInInput, LimitDropsWhatGoesBeyondIt)
{
    StandInClient mirc({.limit = 5});
    ASSERT_TRUE(activate(mirc.hwnd()));
    typeText(L"abcdefgh");
    pressKey(VK_RETURN);
    typeText(L"abcd\x02\x03" L"ef");
    pressKey(VK_RETURN);
    auto lines = mirc.waitLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, L"abcde");
    EXPECT_EQ(lines[1].text, L"abcd\x02");
}

// Keys handed over in one batch wait in the client's queue and arrive a few
// at a time, while the input line can still be read from outside.
TEST(StandInInput, SlowReadTakesTheKeysInOneByOne)
{
    StandInClient mirc({.slowReadMs = 100});
    ASSERT_TRUE(activate(mirc.hwnd()));
    const std::wstring text = L"0123456789abcdefghij";
    typeText(text);
    std::vector<size_t> lengths;  // each length seen, once
    std::wstring seen;
    waitFor([&] {
        seen = windowText(mirc.input());
        if (lengths.empty() || lengths.back() != seen.size()) lengths.push_back(seen.size());
        return seen == text;
    }, Ms(60000));
    EXPECT_EQ(seen, text);
    EXPECT_GE(lengths.size(), 5u) << "the keys did not arrive one by one";
}

// After five characters the client brings its query forward and moves the
// focus to its input line; the client stays the foreground window, and keys
// still queued, Enter among them, go to the query.
TEST(StandInInput, FocusMovesToTheQueryAfterNCharacters)
{
    StandInClient mirc({.focusMoveAfter = 5});
    const HWND query = mirc.queryInput();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(className(query), L"Edit");
    EXPECT_FALSE(isVisible(query));
    ASSERT_TRUE(activate(mirc.hwnd()));
    ASSERT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == mirc.input(); }));

    typeText(L"abcdefgh");
    pressKey(VK_RETURN);

    EXPECT_TRUE(waitFor([&] { return !mirc.queryLines().empty(); }));
    EXPECT_EQ(mirc.queryLines(), (std::vector<ReceivedLine>{{L"fgh", "none"}}));
    EXPECT_TRUE(mirc.lines().empty());
    EXPECT_EQ(windowText(mirc.input()), L"abcde");
    EXPECT_EQ(windowText(query), L"");
    EXPECT_EQ(focusedWindow(mirc.hwnd()), query);
    EXPECT_TRUE(isVisible(query));
    EXPECT_EQ(foregroundWindow(), mirc.hwnd());
    EXPECT_TRUE(IsChild(mirc.hwnd(), query));
}

// Control characters typed as characters: kept as codes by default; acted on
// as a plain edit control acts on them with --plain-edit.
TEST(StandInInput, PlainEditActsOnControlCharacters)
{
    const std::wstring clip = L"CLIPBOARDTEXT";
    const struct {
        const char* name;
        bool plain;
        std::wstring typed;
        std::wstring line;
    } cases[] = {
        {"codes kept", false, L"ab\x16" L"cd\x08" L"e\x03" L"f\x18" L"g", L"ab\x16" L"cd\x08" L"e\x03" L"f\x18" L"g"},
        {"0x16 pastes, 0x08 deletes", true, L"ab\x16" L"cd\x08" L"e", L"ab" + clip + L"ce"},
        {"0x03 copies and 0x18 cuts, with nothing selected", true, L"a\x03" L"b\x18" L"c", L"abc"},
        {"0x1A undoes the typing", true, L"abc\x1A", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setClipboard(clip);
        StandInClient mirc({.plainEdit = c.plain});
        ASSERT_TRUE(activate(mirc.hwnd()));
        typeText(c.typed);
        pressKey(VK_RETURN);
        auto lines = mirc.waitLines(1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.line) << narrow(lines[0].text);
    }
}

// On request the client's thread stops answering; it can still be killed.
TEST(StandIn, HangsOnRequest)
{
    StandInClient mirc;
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(mirc.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 15000, &result));

    mirc.hang(Ms(60000));

    EXPECT_FALSE(SendMessageTimeoutW(mirc.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result)) << "it still answers";
    mirc.process().kill();
    EXPECT_FALSE(mirc.process().running());
}

TEST(StandIn, MinimizedOneRestoredFromAnotherProcessBecomesForeground)
{
    StandInClient mirc({.minimized = true});
    ASSERT_TRUE(IsIconic(mirc.hwnd()));
    EXPECT_NE(foregroundWindow(), mirc.hwnd());

    ShowWindow(mirc.hwnd(), SW_RESTORE);

    EXPECT_TRUE(waitFor([&] { return foregroundWindow() == mirc.hwnd(); }));
    EXPECT_FALSE(IsIconic(mirc.hwnd()));
    EXPECT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == mirc.input(); }));
}

// The ways the program can bring the client to the front, called from
// another process, as the program does. A minimized client must be
// restored: the other calls make it the foreground window but leave it
// minimized, with no focus for the keys.
TEST(Activation, FromAnotherProcess)
{
    // A measurement of what Wine does with these calls: on Windows a test
    // process holds no foreground right, and they are refused.
    if (!underWine())
        GTEST_SKIP() << systemName() << " refuses these calls to a process without the foreground right";
    // The other window is brought forward by a call too, as the rest of
    // this measurement: after a click, Wine can still hand the front back
    // to the clicked window a moment later (its own focus events read
    // late), which would be measured as the call's effect.
    auto byCall = [](HWND w) {
        SetForegroundWindow(w);
        return waitFor([&] {
            const ThreadFocus f = threadFocus(w);
            return foregroundWindow() == w && f.active == w && f.focus && IsChild(w, f.focus);
        });
    };
    const struct {
        const char* name;
        bool minimized;
        void (*bringUp)(HWND);
        bool restored;
    } cases[] = {
        {"BringWindowToTop", false, [](HWND h) { BringWindowToTop(h); }, true},
        {"SetForegroundWindow", false, [](HWND h) { SetForegroundWindow(h); }, true},
        {"SW_RESTORE, minimized", true, [](HWND h) { ShowWindow(h, SW_RESTORE); }, true},
        {"BringWindowToTop, minimized", true, [](HWND h) { BringWindowToTop(h); }, false},
        {"SetForegroundWindow, minimized", true, [](HWND h) { SetForegroundWindow(h); }, false},
    };
    StandInClient mirc;
    StandInClient other({.position = POINT{500, 300}});
    // Every activation moves the X input focus, and each window's thread
    // reads its FocusIn or FocusOut when it next looks at its X connection.
    // Read after the next step has moved the front, such an event acts on
    // that step's state: the FocusOut of the window the step before took the
    // front from, read once this step has given it the front again, finds it
    // the foreground while the X focus is on a window of another process, and
    // gives the front to the desktop; a late FocusIn takes the front back. So each step starts once both threads have handled the
    // events of the one before: a first round of syncs has the X server take
    // each thread's requests (the focus request of the step among them), a
    // second has each thread read what those requests sent it.
    auto settle = [&] {
        for (int round = 0; round < 2; ++round) {
            mirc.syncDisplay();
            other.syncDisplay();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.minimized) {
            ShowWindow(mirc.hwnd(), SW_MINIMIZE);
            ASSERT_TRUE(waitFor([&] { return IsIconic(mirc.hwnd()) != FALSE; }));
        }
        settle();
        ASSERT_TRUE(byCall(other.hwnd()));
        // The call is measured from a front that stays where it was put.
        settle();
        ASSERT_EQ(foregroundWindow(), other.hwnd());

        c.bringUp(mirc.hwnd());

        EXPECT_TRUE(waitFor([&] { return foregroundWindow() == mirc.hwnd(); }));
        if (c.restored) {
            EXPECT_FALSE(IsIconic(mirc.hwnd()));
            EXPECT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == mirc.input(); }));
        } else {
            EXPECT_TRUE(IsIconic(mirc.hwnd()));
            ShowWindow(mirc.hwnd(), SW_RESTORE);
        }
    }
}

TEST(StandIn, AltF4ClosesItAndTheProcessEnds)
{
    StandInClient mirc;
    ASSERT_TRUE(activate(mirc.hwnd()));
    pressKey(VK_F4, kAlt);
    EXPECT_EQ(mirc.process().waitExit(), std::optional<DWORD>(0));
}

// The current client's shape: an MDI frame whose MDICLIENT holds the status
// and channel windows, each with its input line, the channel with its nick
// list; the channel active with the focus in its input line. Ctrl+Tab moves
// to the status window, whose lines are logged apart, and the focus comes
// back to the active window's input line when the frame is activated again.
TEST(StandInMdi, HasTheCurrentClientsShape)
{
    StandInClient mirc({.className = standin::kMdiClass});
    const HWND status = mirc.mdiChild(standin::kStatusClass);
    const HWND channel = mirc.mdiChild(standin::kChannelClass);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(className(mirc.hwnd()), L"mIRC");
    EXPECT_EQ(_wcsicmp(className(GetParent(channel)).c_str(), L"MDIClient"), 0) << narrow(className(GetParent(channel)));
    EXPECT_EQ(GetParent(GetParent(channel)), mirc.hwnd());
    EXPECT_EQ(className(child(status, standin::kInputId)), L"Edit");
    EXPECT_EQ(className(mirc.input()), L"Edit");
    EXPECT_EQ(GetParent(mirc.input()), channel);
    EXPECT_EQ(className(child(channel, standin::kNickListId)), L"ListBox");
    EXPECT_EQ(mirc.mdiChild(standin::kMdiQueryClass), nullptr);

    ASSERT_TRUE(activate(mirc.hwnd()));
    ASSERT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == mirc.input(); }));
    typeText(L"chan");
    pressKey(VK_RETURN);
    EXPECT_EQ(mirc.waitLines(1), (std::vector<ReceivedLine>{{L"chan", "none"}}));

    pressKey(VK_TAB, kCtrl);
    ASSERT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == child(status, standin::kInputId); }));
    typeText(L"stat");
    pressKey(VK_RETURN);
    EXPECT_TRUE(waitFor([&] { return !parseStandInLog(mirc.rawLog(), InputLine::Status).empty(); }));
    EXPECT_EQ(parseStandInLog(mirc.rawLog(), InputLine::Status), (std::vector<ReceivedLine>{{L"stat", "none"}}));
    EXPECT_EQ(mirc.lines().size(), 1u);

    StandInClient other({.position = POINT{500, 300}});
    ASSERT_TRUE(activate(other.hwnd()));
    ASSERT_TRUE(activate(mirc.hwnd()));
    EXPECT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == child(status, standin::kInputId); }));
}

TEST(Windows, InspectsAnotherProcess)
{
    StandInClient mirc({.position = POINT{40, 60}});
    HWND top = mirc.hwnd();
    EXPECT_EQ(findTopLevel(standin::kWindowClass, mirc.pid()), top);
    EXPECT_EQ(processOf(top), mirc.pid());
    EXPECT_EQ(className(top), L"mirc32");
    EXPECT_EQ(windowText(top), L"mIRC stand-in");
    EXPECT_EQ(windowRect(top).left, 40);
    EXPECT_EQ(windowRect(top).top, 60);

    HWND input = child(top, standin::kInputId);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(className(input), L"Edit");
    EXPECT_TRUE(isVisible(input));
    EXPECT_TRUE(isEnabled(input));
    // The input line spans the bottom of the client area.
    RECT in = rectInParent(input), client = clientRect(top);
    EXPECT_EQ(in.left, 0);
    EXPECT_EQ(in.right, client.right);
    EXPECT_EQ(in.bottom, client.bottom);
    EXPECT_GT(in.top, client.bottom / 2);
    EXPECT_EQ(passwordChar(input), 0);
}

TEST(Input, ClickOnAnotherProcessWindowActivatesItAndFocusesTheControl)
{
    StandInClient mirc;
    StandInClient other({.position = POINT{500, 300}});
    ASSERT_TRUE(activate(other.hwnd()));

    clickCenter(mirc.input());

    EXPECT_TRUE(waitFor([&] { return foregroundWindow() == mirc.hwnd(); }));
    EXPECT_TRUE(waitFor([&] { return focusedWindow(mirc.hwnd()) == mirc.input(); }));
    typeText(L"clicked");
    pressKey(VK_RETURN);
    auto lines = mirc.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, L"clicked");
    EXPECT_TRUE(other.lines().empty());
}

// The program disables its window while it types into the client; a click
// on it then must leave the client in front. Once enabled, the same click
// activates it (so the click really lands there).
TEST(Input, ClickOnDisabledWindowLeavesForegroundAlone)
{
    StandInClient mirc({.position = POINT{20, 20}});
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"e2e_selftest_window";
    RegisterClassW(&wc);
    HWND own = CreateWindowExW(0, wc.lpszClassName, L"disabled", WS_OVERLAPPEDWINDOW, 600, 400, 240, 160, nullptr,
                               nullptr, wc.hInstance, nullptr);
    ASSERT_NE(own, nullptr);
    // Shown without activation: the activation of a freshly shown window
    // finishes asynchronously under Wine and could move the foreground later.
    ShowWindow(own, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(activate(mirc.hwnd()));
    // The click goes to this thread's queue; it has been handled once the
    // queue holds no more input.
    auto handled = [] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; };

    EnableWindow(own, FALSE);
    const POINT c = centerOf(own);  // clickCenter waits for a window that takes input
    clickAt(c.x, c.y);
    ASSERT_TRUE(waitFor(handled));
    EXPECT_EQ(foregroundWindow(), mirc.hwnd());

    EnableWindow(own, TRUE);
    clickCenter(own);
    EXPECT_TRUE(waitFor([&] { return foregroundWindow() == own; }));
    DestroyWindow(own);
}

// Reading controls of the kinds the program under test uses, in a window of
// this process (the messages are the same across processes).
TEST(Windows, ReadsComboItemsAndPasswordChar)
{
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    HWND combo = CreateWindowExW(0, L"COMBOBOX", nullptr, WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 150, 100, host,
                                 HMENU(INT_PTR(7)), nullptr, nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", nullptr, WS_CHILD | ES_PASSWORD, 0, 30, 150, 20, host,
                                HMENU(INT_PTR(8)), nullptr, nullptr);
    ASSERT_TRUE(combo && edit);
    for (const wchar_t* item : {L"REGISTER", L"Ταυτότητα", L""}) SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(item));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);

    EXPECT_EQ(child(host, 7), combo);
    // Without CBS_SORT the items keep the order they were added in.
    EXPECT_EQ(comboItems(combo), (std::vector<std::wstring>{L"REGISTER", L"Ταυτότητα", L""}));
    EXPECT_EQ(comboSelection(combo), 1);
    EXPECT_NE(passwordChar(edit), 0);
    DestroyWindow(host);
}

TEST(StandInLog, ParsesAndUnescapes)
{
    const struct {
        const char* log;
        std::vector<ReceivedLine> expected;
    } cases[] = {
        {"", {}},
        {"#ready 123\n", {}},
        {"a b\tnone\n", {{L"a b", "none"}}},
        {"\tshift,alt\n", {{L"", "shift,alt"}}},
        {"x\\ty\\r\\nz\\\\\tctrl\n", {{L"x\ty\r\nz\\", "ctrl"}}},
        {"\\\\t\tnone\n", {{L"\\t", "none"}}},
        {"\xCE\xBA\xCE\xB1\tnone\n#ready 5\nlast\tnone", {{L"\u03BA\u03B1", "none"}}},  // unfinished line left out
        // Lines entered in the query are not the input line's.
        {"a\tnone\n#focus-moved\n@query\tb\\tc\tshift\n@query\tnone\n", {{L"a", "none"}, {L"@query", "none"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        EXPECT_EQ(parseStandInLog(c.log), c.expected);
    }
    const std::string query = "a\tnone\n@query\tb\\tc\tshift\n@query\t\tnone\n@query\tnone\n";
    EXPECT_EQ(parseStandInLog(query, InputLine::Query),
              (std::vector<ReceivedLine>{{L"b\tc", "shift"}, {L"", "none"}}));
    for (const std::wstring s : {L"", L"plain", L"\\\t\r\n", L"\\t", L"a\\"})
        EXPECT_EQ(standin::unescape(standin::escape(s)), s);
}

TEST(Paths, UnixPathsBecomeDriveZ)
{
    EXPECT_EQ(toWindowsPath(L"/work/build/x.exe"), L"Z:\\work\\build\\x.exe");
    EXPECT_EQ(toWindowsPath(L"C:\\x.exe"), L"C:\\x.exe");
    EXPECT_EQ(quoteArg(L"plain"), L"plain");
    EXPECT_EQ(quoteArg(L""), L"\"\"");
    EXPECT_EQ(quoteArg(L"a b"), L"\"a b\"");
    EXPECT_EQ(quoteArg(L"C:\\dir with space\\"), L"\"C:\\dir with space\\\\\"");
    EXPECT_EQ(quoteArg(L"say \"hi\""), L"\"say \\\"hi\\\"\"");
}

}  // namespace

// The client driver against a fake platform: lookup, activation, and typing
// only into the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "driver/client.h"
#include "fake_layout.h"

namespace {

using qv::KeyEvent;
using qv::TypeResult;
using qv::WindowId;

constexpr WindowId kClient = 0x1234;
constexpr WindowId kThief = 0x9999;
constexpr WindowId kOurs = 0x4242;  // our own main window
const qvtest::UsLayout us;
const qvtest::GermanLayout german;

constexpr WindowId kInput = 0x1235;  // the client's input line
constexpr WindowId kQuery = 0x1236;  // a second input line of the client's (a query window)
// The client's MDI form: its client area, the channel window in it, and the
// channel's nick list.
constexpr WindowId kMdiClient = 0x1237;
constexpr WindowId kChannel = 0x1238;
constexpr WindowId kNickList = 0x1239;

// A client with an input line the driver can read, and the rest of the
// desktop. Every event is recorded with the window that was in front when it
// was sent. Events handed over wait in a queue until the client reads them
// (after `readLag` looks at its input line); a character then goes to the
// window that has the focus at that moment, as in Windows.
//
// The foreground follows Windows' rule (see SetForegroundWindow): only a
// process that holds the right changes it, which ours does while one of its
// windows is in front or while it received the last input (the user's
// click); once our keys have gone to the client, it no longer does. A
// request the client's own thread carries out (a restore it was asked for)
// changes the foreground only if that thread is already the foreground
// thread; otherwise Windows flashes the client's taskbar button. A
// SetForegroundWindow without the right, or while the foreground is locked
// (LockSetForegroundWindow), is refused: it returns false and changes
// nothing.
class FakePlatform : public qv::ClientPlatform {
public:
    const qv::KeyboardLayout* clientLayout = &us;
    std::map<std::u16string, WindowId> windows{{u"mirc32", kClient}};
    bool iconic = false;
    // The restore is posted to the client's thread (ShowWindowAsync), which
    // carries it out this long after it was asked (0: at once). A round trip
    // does not wait for it: the thread answers sent messages first.
    std::uint64_t restoreAfterMs = 0;
    std::optional<std::uint64_t> restoreDueAt;
    std::optional<std::uint64_t> restoredAt;  // when the restore was carried out
    int roundTripsWhileIconic = 0;
    int strokesWhileIconic = 0;  // strokes handed over while the client was still minimized
    bool activates = true;          // false: the client never becomes the foreground window
    WindowId foreground = kOurs;    // the user has just clicked our window
    bool hadLastInput = true;       // our process received the last input event
    bool clientMayTakeFront = false;  // AllowSetForegroundWindow for the client's process
    bool foregroundLocked = false;    // LockSetForegroundWindow(LSFW_LOCK) by some program
    std::optional<std::uint32_t> ourLevel = 0x2000;     // medium
    std::optional<std::uint32_t> clientLevel = 0x2000;
    std::vector<std::uint16_t> held;  // keys the user holds down
    WindowId focus = kInput;        // the client's focused window; 0: the client window itself
    std::map<WindowId, std::u16string> classes{{kInput, u"Edit"}, {kQuery, u"RichEdit20W"},
                                               {kMdiClient, u"MDICLIENT"}, {kChannel, u"mIRC_Channel"},
                                               {kNickList, u"ListBox"}};
    std::set<WindowId> containers{kMdiClient, kChannel};  // windows with child windows
    // Each window's parent: the MDI form, the channel window holding the input line.
    std::map<WindowId, WindowId> parents{{kInput, kChannel}, {kNickList, kChannel}, {kChannel, kMdiClient},
                                         {kQuery, kMdiClient}, {kMdiClient, kClient}};
    std::map<WindowId, std::u16string> text;  // what each window's text holds
    std::size_t limit = SIZE_MAX;   // the input line takes at most this many units
    int readLag = 0;                // looks at the input line before the client reads a stroke
    bool answers = true;            // the client answers messages
    int timeOuts = 0;               // the next looks at the input line the client is too busy to answer in time
    int pumpsAfterTimeOut = 0;      // our messages handled right after a look that timed out
    bool clientClosed = false;      // the client's windows are gone
    bool takesLines = true;         // Enter empties the input line
    bool capsLock = false;          // the client reads its keys with Caps Lock on
    std::function<char16_t(char16_t)> mangle;  // what the client makes of a character it takes in
    // An ANSI input line (an old client): a character outside its code page
    // arrives as '?', and its length is answered in bytes of a double-byte
    // code page (two for each character beyond ASCII), as WM_GETTEXTLENGTH
    // may answer for such a window (its Remarks: with ANSI and Unicode mixed,
    // the value may be larger than the text's length, but never smaller).
    bool ansi = false;
    std::function<bool(char16_t)> inCodePage = [](char16_t c) { return c < 0x80 || (c >= 0x0370 && c <= 0x03FF); };
    int ownModifierLooks = 0;  // looks at the keyboard a modifier of our own stroke still reads as down after it
    std::function<void(FakePlatform&, const qv::Stroke&)> beforeRead;  // runs as the client is about to read a stroke
    std::size_t refuseAfter = SIZE_MAX;  // events Windows takes before refusing, once
    std::vector<std::pair<KeyEvent, WindowId>> sent;
    std::vector<std::pair<WindowId, std::u16string>> entered;  // lines entered, and where
    std::vector<std::string> calls;
    std::size_t mostInFlight = 0;   // the most strokes ever handed over and not yet read
    std::optional<std::uint64_t> firstSentAt;  // the time the first event was handed over
    int messagePumps = 0;
    std::uint64_t now = 0;
    std::function<void(FakePlatform&)> onPump;  // runs inside processMessages
    // Runs as the client's thread answers a round trip. A thread answers
    // what is sent to it before what is posted to it: the model claims no
    // order between the round trip and a restore the client was asked for.
    std::function<void(FakePlatform&)> onRoundTrip;
    std::function<void(FakePlatform&)> onFocusLook;  // runs as we ask where the client's focus is
    int roundTrips = 0;
    // A character the client reads into its input line shows there only this
    // long after (a client busy with something else first): it can arrive
    // after whatever the input line was told meanwhile.
    std::uint64_t showLateMs = 0;
    std::size_t notShownYet() const { return late.size(); }
    std::function<void(FakePlatform&)> onFront;  // runs as we ask where the foreground and the focus are

    WindowId findWindow(std::u16string_view name) override {
        auto it = windows.find(std::u16string(name));
        return it == windows.end() ? 0 : it->second;
    }
    bool isIconic(WindowId) override {
        carryOutRestore();
        return iconic;
    }
    void restore(WindowId) override {
        calls.push_back("restore");
        // The client's thread restores it, and activates it only inside itself.
        if (restoreAfterMs == 0) {
            iconic = false;
            restoredAt = now;
        } else {
            restoreDueAt = now + restoreAfterMs;
        }
    }
    void allowForeground(WindowId w) override {
        calls.push_back("allow");
        if (w == kClient) clientMayTakeFront = true;
    }
    bool setForeground(WindowId w) override {
        calls.push_back("setForeground");
        if (!holdsTheRight()) return false;
        if (activates) foreground = w;
        return true;
    }
    bool holdsTheRight() const { return !foregroundLocked && (foreground == kOurs || hadLastInput); }
    WindowId foregroundWindow() override {
        carryOutRestore();
        return foreground;
    }
    WindowId focusedChild(WindowId w) override {
        carryOutRestore();
        if (onFocusLook) onFocusLook(*this);
        return w == kClient ? focus : 0;
    }
    Front front() override {
        carryOutRestore();
        if (onFront) onFront(*this);
        return {foreground, foreground == kClient ? focus : 0};
    }
    std::u16string className(WindowId w) override { return classes[w]; }
    bool hasChildWindows(WindowId w) override { return containers.count(w) != 0; }
    bool isDescendant(WindowId ancestor, WindowId w) override {
        for (auto it = parents.find(w); it != parents.end(); it = parents.find(it->second))
            if (it->second == ancestor) return true;
        return false;
    }
    bool exists(WindowId w) override { return w != kInput || !clientClosed; }
    std::optional<std::uint32_t> integrityLevel(WindowId w) override { return w == 0 ? ourLevel : clientLevel; }
    bool keyDown(std::uint16_t vk) override {
        if (lingering.count(vk) && lingering[vk] > 0) {
            --lingering[vk];
            return true;
        }
        return std::find(held.begin(), held.end(), vk) != held.end();
    }
    bool isUnicode(WindowId w) override { return !(ansi && w == kInput); }
    bool fitsAnsiCodePage(std::u16string_view t) override { return std::all_of(t.begin(), t.end(), inCodePage); }
    const qv::KeyboardLayout& layoutOf(WindowId w) override {
        calls.push_back(w == kClient ? "layout of the client" : "layout of another window");
        return *clientLayout;
    }
    std::optional<std::size_t> textLength(WindowId w) override {
        if (!answerOrTimeOut()) return std::nullopt;
        readOne();
        showLate(now);
        if (ansi && w == kInput)
            return text[w].size() + std::count_if(text[w].begin(), text[w].end(), [](char16_t c) { return c >= 0x80; });
        return text[w].size();
    }
    bool readText(WindowId w, qv::SecretText& out) override {
        if (!answerOrTimeOut()) return false;
        readOne();  // as WM_GETTEXTLENGTH first, a round trip the client may read a key in
        showLate(now);
        out = qv::SecretText(text[w]);
        return true;
    }
    bool roundTrip(WindowId) override {
        ++roundTrips;
        if (iconic) ++roundTripsWhileIconic;
        if (onRoundTrip) onRoundTrip(*this);
        return answers;
    }
    bool clearText(WindowId w) override {
        if (!answerOrTimeOut()) return false;
        calls.push_back("clear");
        text[w].clear();
        return true;
    }
    std::size_t send(const qv::Stroke& events) override {
        std::size_t n = 0;
        qv::Stroke taken;
        for (const KeyEvent& e : events) {
            if (sent.size() >= refuseAfter) {
                refuseAfter = SIZE_MAX;
                break;
            }
            if (!firstSentAt) firstSentAt = now;
            sent.emplace_back(e, foreground);
            taken.push_back(e);
            ++n;
        }
        for (const KeyEvent& e : taken) {
            if (e.kind == KeyEvent::Kind::Key && std::find(std::begin(qv::kModifierKeys), std::end(qv::kModifierKeys), e.vk) !=
                                                     std::end(qv::kModifierKeys))
                lingering[e.vk] = ownModifierLooks;
        }
        if (n > 0 && iconic) ++strokesWhileIconic;
        queue.push_back({std::move(taken), foreground});
        mostInFlight = std::max(mostInFlight, queue.size());
        if (n > 0) hadLastInput = false;  // the client's process receives these
        return n;
    }
    void processMessages() override {
        carryOutRestore();
        ++messagePumps;
        if (timedOut) ++pumpsAfterTimeOut;
        timedOut = false;
        if (onPump) onPump(*this);
    }
    void waitForMessages(unsigned ms) override { now += ms; }
    void answerSentMessages(unsigned ms) override { now += ms; }
    std::uint64_t tickMilliseconds() override { return now; }
    void beep() override { calls.push_back("beep"); }

    // Keys down at the end of the recorded events.
    std::vector<std::uint16_t> keysLeftDown() const {
        std::vector<std::uint16_t> downKeys;
        for (const auto& [e, w] : sent) {
            if (e.kind != KeyEvent::Kind::Key) continue;
            std::erase(downKeys, e.vk);
            if (!e.up) downKeys.push_back(e.vk);
        }
        return downKeys;
    }
    // The characters of the events sent while w was in front (virtual keys
    // as their codes).
    std::u16string charactersTo(WindowId w) const {
        std::u16string chars;
        for (const auto& [e, target] : sent) {
            if (target != w || e.up) continue;
            if (e.kind == KeyEvent::Kind::Key && e.vk >= 0x10 && e.vk <= 0x12) continue;  // modifiers
            chars.push_back(e.kind == KeyEvent::Kind::Unicode ? e.scan : static_cast<char16_t>(e.vk));
        }
        return chars;
    }
    // Reads everything still queued, as the client would once we stop looking.
    void readAll() {
        while (!queue.empty()) deliver();
        showLate(UINT64_MAX);
    }

private:
    void carryOutRestore() {
        if (!restoreDueAt || now < *restoreDueAt) return;
        restoreDueAt.reset();
        iconic = false;
        restoredAt = now;
    }

    struct Pending {
        qv::Stroke events;
        WindowId front;  // in front when it was handed over
    };

    // The late characters due by `until` show in the input line.
    void showLate(std::uint64_t until) {
        while (!late.empty() && late.front().first <= until) {
            if (text[kInput].size() < limit) text[kInput].push_back(late.front().second);
            late.erase(late.begin());
        }
    }
    bool answerOrTimeOut() {
        if (clientClosed) return false;  // a message to a window that is gone fails at once
        if (timeOuts > 0) {
            --timeOuts;
            now += qv::kMessageTimeoutMs;
            timedOut = true;
            return false;
        }
        if (answers) return true;
        now += qv::kMessageTimeoutMs;
        return false;
    }
    void readOne() {
        if (queue.empty()) return;
        if (lag < readLag) {
            ++lag;
            return;
        }
        lag = 0;
        deliver();
    }
    // The keys of one stroke reach the focused window of whatever is in
    // front now; the client's input line applies its limit, Enter enters.
    void deliver() {
        const Pending p = std::move(queue.front());
        queue.erase(queue.begin());
        if (beforeRead) beforeRead(*this, p.events);
        const WindowId target = foreground == kClient ? focus : foreground;
        if (target == 0) return;  // lost, as keys to a window without focus are
        // A Shift the user holds shifts our keys too.
        bool shift = std::find(held.begin(), held.end(), qv::kVkShift) != held.end();
        for (const KeyEvent& e : p.events) {
            if (e.up) {
                if (e.kind == KeyEvent::Kind::Key && e.vk == 0x10) shift = false;
                continue;
            }
            char16_t ch = 0;
            if (e.kind == KeyEvent::Kind::Unicode) {
                ch = e.scan;
            } else if (e.vk == 0x10) {
                shift = true;
            } else if (e.vk == 0x0D) {
                entered.emplace_back(target, text[target]);
                if (takesLines) text[target].clear();
            } else {
                ch = clientLayout->keyOutput(e.vk, shift, capsLock).ch;
            }
            if (ch != 0 && mangle) ch = mangle(ch);
            if (ch != 0 && ansi && target == kInput && !inCodePage(ch)) ch = u'?';
            if (ch == 0) continue;
            if (target == kInput && showLateMs) {
                late.emplace_back(now + showLateMs, ch);
                continue;
            }
            if (target == kInput && text[kInput].size() >= limit) continue;
            text[target].push_back(ch);
        }
    }

    std::vector<Pending> queue;
    std::vector<std::pair<std::uint64_t, char16_t>> late;  // read, shown at that time
    std::map<std::uint16_t, int> lingering;  // our own modifiers, and the looks they still read as down
    int lag = 0;
    bool timedOut = false;
};

// A client in front with its input line focused, as waitUntilForeground leaves it.
struct Ready : FakePlatform {
    Ready() { foreground = kClient; }
};

TEST(Locate, FindsTheOldClassFirstThenTheCurrentOneOrGivesZero) {
    struct Case {
        const char* name;
        std::map<std::u16string, WindowId> windows;
        WindowId found;
    };
    const Case cases[] = {
        {"old client", {{u"mirc32", kClient}}, kClient},
        {"current client", {{u"mIRC", kClient}}, kClient},
        {"both: the old class first", {{u"mIRC", kThief}, {u"mirc32", kClient}}, kClient},
        {"neither", {{u"Notepad", kThief}}, 0},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.windows = c.windows;
        qv::ClientDriver d(p);
        EXPECT_EQ(d.findClient(), c.found) << c.name;
    }
}

// Under Wine any process may take the front, so only this model of Windows'
// rule shows whether the client comes forward at all.
TEST(Activate, OurOwnCallBringsTheClientForwardWhileWeHoldTheRight) {
    struct Case {
        const char* name;
        bool iconic;
        bool hadLastInput;
        WindowId inFront;  // before the click's command
        bool comesForward;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"behind our window", false, true, kOurs, true, {"allow", "setForeground"}},
        {"minimized: restored first", true, true, kOurs, true, {"allow", "restore", "setForeground"}},
        {"another program took the front and the last input meanwhile", false, false, kThief, false,
         {"allow", "setForeground"}},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.iconic = c.iconic;
        p.hadLastInput = c.hadLastInput;
        p.foreground = c.inFront;
        qv::ClientDriver d(p);
        d.activate(kClient);
        EXPECT_EQ(p.calls, c.calls) << c.name;
        EXPECT_EQ(d.waitUntilForeground(kClient), c.comesForward) << c.name;
        EXPECT_TRUE(p.clientMayTakeFront) << c.name;
        EXPECT_FALSE(p.iconic) << c.name;
    }
}

TEST(Activate, WaitsOneSecondAtMostForTheForeground) {
    FakePlatform p;
    p.activates = false;
    qv::ClientDriver d(p);
    d.activate(kClient);
    EXPECT_FALSE(d.waitUntilForeground(kClient));
    EXPECT_GE(p.now, 1000u);
    EXPECT_LE(p.now, 1010u);

    // The client comes to the front while we wait, and sets its focus later.
    FakePlatform q;
    q.activates = false;
    q.focus = 0;
    q.onPump = [](FakePlatform& self) {
        if (self.now >= 300) self.foreground = kClient;
        if (self.now >= 500) self.focus = kInput;
    };
    qv::ClientDriver e(q);
    EXPECT_TRUE(e.waitUntilForeground(kClient));
    EXPECT_GE(q.now, 500u);
    EXPECT_LT(q.now, 1000u);
}

// Keys sent into a process of a higher integrity level are dropped (UIPI;
// SendInput's Remarks: "neither GetLastError nor the return value will
// indicate the failure"). Wine runs every process at one level, so only this
// model shows the decision.
TEST(Integrity, OnlyAClientKnownToRunHigherIsRefused) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> ours, client;
        bool higher;
    };
    const Case cases[] = {
        {"client as administrator", 0x2000, 0x3000, true},
        {"both as administrator", 0x3000, 0x3000, false},
        {"both medium", 0x2000, 0x2000, false},
        {"we run higher", 0x3000, 0x2000, false},
        {"client's level unreadable", 0x2000, std::nullopt, false},
        {"our level unreadable", std::nullopt, 0x3000, false},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.ourLevel = c.ours;
        p.clientLevel = c.client;
        qv::ClientDriver d(p);
        EXPECT_EQ(d.runsHigher(kClient), c.higher) << c.name;
    }
}

// A button pressed with Enter is clicked on the key-down (the dialog
// keyboard interface), and a key held past the repeat delay is repeated into
// whatever has the focus; SendInput does not reset the keys already down
// (its Remarks). Wine does not repeat a key held by SendInput, so the wait
// is shown here, and end to end only whether anything was typed meanwhile.
// Enter, Space, Shift, Ctrl, Alt and both Windows keys (Windows' virtual keys).
constexpr std::uint16_t kHeldKeys[] = {0x0D, 0x20, 0x10, 0x11, 0x12, 0x5B, 0x5C};

TEST(KeysUp, EachHeldKeyIsWaitedForUntilLetGo) {
    for (const std::uint16_t vk : kHeldKeys) {
        FakePlatform p;
        p.held = {vk};
        p.onPump = [](FakePlatform& self) {
            if (self.now >= 1500) self.held.clear();
        };
        qv::ClientDriver d(p);
        EXPECT_TRUE(d.waitForKeysUp()) << "key " << vk;
        EXPECT_GE(p.now, 1500u) << "key " << vk;
        EXPECT_LT(p.now, 1600u) << "key " << vk;
    }
    FakePlatform none;
    none.held = {0x41, 0x14};  // A, Caps Lock: no matter
    qv::ClientDriver d(none);
    EXPECT_TRUE(d.waitForKeysUp());
    EXPECT_EQ(none.now, 0u);
}

TEST(KeysUp, AKeyHeldPastTwoSecondsGivesUp) {
    FakePlatform p;
    p.held = {0x0D};
    qv::ClientDriver d(p);
    EXPECT_FALSE(d.waitForKeysUp());
    EXPECT_GE(p.now, 2000u);
    EXPECT_LE(p.now, 2010u);
    EXPECT_GT(p.messagePumps, 100);  // our windows kept answering
}

// ---------------------------------------------------------------- a line, in step with the input line

const std::u16string kLine = u"/nickserv id Secret1";

TEST(Line, IsTypedStrokeByStrokeAndEnteredOnceExactly) {
    Ready p;
    p.readLag = 40;  // a slow client: every stroke waits for it
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::Done);
    EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, kLine}}));
    EXPECT_EQ(p.mostInFlight, 1u);  // never a stroke handed over before the last one showed
    EXPECT_TRUE(p.keysLeftDown().empty());
    EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "clear"), 0);
}

TEST(Line, ArrivesExactlyWithTheClientsLayoutAndCapsLockEitherWay) {
    // The client reads its keys with a German layout ('/' on Shift+7; the US
    // '/' key types '#'), Caps Lock off or on; a plan made for a US layout,
    // or one that took Caps Lock for off, would arrive changed.
    //
    // Only here is it shown that the layout asked is the client's thread's
    // (layoutOf the client window, GetKeyboardLayout of its thread) and not
    // ours: under Wine every thread has the one layout of the X keymap, so no
    // end-to-end test can tell the two apart.
    const std::u16string line = u"/msg yz MiXeD5Pass/2";
    for (const bool capsLock : {false, true}) {
        Ready p;
        p.clientLayout = &german;
        p.capsLock = capsLock;
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, line), TypeResult::Done) << "Caps Lock " << capsLock;
        EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, line}}));
        EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "layout of another window"), 0);
    }
}

TEST(Line, ADraftIsLeftAloneAndNothingIsTyped) {
    Ready p;
    p.text[kInput] = u"hello everyone";
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::Draft);
    EXPECT_TRUE(p.sent.empty());
    EXPECT_EQ(p.text[kInput], u"hello everyone");
}

// Each way a line can fail to arrive whole: nothing entered anywhere, the
// input line emptied by a message, at most the one stroke in flight
// elsewhere, no key left down.
TEST(Line, NotArrivingWholeEntersNothingAndLeavesTheInputLineEmpty) {
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> setUp;
        TypeResult result;
    };
    const Case cases[] = {
        {"a length limit cuts it", [](FakePlatform& p) { p.limit = 9; }, TypeResult::NotWhole},
        {"the client changes a character",
         [](FakePlatform& p) { p.mangle = [](char16_t c) { return c == u'S' ? u's' : c; }; }, TypeResult::NotWhole},
        {"something else types into the input line",
         [](FakePlatform& p) {
             p.onPump = [](FakePlatform& self) {
                 if (self.text[kInput] == u"/nick") self.text[kInput] += u"x";
             };
         },
         TypeResult::NotWhole},
        {"the client moves its focus to a query window with a stroke in flight",
         [](FakePlatform& p) {
             p.readLag = 3;
             p.onPump = [](FakePlatform& self) {
                 if (self.text[kInput].size() == 5) self.focus = kQuery;
             };
         },
         TypeResult::FocusLost},
        {"another window takes the front with a stroke in flight",
         [](FakePlatform& p) {
             p.readLag = 3;
             p.onPump = [](FakePlatform& self) {
                 if (self.text[kInput].size() == 15) self.foreground = kThief;
             };
         },
         TypeResult::FocusLost},
        {"Windows refuses a stroke half-way", [](FakePlatform& p) { p.refuseAfter = 9; }, TypeResult::Refused},
        // The character arrives 150 ms after the front was taken, after
        // any clear that did not wait for the input line to settle.
        {"another window takes the front while a character read is not shown yet",
         [](FakePlatform& p) {
             p.showLateMs = 150;
             p.onPump = [](FakePlatform& self) {
                 if (self.text[kInput].size() == 15 && self.notShownYet() > 0) self.foreground = kThief;
             };
         },
         TypeResult::FocusLost},
    };
    for (const Case& c : cases) {
        Ready p;
        c.setUp(p);
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, kLine), c.result) << c.name;
        p.readAll();  // what was still on its way arrives after all
        EXPECT_TRUE(p.entered.empty()) << c.name;
        EXPECT_EQ(p.text[kInput], u"") << c.name;
        EXPECT_LE(p.text[kQuery].size() + p.text[kThief].size(), 1u) << c.name;
        EXPECT_EQ(p.charactersTo(kThief), u"") << c.name;  // nothing handed over while it was in front
        EXPECT_TRUE(p.keysLeftDown().empty()) << c.name;
    }
}

// Our taskbar button clicked mid-line: Windows activates our taskbar window
// (or the main form in its place), which makes ours the foreground process,
// and the activation hands the front straight back to the client. Windows
// may refuse that (the foreground locked): then nothing is waited for, and
// the next keystroke check finds the front away, so the line stops as for
// any front taken, with nothing entered and the input line emptied.
TEST(TaskbarButton, MidLineTheFrontGoesBackOrTheLineStopsAsFrontTaken) {
    struct Case {
        const char* name;
        bool locked;
        bool handedBack;
        TypeResult result;
    };
    const Case cases[] = {
        {"handed back", false, true, TypeResult::Done},
        {"refused: the foreground is locked", true, false, TypeResult::FocusLost},
    };
    for (const Case& c : cases) {
        Ready p;
        qv::ClientDriver d(p);
        std::optional<bool> handedBack;
        std::uint64_t waited = 0;
        p.onPump = [&](FakePlatform& self) {
            if (handedBack || self.text[kInput].size() != 10) return;
            // The user's click: the taskbar gives our window the front.
            self.foreground = kOurs;
            self.hadLastInput = false;
            self.foregroundLocked = c.locked;
            const std::uint64_t before = self.now;
            handedBack = d.handFrontBack(kClient);
            waited = self.now - before;
        };
        EXPECT_EQ(d.typeLine(kClient, kLine), c.result) << c.name;
        p.readAll();
        ASSERT_TRUE(handedBack.has_value()) << c.name;
        EXPECT_EQ(*handedBack, c.handedBack) << c.name;
        EXPECT_EQ(waited, 0u) << c.name << ": the client's thread has it at once, or it was refused";
        if (c.handedBack) {
            EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, std::u16string(kLine)}}))
                << c.name;
        } else {
            EXPECT_TRUE(p.entered.empty()) << c.name;
            EXPECT_EQ(p.text[kInput], u"") << c.name;
            EXPECT_EQ(p.foreground, kOurs) << c.name;
        }
        EXPECT_EQ(p.charactersTo(kOurs), u"") << c.name;
        EXPECT_TRUE(p.keysLeftDown().empty()) << c.name;
    }

    // The client's thread takes a while to make its window active again:
    // waited for, answering what is sent to us, a quarter of a second at most.
    Ready p;
    p.activates = false;  // the foreground queue moves; the activation shows later
    p.foreground = kOurs;
    qv::ClientDriver d(p);
    std::uint64_t comesBackAt = 100;
    p.onFront = [&](FakePlatform& self) {
        if (self.now >= comesBackAt) self.foreground = kClient;
    };
    EXPECT_TRUE(d.handFrontBack(kClient));
    EXPECT_GE(p.now, 100u);
    EXPECT_LT(p.now, 110u);
    comesBackAt = UINT64_MAX;
    p.foreground = kOurs;
    p.now = 0;
    EXPECT_FALSE(d.handFrontBack(kClient));
    EXPECT_GE(p.now, qv::kHandBackTimeoutMs);
    EXPECT_LE(p.now, qv::kHandBackTimeoutMs + 5);
}

// Enter's key-down went in and only its key-up was refused: the line was
// entered, and the key is let go.
TEST(Line, AnEnterWhoseKeyUpIsRefusedHasEnteredTheLine) {
    Ready whole;
    qv::ClientDriver(whole).typeLine(kClient, kLine);
    Ready p;
    p.refuseAfter = whole.sent.size() - 1;
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::Done);
    EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, kLine}}));
    EXPECT_TRUE(p.keysLeftDown().empty());
}

TEST(Line, AStrokeThatNeverShowsGivesUpAfterTwoSeconds) {
    Ready p;
    p.mangle = [](char16_t c) { return c == u'i' ? char16_t(0) : c; };  // the client drops one character
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::NotWhole);
    const std::uint64_t gaveUp = p.now;
    EXPECT_GE(gaveUp, 2000u);
    EXPECT_LE(gaveUp, 2000u + 2 * qv::kSettleMs + 50);  // and the clean-up settles twice at most
    EXPECT_EQ(p.text[kInput], u"");
}

bool hasEnter(const qv::Stroke& stroke) {
    return std::any_of(stroke.begin(), stroke.end(), [](const KeyEvent& e) { return e.vk == 0x0D; });
}

bool enterSent(const FakePlatform& p) {
    return std::any_of(p.sent.begin(), p.sent.end(), [](const auto& s) { return s.first.vk == 0x0D; });
}

// Lines entered with something in them, anywhere.
std::size_t linesWithText(const FakePlatform& p) {
    return static_cast<std::size_t>(
        std::count_if(p.entered.begin(), p.entered.end(), [](const auto& e) { return !e.second.empty(); }));
}

// Windows gives Enter to whichever window has the focus when the client
// reads it (a key message goes to the window with the keyboard focus as the
// thread takes it from its queue: "Keyboard Input Overview", keyboard focus
// and activation), so the fake delivers a stroke to the focus of the moment
// it is read: the line is taken only when it leaves the input line.
TEST(Enter, ThatLandsElsewhereLeavesNothingSentAndTheInputLineEmpty) {
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> setUp;
    };
    const Case cases[] = {
        {"the client moves its focus to a query window as Enter waits to be read",
         [](FakePlatform& p) {
             p.beforeRead = [](FakePlatform& self, const qv::Stroke& stroke) {
                 if (hasEnter(stroke)) self.focus = kQuery;
             };
         }},
        {"another window takes the front as Enter waits to be read",
         [](FakePlatform& p) {
             p.beforeRead = [](FakePlatform& self, const qv::Stroke& stroke) {
                 if (hasEnter(stroke)) self.foreground = kThief;
             };
         }},
        {"the client answers at the bound still holding the line", [](FakePlatform& p) { p.takesLines = false; }},
    };
    for (const Case& c : cases) {
        Ready p;
        c.setUp(p);
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::EnterNotTaken) << c.name;
        // A move is seen at once, not at the bound.
        if (p.takesLines) {
            EXPECT_LT(p.now, 2 * qv::kSettleMs + 50) << c.name;
        }
        p.readAll();
        EXPECT_TRUE(enterSent(p)) << c.name;
        EXPECT_EQ(p.text[kInput], u"") << c.name << ": the line (a password) stays in the input line";
        EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "clear"), 1) << c.name;
        EXPECT_TRUE(p.keysLeftDown().empty()) << c.name;
        if (p.takesLines) {
            EXPECT_EQ(linesWithText(p), 0u) << c.name;
        }
    }
}

// A line that leaves the input line was taken, however late (up to the
// bound), and whatever the client does with its focus afterwards; only a
// client that does not answer at all after Enter ends unconfirmed.
TEST(Enter, TheLineTakenLateOrFollowedByAFocusMoveIsDoneAndASilentClientUnconfirmed) {
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> setUp;
        TypeResult result;
        std::uint64_t endsAtLeast, endsBefore;
    };
    const Case cases[] = {
        {"taken after three seconds",
         [](FakePlatform& p) {
             p.takesLines = false;
             p.onPump = [](FakePlatform& self) {
                 if (self.now >= 3000 && !self.entered.empty()) self.text[kInput].clear();
             };
         },
         TypeResult::Done, 3000, 3100},
        // Read between our look at the input line and our look at the focus:
        // the move is seen first, and the input line read again.
        {"taken, then the focus moves to a window the command opened",
         [](FakePlatform& p) {
             p.readLag = 1;
             p.onFront = [](FakePlatform& self) {
                 if (enterSent(self) && self.entered.empty()) {
                     self.readAll();
                     self.focus = kQuery;
                 }
             };
         },
         TypeResult::Done, 0, 100},
        {"busy with the command: no answer after Enter",
         [](FakePlatform& p) {
             p.takesLines = false;
             p.beforeRead = [](FakePlatform& self, const qv::Stroke& stroke) {
                 if (hasEnter(stroke)) self.answers = false;
             };
         },
         TypeResult::Unconfirmed, 5000, 5000 + qv::kMessageTimeoutMs + 10},
    };
    for (const Case& c : cases) {
        Ready p;
        c.setUp(p);
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, kLine), c.result) << c.name;
        EXPECT_EQ(p.entered.front(), std::make_pair(kInput, kLine)) << c.name;
        EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "clear"), 0) << c.name;
        EXPECT_GE(p.now, c.endsAtLeast) << c.name;
        EXPECT_LT(p.now, c.endsBefore) << c.name;
    }
}

// A modifier the user presses mid-line changes what the client makes of
// our keys: SendInput "does not reset the keyboard's current state", and
// its Remarks ask the caller to check it with GetAsyncKeyState (the fake's
// held keys, which also shift what it delivers). Typing stops before the
// next stroke, and nothing is entered.
TEST(ModifierMidLine, StopsTheTypingBeforeTheNextStrokeOrEnter) {
    for (const std::uint16_t vk : qv::kModifierKeys) {
        for (const std::size_t at : {std::size_t{9}, kLine.size()}) {
            Ready p;
            std::size_t sentWhenPressed = SIZE_MAX;
            // Pressed as we look where the focus is, before a stroke or Enter.
            p.onFront = [&, vk, at](FakePlatform& self) {
                if (sentWhenPressed == SIZE_MAX && self.text[kInput].size() == at) {
                    self.held = {vk};
                    sentWhenPressed = self.sent.size();
                }
            };
            qv::ClientDriver d(p);
            EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::KeysPressed) << "key " << vk << " at " << at;
            EXPECT_EQ(p.sent.size(), sentWhenPressed) << "key " << vk << " at " << at << ": typing went on";
            p.readAll();
            EXPECT_TRUE(p.entered.empty()) << "key " << vk << " at " << at;
            EXPECT_EQ(p.text[kInput], u"") << "key " << vk << " at " << at;
        }
    }
}

// Our own stroke's Shift may read as down a moment after its character
// shows: that is no key of the user's.
TEST(ModifierMidLine, OurOwnShiftReadingDownAMomentLongerIsWaitedFor) {
    Ready p;
    p.ownModifierLooks = 30;
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, u"/nickserv id ABC"), TypeResult::Done);
    EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, u"/nickserv id ABC"}}));
}

// An old client's ANSI input line: a character its code page lacks would
// arrive as '?', so nothing is typed; its length may be answered in bytes,
// so its text is counted instead.
TEST(AnsiInputLine, TakesWhatItsCodePageHasAndNothingOfALineItCannotTake) {
    const std::u16string greek = u"/memoserv send Γιώργος Καλημέρα, τι κάνεις;";
    Ready p;
    p.ansi = true;
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, greek), TypeResult::Done);
    EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, greek}}));

    for (const char16_t* line : {u"/memoserv send Nick hi \U0001F600", u"/nickserv id Pa\u00DFword"}) {
        Ready q;
        q.ansi = true;
        qv::ClientDriver e(q);
        EXPECT_EQ(e.typeLine(kClient, line), TypeResult::NotInCodePage);
        EXPECT_TRUE(q.sent.empty());
        EXPECT_EQ(q.text[kInput], u"");
    }
    // The same lines go whole into a Unicode input line.
    Ready u;
    qv::ClientDriver f(u);
    EXPECT_EQ(f.typeLine(kClient, u"/memoserv send Nick hi \U0001F600"), TypeResult::Done);
}

// A line break or a Tab goes as a space: the input line must hold the line
// so typed before Enter, into a Unicode and an ANSI input line alike.
TEST(Line, LineBreaksAndTabsAreTypedAndProvenAsSpaces) {
    for (const bool ansi : {false, true}) {
        Ready p;
        p.ansi = ansi;
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, u"/memoserv send Nick one\r\ntwo\tthree\nfour"), TypeResult::Done) << ansi;
        EXPECT_EQ(p.entered,
                  (std::vector<std::pair<WindowId, std::u16string>>{{kInput, u"/memoserv send Nick one two three four"}}))
            << ansi;
    }
}

TEST(Line, AClientThatDoesNotAnswerGetsNothing) {
    Ready p;
    p.answers = false;
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::NoAnswer);
    EXPECT_TRUE(p.sent.empty());
    EXPECT_LE(p.now, qv::kMessageTimeoutMs);
}

// A client too busy to answer a look or two in time (a slow machine) is
// looked at again within the stroke's bound, our windows kept answering.
TEST(Line, AClientSlowToAnswerALookIsWaitedFor) {
    Ready p;
    bool busy = false;
    p.onPump = [&busy](FakePlatform& self) {
        if (!busy && self.text[kInput].size() == 9) {
            busy = true;
            self.timeOuts = 3;
        }
    };
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::Done);
    EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, kLine}}));
    EXPECT_EQ(p.now, 3 * qv::kMessageTimeoutMs);
    EXPECT_EQ(p.pumpsAfterTimeOut, 3);
}

TEST(Line, WhatWasTypedIsRemovedOnceAClientThatStoppedAnsweringAnswersAgain) {
    // The client stops answering mid-line for three seconds.
    Ready p;
    std::optional<std::uint64_t> hungAt;
    p.onPump = [&hungAt](FakePlatform& self) {
        if (!hungAt && self.text[kInput].size() == 7) {
            hungAt = self.now;
            self.answers = false;
        }
        if (hungAt && self.now >= *hungAt + 3000) self.answers = true;
    };
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::NotWhole);
    p.readAll();
    EXPECT_EQ(p.text[kInput], u"");
    EXPECT_TRUE(p.entered.empty());
    EXPECT_LE(p.now, 10000u + qv::kStrokeTimeoutMs);  // the clean-up waits ten seconds at most
}

TEST(Line, AClientClosedMidLineIsNotWaitedFor) {
    Ready p;
    p.onPump = [](FakePlatform& self) {
        if (self.text[kInput].size() == 7) {
            self.clientClosed = true;
            self.foreground = 0;
        }
    };
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::FocusLost);
    EXPECT_LT(p.now, 100u);
}

// Focus in the client's nick list, or in an input line we cannot read:
// nothing could prove the line there, so nothing goes.
TEST(Line, NothingIsTypedWhenTheFocusIsNotInAnInputLineWeCanRead) {
    for (const char16_t* cls : {u"ListBox", u"mIRC_Editbox", u"SysTreeView32"}) {
        Ready p;
        p.classes[kInput] = cls;
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::NotInputLine);
        EXPECT_TRUE(p.sent.empty());
    }
}

// How long the first look waits, from both sides: a focus that has come to
// rest outside the input line (a control without children of its own) is
// refused the moment it is seen there, with no wait; one on its way down (on
// the frame, or on a window with children) is waited for, kSettleMs at
// most, and taken when it reaches the input line within that.
TEST(Line, AFocusAtRestOutsideTheInputLineIsRefusedAtOnceAndOneOnItsWayWaitedForUpToTheBound) {
    constexpr WindowId kOtherEdit = 0x123A;  // an edit of the client's we cannot read
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, WindowId>> focusAt;  // from this time on, the focus is there
        TypeResult typed;
        std::uint64_t decidedAt;  // ms on the fake clock when it was refused, or the first stroke went
    };
    const Case cases[] = {
        {"in the nick list", {{0, kNickList}}, TypeResult::NotInputLine, 0},
        {"in an edit we cannot read", {{0, kOtherEdit}}, TypeResult::NotInputLine, 0},
        {"on its way down, to the nick list", {{0, kMdiClient}, {3, kNickList}}, TypeResult::NotInputLine, 3},
        {"in the input line", {{0, kInput}}, TypeResult::Done, 0},
        {"on the frame itself, then the input line", {{0, 0}, {5, kInput}}, TypeResult::Done, 5},
        {"through the client area and the channel window", {{0, kMdiClient}, {3, kChannel}, {6, kInput}},
         TypeResult::Done, 6},
        {"reaching the input line just within the bound", {{0, kChannel}, {qv::kSettleMs - 1, kInput}},
         TypeResult::Done, qv::kSettleMs - 1},
        {"staying on the channel window", {{0, kChannel}}, TypeResult::NotInputLine, qv::kSettleMs},
        {"staying on the frame", {{0, 0}}, TypeResult::NotInputLine, qv::kSettleMs},
    };
    for (const Case& c : cases) {
        Ready p;
        p.classes[kOtherEdit] = u"mIRC_Editbox";
        p.parents[kOtherEdit] = kChannel;
        auto follow = [&c](FakePlatform& self) {
            for (const auto& [at, w] : c.focusAt)
                if (self.now >= at) self.focus = w;
        };
        follow(p);
        p.onFocusLook = follow;
        p.onFront = follow;
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, kLine), c.typed) << c.name;
        if (c.typed == TypeResult::Done) {
            EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, kLine}})) << c.name;
            EXPECT_EQ(p.firstSentAt, c.decidedAt) << c.name << ": the first stroke went at another time";
        } else {
            EXPECT_TRUE(p.sent.empty()) << c.name;
            EXPECT_EQ(p.now, c.decidedAt) << c.name << ": refused at another time";
        }
    }
}

TEST(Line, InputLineClassesCompareWithoutCase) {
    for (const char16_t* c : {u"Edit", u"EDIT", u"richedit20w", u"RichEdit20A", u"RICHEDIT50W"})
        EXPECT_TRUE(qv::isInputLineClass(c));
    for (const char16_t* c : {u"", u"Edi", u"EditX", u"RichEdit", u"mIRC"}) EXPECT_FALSE(qv::isInputLineClass(c));
}

// The current client is an MDI frame: activated, the focus goes from the
// frame to its MDI client area, on to the active conversation window, and
// that window gives it to its own input line (WM_SETFOCUS, each in turn; a
// slow client takes its time). A focus on a window with children of its own
// is on its way and is waited for; one on a control without children (the
// nick list the user clicked) is where it stays, and is not waited for.
TEST(Activate, AFocusOnItsWayThroughTheClientsWindowsIsWaitedForUpToTheBound) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, WindowId>> focusAt;  // from this time on, the focus is there
        bool inFront;
        std::uint64_t settledAfter;  // ms waited, at least
        std::uint64_t settledBefore;  // and less than
        TypeResult typed;
    };
    const Case cases[] = {
        {"through the client area and the channel window to its input line",
         {{0, kMdiClient}, {200, kChannel}, {600, kInput}}, true, 600, 1000, TypeResult::Done},
        {"in the input line at once", {{0, kInput}}, true, 0, 1, TypeResult::Done},
        {"in the nick list: where it stays", {{0, kNickList}}, true, 0, 1, TypeResult::NotInputLine},
        // A busy client: in front at once, its focus on its way longer than
        // the front's own bound.
        {"slowly down to its input line", {{0, kMdiClient}, {1500, kChannel}, {2800, kInput}}, true, 2800, 3000,
         TypeResult::Done},
        {"stays in the channel window", {{0, kChannel}}, true, 3000, 3011, TypeResult::NotInputLine},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.focus = c.focusAt.front().second;
        p.onPump = [&c](FakePlatform& self) {
            for (const auto& [at, w] : c.focusAt)
                if (self.now >= at) self.focus = w;
        };
        qv::ClientDriver d(p);
        d.activate(kClient);
        EXPECT_EQ(d.waitUntilForeground(kClient), c.inFront) << c.name;
        EXPECT_GE(p.now, c.settledAfter) << c.name;
        EXPECT_LT(p.now, c.settledBefore) << c.name;
        EXPECT_EQ(d.typeLine(kClient, kLine), c.typed) << c.name;
        if (c.typed == TypeResult::Done) {
            ASSERT_EQ(p.entered.size(), 1u) << c.name;
            EXPECT_EQ(p.entered[0], std::make_pair(kInput, std::u16string(kLine))) << c.name;
        } else {
            EXPECT_TRUE(p.sent.empty()) << c.name;
        }
    }
}

// A minimized client restored and activated hands its focus down twice (the
// restore and the activation each do): a focus seen in the input line once
// can be on its way down again a moment later. After a restore it is looked
// at again once the client's thread has answered a round trip; here the
// second pass is under way when the client answers, and over by its answer.
TEST(Activate, AFocusInTheInputLineIsLookedAtAgainOnceTheClientHasCaughtUp) {
    FakePlatform p;
    p.iconic = true;
    bool caughtUp = false;
    int looks = 0;
    p.onFocusLook = [&](FakePlatform& self) {
        // The first look finds the first pass at its end; the second is under way after it.
        if (++looks > 1 && !caughtUp) self.focus = kMdiClient;
    };
    p.onRoundTrip = [&](FakePlatform& self) {
        caughtUp = true;
        self.focus = kInput;
    };
    qv::ClientDriver d(p);
    d.activate(kClient);
    ASSERT_TRUE(d.waitUntilForeground(kClient));
    EXPECT_EQ(p.roundTrips, 1);
    EXPECT_EQ(d.typeLine(kClient, kLine), TypeResult::Done);
    ASSERT_EQ(p.entered.size(), 1u);
    EXPECT_EQ(p.entered[0], std::make_pair(kInput, std::u16string(kLine)));
}

// The client may answer the round trip before its second pass: the restore
// was posted to its thread, and a thread answers sent messages first. The
// first look of typeLine can then find the focus on its way down again; it
// waits for it, as the mid-line check does, and types nothing meanwhile.
TEST(Activate, ASecondPassAfterTheRoundTripIsWaitedForBeforeTyping) {
    struct Case {
        const char* name;
        // Where the second pass takes the focus, from its start on.
        std::vector<std::pair<std::uint64_t, WindowId>> pass;
        TypeResult typed;
    };
    const Case cases[] = {
        {"through the client area and the channel window to the input line",
         {{0, kMdiClient}, {3, kChannel}, {6, kInput}}, TypeResult::Done},
        {"through the frame itself", {{0, 0}, {4, kInput}}, TypeResult::Done},
        {"on its way longer than a focus passing through", {{0, kChannel}, {qv::kSettleMs + 50, kInput}},
         TypeResult::NotInputLine},
        {"to the nick list", {{0, kMdiClient}, {3, kNickList}}, TypeResult::NotInputLine},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.iconic = true;
        bool answered = false;
        int looksSince = 0;
        std::optional<std::uint64_t> start;
        auto follow = [&](FakePlatform& self) {
            // The first pass is over when the client answers; the second
            // starts with the second look at the focus after that.
            if (answered && !start && ++looksSince == 2) start = self.now;
            if (!start) return;
            for (const auto& [after, w] : c.pass)
                if (self.now >= *start + after) self.focus = w;
        };
        p.onFocusLook = follow;
        p.onFront = follow;
        p.onRoundTrip = [&](FakePlatform&) { answered = true; };
        qv::ClientDriver d(p);
        d.activate(kClient);
        ASSERT_TRUE(d.waitUntilForeground(kClient)) << c.name;
        EXPECT_EQ(d.typeLine(kClient, kLine), c.typed) << c.name;
        ASSERT_TRUE(start) << c.name << ": the second pass never started";
        if (c.typed == TypeResult::Done) {
            EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, std::u16string(kLine)}}))
                << c.name;
        } else {
            EXPECT_TRUE(p.sent.empty()) << c.name;
        }
    }
}

// ShowWindowAsync posts the restore to the client's thread, which carries
// it out in its own time, and answers a round trip before it. Until the
// window is no longer minimized its restore, and the pass of the focus down
// through its windows that the restore makes, are still to come: no round
// trip and no stroke before then. Here the input line keeps the focus while
// the window is minimized, so only the wait for the restore itself keeps the
// first stroke from the pass.
TEST(Activate, AMinimizedClientIsWaitedForUntilItsPostedRestoreIsCarriedOut) {
    struct Case {
        const char* name;
        std::uint64_t restoreAfterMs;  // after it was asked
        bool inFront;
        TypeResult typed;
    };
    const Case cases[] = {
        {"restored a moment later", 20, true, TypeResult::Done},
        {"restored late, within the focus's bound", 2500, true, TypeResult::Done},
        {"never restored", 1000000, false, TypeResult::NotInputLine},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.iconic = true;
        p.restoreAfterMs = c.restoreAfterMs;
        // The restore's pass: the client area, then the channel window, then
        // the input line again.
        auto pass = [](FakePlatform& self) {
            if (!self.restoredAt) return;
            const std::uint64_t since = self.now - *self.restoredAt;
            self.focus = since < 3 ? kMdiClient : since < 6 ? kChannel : kInput;
        };
        p.onFocusLook = pass;
        p.onFront = pass;
        qv::ClientDriver d(p);
        d.activate(kClient);
        EXPECT_EQ(d.waitUntilForeground(kClient), c.inFront) << c.name;
        EXPECT_EQ(p.roundTripsWhileIconic, 0) << c.name << ": a round trip before the restore proves nothing";
        if (c.inFront) {
            EXPECT_TRUE(p.restoredAt) << c.name << ": in front before the restore was carried out";
            EXPECT_EQ(d.typeLine(kClient, kLine), c.typed) << c.name;
            EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, kLine}})) << c.name;
        } else {
            EXPECT_EQ(p.now, qv::kFocusArrivalTimeoutMs) << c.name << ": not waited for up to the focus's bound";
        }
        EXPECT_EQ(p.strokesWhileIconic, 0) << c.name;
    }
}

// Mid-line the client's frame is given the focus again (by the system, or
// a click on its caption): the MDI form hands it down through its client
// area and the channel window back to the input line. A focus passing
// through the windows that hold the input line is waited for, briefly; one
// that stays there, or goes anywhere else, stops the typing.
TEST(FocusMidLine, PassingThroughTheWindowsThatHoldTheInputLineIsWaitedForBriefly) {
    struct Case {
        const char* name;
        WindowId to;            // where the focus goes after the fifth character
        std::uint64_t backAfter;  // ms until it is back in the input line; 0: never
        TypeResult result;
    };
    const Case cases[] = {
        {"through the channel window and back", kChannel, 5, TypeResult::Done},
        {"through the frame itself and back", kClient, 5, TypeResult::Done},
        {"stays in the channel window", kChannel, 0, TypeResult::FocusLost},
        {"to a query's input line", kQuery, 5, TypeResult::FocusLost},
    };
    for (const Case& c : cases) {
        Ready p;
        std::uint64_t since = 0;
        bool moved = false;
        p.onFront = [&](FakePlatform& self) {
            if (!moved && self.text[kInput].size() == 5) {
                moved = true;
                since = self.now;
                self.focus = c.to;
            } else if (moved && c.backAfter && self.focus == c.to && self.now >= since + c.backAfter) {
                self.focus = kInput;
            }
        };
        qv::ClientDriver d(p);
        EXPECT_EQ(d.typeLine(kClient, kLine), c.result) << c.name;
        if (c.result == TypeResult::Done) {
            EXPECT_EQ(p.entered, (std::vector<std::pair<WindowId, std::u16string>>{{kInput, std::u16string(kLine)}}))
                << c.name;
        } else {
            EXPECT_TRUE(p.entered.empty()) << c.name;
            EXPECT_EQ(p.text[kInput], u"") << c.name;
        }
    }
}

}  // namespace

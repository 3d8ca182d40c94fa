// The client driver against a fake platform: lookup, activation, and typing
// only into the client.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "driver/client.h"
#include "fake_layout.h"

namespace {

using qv::KeyEvent;
using qv::TypeResult;
using qv::WindowId;

constexpr WindowId kClient = 0x1234;
constexpr WindowId kThief = 0x9999;

// Records every event with the window that was in front when it was sent.
class FakePlatform : public qv::ClientPlatform {
public:
    qvtest::UsLayout layout;
    std::map<std::u16string, WindowId> windows{{u"mirc32", kClient}};
    bool iconic = false;
    bool activates = true;          // activation makes the window foreground
    WindowId foreground = 0;
    bool focusSet = true;  // the foreground window has put the focus in its input line
    std::size_t refuseAfter = SIZE_MAX;  // events Windows takes before refusing, once
    std::vector<std::pair<KeyEvent, WindowId>> sent;
    std::vector<std::string> calls;
    int messagePumps = 0;
    std::uint64_t now = 0;
    std::function<void(FakePlatform&)> onPump;  // runs inside processMessages

    std::int16_t vkKeyScan(char16_t ch) const override { return layout.vkKeyScan(ch); }
    std::uint16_t scanCode(std::uint16_t vk) const override { return layout.scanCode(vk); }
    bool isDeadKey(std::uint16_t vk, bool shift) const override { return layout.isDeadKey(vk, shift); }
    char16_t ansiChar(std::uint8_t b) const override { return layout.ansiChar(b); }

    WindowId findWindow(std::u16string_view name) override {
        auto it = windows.find(std::u16string(name));
        return it == windows.end() ? 0 : it->second;
    }
    bool isIconic(WindowId) override { return iconic; }
    void restore(WindowId w) override {
        calls.push_back("restore");
        if (activates) foreground = w;
    }
    void bringToTop(WindowId w) override {
        calls.push_back("bringToTop");
        if (activates) foreground = w;
    }
    WindowId foregroundWindow() override { return foreground; }
    bool focusIsIn(WindowId w) override { return focusSet && foreground == w; }
    std::size_t send(const qv::Stroke& events) override {
        std::size_t n = 0;
        for (const KeyEvent& e : events) {
            if (sent.size() >= refuseAfter) {
                refuseAfter = SIZE_MAX;
                break;
            }
            sent.emplace_back(e, foreground);
            ++n;
        }
        return n;
    }
    void processMessages() override {
        ++messagePumps;
        if (onPump) onPump(*this);
    }
    void waitForMessages(unsigned ms) override { now += ms; }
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
    std::u16string charactersTo(WindowId w) const {
        std::u16string text;
        for (const auto& [e, target] : sent) {
            if (target != w || e.up) continue;
            if (e.kind == KeyEvent::Kind::Key && e.vk >= 0x10 && e.vk <= 0x12) continue;  // modifiers
            text.push_back(e.kind == KeyEvent::Kind::Unicode ? e.scan : static_cast<char16_t>(e.vk));
        }
        return text;
    }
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

TEST(Activate, RestoresAMinimizedClientElseBringsItToTop) {
    FakePlatform p;
    qv::ClientDriver d(p);
    d.activate(kClient);
    p.iconic = true;
    d.activate(kClient);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"bringToTop", "restore"}));
}

TEST(Activate, WaitsAtMostTheTimeoutForTheForeground) {
    FakePlatform p;
    p.activates = false;
    qv::ClientDriver d(p);
    d.activate(kClient);
    EXPECT_FALSE(d.waitUntilForeground(kClient, 1000));
    EXPECT_GE(p.now, 1000u);
    EXPECT_LE(p.now, 1010u);

    // The client comes to the front while we wait, and sets its focus later.
    FakePlatform q;
    q.activates = false;
    q.focusSet = false;
    q.onPump = [](FakePlatform& self) {
        if (self.now >= 300) self.foreground = kClient;
        if (self.now >= 500) self.focusSet = true;
    };
    qv::ClientDriver e(q);
    EXPECT_TRUE(e.waitUntilForeground(kClient, 1000));
    EXPECT_GE(q.now, 500u);
    EXPECT_LT(q.now, 1000u);
}

TEST(Typing, EmptyTextSendsNothingAndProcessesNoMessages) {
    FakePlatform p;
    p.foreground = kClient;
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeKeyText(kClient, ""), TypeResult::Done);
    EXPECT_EQ(d.typeText(kClient, u""), TypeResult::Done);
    EXPECT_TRUE(p.sent.empty());
    EXPECT_EQ(p.messagePumps, 0);
}

TEST(Typing, ProcessesMessagesAfterEveryByte) {
    FakePlatform p;
    p.foreground = kClient;
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeKeyText(kClient, "/ns\r"), TypeResult::Done);
    EXPECT_EQ(p.messagePumps, 4);
}

TEST(Typing, NothingReachesAWindowThatTookTheFocus) {
    FakePlatform p;
    p.foreground = kClient;
    // Another window comes to the front after the third character.
    int pumps = 0;
    p.onPump = [&pumps](FakePlatform& self) { if (++pumps == 3) self.foreground = kThief; };
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeText(kClient, u"Secret1"), TypeResult::FocusLost);
    EXPECT_EQ(p.charactersTo(kClient), u"SEC");  // virtual keys of S, e, c
    EXPECT_EQ(p.charactersTo(kThief), u"");
    EXPECT_TRUE(p.keysLeftDown().empty());
    // Nothing else goes: not even the Enter.
    EXPECT_EQ(d.typeKeyText(kClient, "\r"), TypeResult::FocusLost);
    EXPECT_EQ(p.charactersTo(kThief), u"");
}

TEST(Typing, LostFocusAfterAModifierPressStillReleasesIt) {
    FakePlatform p;
    p.foreground = kClient;
    p.onPump = [](FakePlatform& self) { self.foreground = kThief; };
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeKeyText(kClient, std::string{char(252), 'a'}), TypeResult::FocusLost);
    EXPECT_TRUE(p.keysLeftDown().empty());
    EXPECT_EQ(p.charactersTo(kThief), u"");  // only the key-up went there
}

TEST(Typing, RefusedEventsAreReportedAndLeaveNothingDown) {
    // Windows takes the first event of the stroke, then refuses: the Shift
    // down of "A", or the Unicode down of a Greek letter.
    FakePlatform p;
    p.foreground = kClient;
    p.refuseAfter = 1;
    qv::ClientDriver d(p);
    EXPECT_EQ(d.typeKeyText(kClient, "A"), TypeResult::Refused);
    EXPECT_TRUE(p.keysLeftDown().empty());

    FakePlatform q;
    q.foreground = kClient;
    q.refuseAfter = 1;
    qv::ClientDriver e(q);
    EXPECT_EQ(e.typeText(kClient, u"δ"), TypeResult::Refused);
    ASSERT_EQ(q.sent.size(), 2u);
    EXPECT_EQ(q.sent[1].first, (KeyEvent{KeyEvent::Kind::Unicode, 0, u'δ', true}));
}

TEST(Typing, NoModifierLeftDownAfterAnyKeyText) {
    FakePlatform p;
    p.foreground = kClient;
    qv::ClientDriver d(p);
    for (int b = 250; b <= 255; ++b) {
        d.typeKeyText(kClient, std::string{char(b), 'x', char(b == 250 ? 252 : 250)});
        EXPECT_TRUE(p.keysLeftDown().empty()) << "after byte " << b;
    }
}

}  // namespace

// Key planning: key texts (our own prefixes and Enter) and field texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "driver/keys.h"
#include "fake_layout.h"

namespace {

using qv::KeyEvent;
using qv::Stroke;
using Kind = KeyEvent::Kind;

const qvtest::UsLayout us;
const qvtest::GermanLayout german;
const qvtest::UsInternationalLayout usIntl;
const qvtest::CapsShiftsDigitsLayout capsShiftsDigits;

KeyEvent down(std::uint16_t vk) { return {Kind::Key, vk, us.scanCode(vk), false}; }
KeyEvent up(std::uint16_t vk) { return {Kind::Key, vk, us.scanCode(vk), true}; }
KeyEvent shiftDown() { return {Kind::Key, 0x10, 0x2A, false}; }
KeyEvent shiftUp() { return {Kind::Key, 0x10, 0x2A, true}; }
KeyEvent uniDown(char16_t c) { return {Kind::Unicode, 0, c, false}; }
KeyEvent uniUp(char16_t c) { return {Kind::Unicode, 0, c, true}; }

std::vector<KeyEvent> flat(const std::vector<Stroke>& strokes) {
    std::vector<KeyEvent> all;
    for (const Stroke& s : strokes) all.insert(all.end(), s.begin(), s.end());
    return all;
}

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

struct KeyTextCase {
    const char* name;
    std::string text;
    std::vector<KeyEvent> events;
};
void PrintTo(const KeyTextCase& c, std::ostream* os) { *os << c.name; }

class KeyTextPlan : public ::testing::TestWithParam<KeyTextCase> {};

TEST_P(KeyTextPlan, SendsExactlyTheseEvents) {
    EXPECT_EQ(flat(qv::planKeyText(GetParam().text, us)), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    KeyText, KeyTextPlan,
    ::testing::Values(
        KeyTextCase{"Empty", "", {}},
        KeyTextCase{"Enter", "\r", {down(13), up(13)}},
        KeyTextCase{"Digit", "2", {down('2'), up('2')}},
        KeyTextCase{"ShiftedSymbol", "@", {shiftDown(), down('2'), up('2'), shiftUp()}},
        // Caps Lock changes a letter's key: letters go as characters.
        KeyTextCase{"Letters", "aA", {uniDown(u'a'), uniUp(u'a'), uniDown(u'A'), uniUp(u'A')}},
        // A Shift press keeps the automatic Shift away; it is released at the end.
        KeyTextCase{"ShiftPressThenAt", bytes({250, '@'}), {down(0x10), down('2'), up('2'), up(0x10)}},
        // The Ctrl release clears the held flag: @ gets its own Shift, whose
        // release also lifts the Shift of 250, so nothing is left down.
        KeyTextCase{"ShiftCtrlCtrlUpAt",
                    bytes({250, 252, 253, '@'}),
                    {down(0x10), down(0x11), up(0x11), shiftDown(), down('2'), up('2'), shiftUp()}},
        KeyTextCase{"CtrlAltLeftDown", bytes({252, 254}), {down(0x11), down(0x12), up(0x11), up(0x12)}},
        KeyTextCase{"F1", bytes({228}), {down(112), up(112)}},
        KeyTextCase{"F12", bytes({239}), {down(123), up(123)}},
        KeyTextCase{"Home", bytes({240}), {down(0x24), up(0x24)}},
        KeyTextCase{"Delete", bytes({249}), {down(0x2E), up(0x2E)}},
        KeyTextCase{"TabByCode", "\t", {down(9), up(9)}},
        // No key types it: a Unicode character event, never virtual key 255.
        KeyTextCase{"NoKey", bytes({0xC9}), {uniDown(0xC9), uniUp(0xC9)}},
        KeyTextCase{"Prefix", "/ns id ", {down(0xBF), up(0xBF), uniDown(u'n'), uniUp(u'n'), uniDown(u's'), uniUp(u's'),
                                          down(0x20), up(0x20), uniDown(u'i'), uniUp(u'i'), uniDown(u'd'), uniUp(u'd'),
                                          down(0x20), up(0x20)}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyText, NoEventEverCarriesTheExtendedFlagOrVirtualKey255) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (const KeyEvent& e : flat(qv::planKeyText(all, us))) EXPECT_NE(e.vk, 255);
}

TEST(KeyText, OneStrokePerByteSoFocusChecksFallBetweenBytes) {
    EXPECT_EQ(qv::planKeyText("Ab\r", us).size(), 3u);
}

struct CharCase {
    const char* name;
    std::u16string text;
    const qv::KeyboardLayout* layout;
    std::vector<KeyEvent> events;
};
void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

class CharacterPlan : public ::testing::TestWithParam<CharCase> {};

TEST_P(CharacterPlan, SendsExactlyTheseEvents) {
    EXPECT_EQ(flat(qv::planCharacters(GetParam().text, *GetParam().layout)), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    FieldText, CharacterPlan,
    ::testing::Values(
        CharCase{"Empty", u"", &us, {}},
        // Caps Lock would flip a letter typed as its key: letters go as characters.
        CharCase{"Letters", u"aB", &us, {uniDown(u'a'), uniUp(u'a'), uniDown(u'B'), uniUp(u'B')}},
        // Keys Caps Lock leaves alone go as keys.
        CharCase{"DigitsAndSymbols", u"5/@", &us, {down('5'), up('5'), down(0xBF), up(0xBF), shiftDown(), down('2'), up('2'), shiftUp()}},
        // Where Caps Lock shifts the digit row too, the layout says so.
        CharCase{"DigitsWhereCapsLockShiftsThem", u"5@", &capsShiftsDigits,
                 {uniDown(u'5'), uniUp(u'5'), uniDown(u'@'), uniUp(u'@')}},
        // The layout's own keys: '/' is Shift+7 on a German keyboard.
        CharCase{"SlashOnGerman", u"/", &german, {shiftDown(), down('7'), up('7'), shiftUp()}},
        // Bytes that would be key codes in a key text are characters here.
        CharCase{"GreekDelta", u"δ", &us, {uniDown(u'δ'), uniUp(u'δ')}},
        // A line break or a Tab could end or change the command in the
        // client: each is one space, a CR LF pair too.
        CharCase{"Tab", u"\t", &us, {down(' '), up(' ')}},
        CharCase{"LineBreaks", u"1\r\n2\r3\n4\n\r5", &us,
                 {down('1'), up('1'), down(' '), up(' '), down('2'), up('2'), down(' '), up(' '), down('3'), up('3'),
                  down(' '), up(' '), down('4'), up('4'), down(' '), up(' '), down(' '), up(' '), down('5'), up('5')}},
        CharCase{"TrailingBreakOfAPastedPassword", u"p9\r\n", &us, {uniDown(u'p'), uniUp(u'p'), down('9'), up('9'), down(' '), up(' ')}},
        // Other control characters (IRC's colour and bold codes) stay as they are.
        CharCase{"FormattingCodes", u"\x03\x02", &us, {uniDown(0x03), uniUp(0x03), uniDown(0x02), uniUp(0x02)}},
        CharCase{"AtOnUs", u"@", &us, {shiftDown(), down('2'), up('2'), shiftUp()}},
        // AltGr characters go as characters, never as Shift+key.
        CharCase{"AtOnGerman", u"@", &german, {uniDown(u'@'), uniUp(u'@')}},
        CharCase{"DeadKeyOnGerman", u"^1", &german, {uniDown(u'^'), uniUp(u'^'), down('1'), up('1')}},
        // Dead only with Shift: asking for the unshifted key would miss it.
        CharCase{"ShiftedDeadKeyOnGerman", u"`1", &german, {uniDown(u'`'), uniUp(u'`'), down('1'), up('1')}},
        CharCase{"ShiftedDeadKeyOnUsInternational", u"^16", &usIntl,
                 {uniDown(u'^'), uniUp(u'^'), down('1'), up('1'), down('6'), up('6')}},
        CharCase{"Emoji", u"\U0001F600", &us,
                 {uniDown(0xD83D), uniUp(0xD83D), uniDown(0xDE00), uniUp(0xDE00)}},
        CharCase{"LoneSurrogate", std::u16string(1, char16_t(0xDC00)), &us, {uniDown(0xDC00), uniUp(0xDC00)}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FieldText, ASurrogatePairIsOneStroke) {
    EXPECT_EQ(qv::planCharacters(u"a\U0001F600b", us).size(), 3u);
}

TEST(FieldText, ALinePlanAddsTheTypedTextStrokeByStroke) {
    const std::u16string text = u"a\U0001F600\r\nb\tc\r";
    const qv::LinePlan plan = qv::planLine(text, us);
    std::vector<int> units;
    for (const qv::LineStroke& s : plan) units.push_back(s.units);
    EXPECT_EQ(units, (std::vector<int>{1, 2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(qv::typedText(text).view(), u"a\U0001F600 b c ");
    EXPECT_EQ(flat(qv::planCharacters(text, us)), flat(qv::planCharacters(qv::typedText(text).view(), us)));
}

TEST(FieldText, GermanEmailArrivesAsTyped) {
    // a@b.de on a German layout: @ (AltGr) is a character, as are the letters.
    const auto events = flat(qv::planCharacters(u"a@b.de", german));
    std::u16string unicodeChars;
    for (const KeyEvent& e : events) {
        if (e.kind == Kind::Unicode && !e.up) unicodeChars.push_back(e.scan);
        EXPECT_NE(e.vk, 0x11);  // never Ctrl
        EXPECT_NE(e.vk, 0x12);  // never Alt
    }
    EXPECT_EQ(unicodeChars, u"a@bde");
}

}  // namespace

namespace {

// An input method composes keys (ImmIsIME on the client's layout): every
// character goes as itself. Wine has no input methods; only this shows it.
TEST(FieldText, WithAnInputMethodEveryCharacterGoesAsAUnicodeEvent) {
    struct ComposingUs : qvtest::UsLayout {
        bool composes() const override { return true; }
    } ime;
    const std::u16string text = u"id Pass1/.";
    std::vector<KeyEvent> expected;
    for (const char16_t c : text) {
        expected.push_back(uniDown(c));
        expected.push_back(uniUp(c));
    }
    EXPECT_EQ(flat(qv::planCharacters(text, ime)), expected);
    // Enter stays the key: an input method with nothing composed passes it on.
    EXPECT_EQ(flat(qv::planKeyText("\r", ime)), (std::vector<KeyEvent>{down(0x0D), up(0x0D)}));
}

// Which layouts compose: a layout of Chinese, Japanese or Korean whatever
// ImmIsIME says (the text services of Windows 8 and later have the plain
// language for a handle), and any other only when ImmIsIME says so. The
// language is the handle's low word; its high word is the keyboard (a
// device or an input method's own id). Wine has no input methods; only this
// table shows the decision.
TEST(InputMethod, ComposesForTheseLanguagesOrWhenTheSystemSaysSo) {
    struct FakeImmIsIme : qv::InputMethodCall {
        bool answer = false;
        mutable std::vector<std::uintptr_t> asked;
        bool isInputMethod(std::uintptr_t layout) const override {
            asked.push_back(layout);
            return answer;
        }
    };
    struct Case {
        const char* name;
        std::uintptr_t layout;
        bool immIsIme;
        bool composes;
    };
    const Case cases[] = {
        {"US English", 0x04090409, false, false},
        {"Greek", 0x04080408, false, false},
        {"German keyboard, US English language", 0x04070409, false, false},
        {"Japanese, plain handle", 0x04110411, false, true},
        {"Japanese, the old input method's handle", 0xE0010411, true, true},
        {"Korean", 0x04120412, false, true},
        {"Chinese (PRC)", 0x08040804, false, true},
        {"Chinese (Taiwan)", 0x04040404, false, true},
        {"Chinese (Hong Kong)", 0x0C040C04, false, true},
        {"US keyboard, Japanese language", 0x04090411, false, true},
        {"Japanese keyboard, US English language", 0x04110409, false, false},
        {"an input method of another language", 0xE0200409, true, true},
        {"Vietnamese (an input method ImmIsIME reports)", 0xE001042A, true, true},
        {"Vietnamese keyboard", 0x042A042A, false, false},
    };
    for (const Case& c : cases) {
        FakeImmIsIme call;
        call.answer = c.immIsIme;
        EXPECT_EQ(qv::composesOf(call, c.layout), c.composes) << c.name;
        // The system is asked about this very handle, if at all.
        for (const std::uintptr_t asked : call.asked) EXPECT_EQ(asked, c.layout) << c.name;
    }
}

// The bare ToUnicodeEx call, answering from a table and recording each
// key state it was asked with.
struct FakeToUnicode : qv::ToUnicodeCall {
    struct Asked {
        std::uint16_t vk;
        std::vector<std::pair<int, int>> state;  // the non-zero entries: index, value
    };
    std::vector<int> answers;      // one per call, the last repeated
    char16_t character = u'x';
    mutable std::vector<Asked> asked;

    int call(std::uint16_t vk, const std::uint8_t (&state)[256], char16_t* out, int capacity) const override {
        Asked a{vk, {}};
        for (int i = 0; i < 256; ++i)
            if (state[i]) a.state.emplace_back(i, state[i]);
        asked.push_back(a);
        const int n = answers[std::min(asked.size(), answers.size()) - 1];
        for (int i = 0; i < n && i < capacity; ++i) out[i] = character;
        return n;
    }
};

// Shift is down (0x80), Caps Lock toggled on (0x01): asked the other way
// round (Shift "toggled"), a layout ignores Shift and a shifted character
// would be taken for the plain one.
TEST(LayoutQuestion, AsksWithShiftDownAndCapsLockToggled) {
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        bool shift, capsLock;
        P state;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, false, {{0x10, 0x80}}},
        {false, true, {{0x14, 0x01}}},
        {true, true, {{0x10, 0x80}, {0x14, 0x01}}},
    };
    for (const Case& c : cases) {
        FakeToUnicode t;
        t.answers = {1};
        EXPECT_EQ(qv::keyOutputOf(t, 'A', c.shift, c.capsLock), (qv::KeyOutput{qv::KeyOutput::Kind::Character, u'x'}));
        ASSERT_EQ(t.asked.size(), 1u);
        EXPECT_EQ(t.asked[0].vk, 'A');
        EXPECT_EQ(t.asked[0].state, c.state) << "shift " << c.shift << " caps " << c.capsLock;
    }
}

// ToUnicodeEx's answer: one unit a character, a negative one a dead key
// (whose pending accent is then cleared with Space), anything else nothing.
TEST(LayoutQuestion, ReadsTheAnswerAndClearsADeadKey) {
    using Out = qv::KeyOutput::Kind;
    struct Case {
        const char* name;
        std::vector<int> answers;
        Out kind;
        std::size_t calls;
    };
    const Case cases[] = {
        {"one character", {1}, Out::Character, 1},
        {"no character", {0}, Out::Nothing, 1},
        {"two characters (a ligature, or an accent left over)", {2}, Out::Nothing, 1},
        {"a dead key, cleared by one space", {-1, 2}, Out::Dead, 2},
        {"a dead key whose space is dead too", {-1, -1, 1}, Out::Dead, 3},
        {"a dead key that never clears: a few tries", {-1}, Out::Dead, 5},
    };
    for (const Case& c : cases) {
        FakeToUnicode t;
        t.answers = c.answers;
        const qv::KeyOutput out = qv::keyOutputOf(t, 0xDC, false, false);
        EXPECT_EQ(out.kind, c.kind) << c.name;
        EXPECT_EQ(out.kind == Out::Character ? out.ch : 0, c.kind == Out::Character ? u'x' : 0) << c.name;
        ASSERT_EQ(t.asked.size(), c.calls) << c.name;
        for (std::size_t i = 1; i < t.asked.size(); ++i) {
            EXPECT_EQ(t.asked[i].vk, 0x20) << c.name;  // Space
            EXPECT_TRUE(t.asked[i].state.empty()) << c.name;
        }
    }
}

// SendInput's fields: KEYEVENTF_KEYUP 2, KEYEVENTF_UNICODE 4 (virtual key 0,
// the unit in the scan code).
TEST(LayoutQuestion, EventsBecomeSendInputRecords) {
    struct Case {
        KeyEvent event;
        qv::InputRecord record;
    };
    const Case cases[] = {
        {{Kind::Key, 0x41, 0x1E, false}, {0x41, 0x1E, 0}},
        {{Kind::Key, 0x10, 0x2A, true}, {0x10, 0x2A, 2}},
        {{Kind::Unicode, 0, u'δ', false}, {0, u'δ', 4}},
        {{Kind::Unicode, 0, 0xD83D, true}, {0, 0xD83D, 6}},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::inputRecordOf(c.event), c.record) << c.event.vk << " " << c.event.scan;
}

}  // namespace

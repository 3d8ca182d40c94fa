// Field texts of any UTF-16 units (lone surrogates and control characters
// included): planned with both fake layouts and typed as a line through the
// driver into an input line.
// The input is read as little-endian units; an odd last byte chooses a
// layout and a point at which the focus is lost or events are refused.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace qvfuzz;

// A Shift, a key down and up and the Shift up per unit at most, and Enter.
std::size_t maxEvents(std::size_t units) { return 6 * units + 3; }

bool isHigh(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool isLow(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// The text as it must reach the client: each CR LF pair, lone CR, lone LF
// and Tab is one space (any of them could end or change the command).
std::u16string expectedTyping(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out.push_back(ch == u'\r' || ch == u'\n' || ch == u'\t' ? u' ' : ch);
    }
    return out;
}

// Characters of the text: a high surrogate followed by a low one counts once.
std::size_t characterCount(const std::u16string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++count) {
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) ++i;
    }
    return count;
}

std::vector<KeyEvent> checkedPlan(const std::u16string& text, const qv::KeyboardLayout& layout) {
    const std::vector<Stroke> strokes = qv::planCharacters(text, layout);
    const std::u16string expected = expectedTyping(text);
    check(strokes.size() == characterCount(expected), "a field text plan is not one stroke per character");
    // Each stroke stands alone, so typing may stop between any two of them.
    for (const Stroke& stroke : strokes) checkKeysBalanced(stroke);
    std::vector<KeyEvent> events = flatten(strokes);
    check(events.size() <= maxEvents(text.size()), "a field text plan has more events than the bound");
    checkKeysBalanced(events);
    check(typedText(events, layout) == expected, "the plan does not type the text with its breaks as spaces");
    return events;
}

void typeCharacters(const std::u16string& text, const qv::KeyboardLayout& layout, std::size_t lossAt,
                    std::size_t refuseAt, const std::vector<KeyEvent>& plan) {
    FuzzPlatform platform(layout, lossAt, refuseAt);
    qv::ClientDriver driver(platform);
    const qv::TypeResult result = driver.typeLine(kClient, text);
    checkDriverRun(platform, result, maxEvents(text.size()));
    const std::u16string expected = expectedTyping(text);
    if (!platform.lost && !platform.refused) {
        std::vector<KeyEvent> withEnter = plan;
        for (const Stroke& s : qv::planKeyText("\r", layout)) withEnter.insert(withEnter.end(), s.begin(), s.end());
        check(platform.events() == withEnter, "undisturbed, the driver did not send exactly the plan and Enter");
        check(platform.entered == std::vector<std::u16string>{expected}, "the line entered is not the text");
    }
    for (const auto& [e, window] : platform.sent) {
        // After the front is lost only key-ups may go there: never a character.
        if (window != kClient) check(e.up, "a key-down or a character went to another window");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    const std::optional<std::uint8_t> control =
        size % 2 == 1 ? std::optional<std::uint8_t>(data[size - 1]) : std::nullopt;

    const std::vector<KeyEvent> usPlan = checkedPlan(text, usLayout());
    const std::vector<KeyEvent> germanPlan = checkedPlan(text, germanLayout());
    typeCharacters(text, usLayout(), kNever, kNever, usPlan);
    typeCharacters(text, germanLayout(), kNever, kNever, germanPlan);
    if (control) {
        const qv::KeyboardLayout& layout = layoutFor(*control);
        const std::vector<KeyEvent>& plan = (*control & 1) != 0 ? germanPlan : usPlan;
        const std::size_t point = *control >> 1;
        typeCharacters(text, layout, point, kNever, plan);
        typeCharacters(text, layout, kNever, point, plan);
    }
    return 0;
}

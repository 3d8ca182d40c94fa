// Key texts of any bytes, all 256 values: planned with both fake layouts and
// typed through the driver, once undisturbed, once with the focus lost and
// once with events refused at a point the first byte chooses.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace qvfuzz;

// At most a Shift, a key down and up and the Shift up per byte, plus the
// release of the three modifiers at the end; 6 per byte leaves room.
std::size_t maxEvents(std::size_t bytes) { return 6 * bytes + 3; }

std::vector<KeyEvent> checkedPlan(std::string_view text, const qv::KeyboardLayout& layout) {
    const std::vector<Stroke> strokes = qv::planKeyText(text, layout);
    check(strokes.size() == text.size() || strokes.size() == text.size() + 1,
          "a key text plan is not one stroke per byte (plus one release)");
    std::vector<KeyEvent> events = flatten(strokes);
    check(events.size() <= maxEvents(text.size()), "a key text plan has more events than the bound");
    checkKeysBalanced(events);
    return events;
}

// The events sent are the plan's, in order, until typing stopped; after that
// only key-ups (releasing what went down) may follow, and only key-ups may go
// to a window other than the client.
void checkSentAgainstPlan(const FuzzPlatform& platform, const std::vector<KeyEvent>& plan, std::size_t planned) {
    for (std::size_t i = 0; i < platform.sent.size(); ++i) {
        const auto& [e, window] = platform.sent[i];
        const bool keyUp = e.kind == KeyEvent::Kind::Key && e.up;
        if (i >= planned || !(e == plan[i])) {
            check(keyUp, "after typing stopped the driver sent more than key-ups");
            planned = i;  // everything from here on must be a release
        }
        if (window != kClient) check(keyUp, "a key-down or a character went to another window");
    }
}

void typeKeys(std::string_view text, const qv::KeyboardLayout& layout, std::size_t lossAt, std::size_t refuseAt,
              const std::vector<KeyEvent>& plan) {
    FuzzPlatform platform(layout, lossAt, refuseAt);
    qv::ClientDriver driver(platform);
    const qv::TypeResult result = driver.typeKeyText(kClient, text);
    checkDriverRun(platform, result, maxEvents(text.size()));
    if (!platform.lost && !platform.refused) {
        check(platform.events() == plan, "undisturbed, the driver did not send exactly the plan");
        for (const auto& entry : platform.sent) check(entry.second == kClient, "an event went to another window");
    } else {
        checkSentAgainstPlan(platform, plan, plan.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<KeyEvent> usPlan = checkedPlan(text, usLayout());
    const std::vector<KeyEvent> germanPlan = checkedPlan(text, germanLayout());

    const std::uint8_t control = size == 0 ? 0 : data[0];
    const qv::KeyboardLayout& layout = layoutFor(control);
    const std::vector<KeyEvent>& plan = (control & 1) != 0 ? germanPlan : usPlan;
    const std::size_t point = control >> 1;
    typeKeys(text, layout, kNever, kNever, plan);
    typeKeys(text, layout, point, kNever, plan);
    typeKeys(text, layout, kNever, point, plan);
    return 0;
}

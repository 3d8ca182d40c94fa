// Key texts of any bytes, all 256 values: planned with both fake layouts
// (the plan is one stroke per byte, bounded, and leaves no key down).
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkedPlan(text, usLayout());
    checkedPlan(text, germanLayout());
    return 0;
}

// The client's handle as text: handleFromText takes any UTF-16 text without
// harm, gives a handle only for a decimal number of 32 bits, and every 32-bit
// value round-trips through handleToText.
// The input is read as little-endian UTF-16 units; its first four bytes are
// also the 32-bit value for the round trip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/client.h"
#include "fuzz_support.h"

namespace {

using namespace qvfuzz;

WindowId signExtended(std::uint32_t value) {
    return static_cast<WindowId>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

std::u16string decimal(std::uint32_t value) {
    const std::string narrow = std::to_string(value);
    return {narrow.begin(), narrow.end()};
}

void checkRoundTrip(std::uint32_t value) {
    const std::u16string text = qv::handleToText(signExtended(value));
    check(text == decimal(value), "handleToText is not the unsigned decimal of the low 32 bits");
    check(qv::handleToText(value) == text, "handleToText depends on the bits above 32");
    check(qv::handleFromText(text) == signExtended(value), "a handle does not come back from its text");
}

void checkAnyText(const std::u16string& text) {
    const WindowId handle = qv::handleFromText(text);
    const bool digitsOnly =
        !text.empty() && text.find_first_not_of(u"0123456789") == std::u16string::npos;
    if (handle != 0) {
        check(digitsOnly, "text that is no number gave a handle");
        check(handle == signExtended(static_cast<std::uint32_t>(handle)),
              "a handle read from text is not a sign-extended 32-bit value");
        const std::size_t start = text.find_first_not_of(u'0');
        check(qv::handleToText(handle) == text.substr(start), "a handle read from text writes back differently");
    }
    // Text as handleToText writes it (no leading zero, at most 32 bits) must
    // read back to the same text.
    if (digitsOnly && (text.size() == 1 || text[0] != u'0') && text.size() <= 10 &&
        (text.size() < 10 || text <= u"4294967295")) {
        check(qv::handleToText(handle) == text, "a handle's text does not round-trip");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    checkAnyText(text);
    // The same bytes read as narrow digits, the likelier way to reach numbers.
    checkAnyText(std::u16string(data, data + size));
    if (size >= 4) {
        checkRoundTrip(static_cast<std::uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)) |
                       (static_cast<std::uint32_t>(data[3]) << 24));
    }
    return 0;
}

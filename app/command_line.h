// A command and the line it types: its prefix, then the texts of its argument
// fields. Portable: no <windows.h>.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/keys.h"
#include "driver/secret.h"

namespace app {

struct Command {
    std::string_view button;                 // the name of its button
    std::string_view prefix;                 // typed first; plain ASCII
    std::array<std::string_view, 2> fields;  // argument fields in typing order; empty names unused
};

// Printable ASCII only: what a prefix may hold (checked at compile time).
constexpr bool isPlainAscii(std::string_view text) {
    for (const char ch : text) {
        if (ch < 0x20 || ch > 0x7E) return false;
    }
    return true;
}

// The line a command types, Enter not included: the prefix, then each
// argument field's text as it is typed (qv::typedText: a line break or a Tab
// as a space). When a command has two arguments and neither the first ends
// with a space nor the second begins with one, one space goes between them,
// so two arguments always arrive as two words (the second field's own
// leading space is easily lost where the field masks it). fieldText gives a
// field's text.
qv::SecretText composeCommand(const Command& command,
                              const std::function<qv::SecretText(std::string_view)>& fieldText);

}  // namespace app

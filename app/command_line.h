// A command and the line it types: its prefix as keys, the texts of its
// argument fields as characters, then Enter. Portable: no <windows.h>.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/secret.h"

namespace app {

struct Command {
    std::string_view button;                 // the name of its button
    std::string_view prefix;                 // typed first, as keys; plain ASCII
    std::array<std::string_view, 2> fields;  // argument fields in typing order; empty names unused
};

// Printable ASCII only: what a prefix may hold (checked at compile time).
constexpr bool isPlainAscii(std::string_view text) {
    for (const char ch : text) {
        if (ch < 0x20 || ch > 0x7E) return false;
    }
    return true;
}

// One piece of a command line, in typing order.
struct CommandPart {
    enum class Kind { KeyText, Characters };
    Kind kind;
    std::string keyText;        // Kind::KeyText: the bytes of a key text
    qv::SecretText characters;  // Kind::Characters: a field text, typed as characters
};

// The parts of a command's line: the prefix as a key text, each argument
// field's text as characters, and the Enter. fieldText gives a field's text.
std::vector<CommandPart> composeCommand(const Command& command,
                                        const std::function<qv::SecretText(std::string_view)>& fieldText);

// The parts as one text, as they stand (without the Enter).
qv::SecretText commandLine(const std::vector<CommandPart>& parts);

}  // namespace app

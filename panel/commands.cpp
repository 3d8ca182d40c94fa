// Command composition; see commands.h.
#include "panel/commands.h"

#include <stdexcept>

namespace panel {

std::vector<CommandPart> composeCommand(const CommandRow& row,
                                        const std::function<std::u16string(std::string_view)>& textOf) {
    std::vector<CommandPart> parts;
    std::string prefix;
    for (const char16_t ch : textOf(row.prefixField)) {
        if (ch < 0x20 || ch > 0x7E) {
            throw std::runtime_error("The command prefix of " + std::string(row.button) +
                                     " holds a character that is not plain ASCII");
        }
        prefix.push_back(static_cast<char>(ch));
    }
    parts.push_back({CommandPart::Kind::KeyText, std::move(prefix), {}});
    for (const std::string_view field : row.argumentFields) {
        if (!field.empty()) parts.push_back({CommandPart::Kind::Characters, {}, textOf(field)});
    }
    parts.push_back({CommandPart::Kind::KeyText, "\r", {}});
    return parts;
}

std::u16string commandLine(const std::vector<CommandPart>& parts) {
    std::u16string line;
    for (const CommandPart& part : parts) {
        if (part.kind == CommandPart::Kind::Characters) {
            line += part.characters;
        } else {
            for (const char ch : part.keyText) {
                if (ch != '\r') line.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
            }
        }
    }
    return line;
}

}  // namespace panel

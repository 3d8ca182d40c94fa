// Command composition; see command_line.h.
#include "app/command_line.h"

namespace app {

std::vector<CommandPart> composeCommand(const Command& command,
                                        const std::function<qv::SecretText(std::string_view)>& fieldText) {
    std::vector<CommandPart> parts;
    parts.push_back({CommandPart::Kind::KeyText, std::string(command.prefix), {}});
    for (const std::string_view field : command.fields) {
        if (!field.empty()) parts.push_back({CommandPart::Kind::Characters, {}, fieldText(field)});
    }
    parts.push_back({CommandPart::Kind::KeyText, "\r", {}});
    return parts;
}

qv::SecretText commandLine(const std::vector<CommandPart>& parts) {
    qv::SecretText line;
    for (const CommandPart& part : parts) {
        if (part.kind == CommandPart::Kind::Characters) {
            line.append(part.characters.view());
        } else {
            for (const char ch : part.keyText) {
                if (ch != '\r') line.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
            }
        }
    }
    return line;
}

}  // namespace app

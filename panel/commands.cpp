// Command composition; see commands.h.
#include "panel/commands.h"

#include "ui/error.h"

namespace panel {

// Builds a client line from a table row as an ordered list of parts, and renders such a list as
// one text. Field names go through textOf to become texts: the prefix first, then the arguments in
// table order, then the Enter. Nothing is inserted between parts, so any separating space must be
// in the texts themselves.
std::vector<CommandPart> composeCommand(const CommandRow& row,
                                        const std::function<qv::SecretText(std::string_view)>& textOf) {
    std::vector<CommandPart> parts;
    std::string prefix;
    const qv::SecretText prefixText = textOf(row.prefixField);
    for (const char16_t ch : prefixText.view()) {
        // In a key text, bytes below 32 and from 228 up mean keys, so only 0x20 to 0x7E may pass.
        if (ch < 0x20 || ch > 0x7E) {
            throw ui::Error("The command prefix of " + std::string(row.button) +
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

}  // namespace panel

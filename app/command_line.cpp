// Command composition; see command_line.h.
#include "app/command_line.h"

namespace app {

qv::SecretText composeCommand(const Command& command,
                              const std::function<qv::SecretText(std::string_view)>& fieldText) {
    qv::SecretText line;
    for (const char ch : command.prefix) line.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    bool first = true;
    for (const std::string_view field : command.fields) {
        if (field.empty()) continue;
        const qv::SecretText text = qv::typedText(fieldText(field).view());
        if (!first && !text.empty() && !line.view().ends_with(u' ') && !text.view().starts_with(u' ')) line.push_back(u' ');
        line.append(text.view());
        first = false;
    }
    return line;
}

}  // namespace app

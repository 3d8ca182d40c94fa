// Command composition; see command_line.h.
#include "app/command_line.h"

namespace app {

// Turns a command and its field texts into one line, and measures a line in UTF-8 bytes against
// kMaxLineBytes. Composing and measuring share no state: the caller passes the composed text on.
qv::SecretText composeCommand(const Command& command,
                              const std::function<qv::SecretText(std::string_view)>& fieldText) {
    qv::SecretText line;
    // Through unsigned char, so that a negative char cannot sign-extend to 0xFFxx.
    for (const char ch : command.prefix) line.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    bool first = true;
    for (const std::string_view field : command.fields) {
        if (field.empty()) continue;
        const qv::SecretText text = qv::typedText(fieldText(field).view());
        // After "/memoserv send ", the fields "bob" and "hi" give "bob hi"; " hi" gets no second
        // space.
        if (!first && !text.empty() && !line.view().ends_with(u' ') && !text.view().starts_with(u' ')) line.push_back(u' ');
        line.append(text.view());
        first = false;
    }
    return line;
}

std::size_t ircLineBytes(std::u16string_view line) {
    if (line.starts_with(u'/')) line.remove_prefix(1);
    std::size_t bytes = 2;  // CR LF
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t ch = line[i];
        if (ch < 0x80) {
            bytes += 1;
        } else if (ch < 0x800) {
            bytes += 2;
        } else if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
            bytes += 4;  // a surrogate pair: one character beyond U+FFFF
            // Steps over the low half, which would otherwise count three more bytes as a lone
            // surrogate.
            ++i;
        } else {
            bytes += 3;  // the rest of the basic plane, and a lone surrogate as U+FFFD
        }
    }
    return bytes;
}

bool fitsOneIrcLine(std::u16string_view line) { return ircLineBytes(line) <= kMaxLineBytes; }

}  // namespace app

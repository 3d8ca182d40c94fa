// A command and the line it types: its prefix, then the texts of its argument
// fields. Portable: no <windows.h>.
#pragma once

#include <array>
#include <cstddef>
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

// The bytes the client sends to the server for a command line typed into it
// (as composeCommand gives it): the line without its leading "/", in UTF-8,
// then CR LF. A lone surrogate counts as U+FFFD (three bytes), which is what
// Windows' conversion to UTF-8 makes of it.
std::size_t ircLineBytes(std::u16string_view line);

// The longest command line this program sends, in the bytes of ircLineBytes.
//
// An IRC server takes at most 512 bytes a line, CR LF included, and cuts
// what is longer. A line can arrive whole and still be cut on its way back:
// a memo comes back from MemoServ READ as a line of its own, the text behind
// the service's prefix ":MemoServ!services@<services' host> NOTICE <you> :".
// The recipient's nick is in both lines, so what decides is the rest: Anope
// with its example configuration (host services.example.com, 20 characters)
// answers with 34 bytes more than "memoserv send " takes, and the server cuts
// the answer to a sent line longer than 512 - 34 = 478 bytes; that is the
// smallest margin of the services the program is tested against (Atheme's
// prefix is 26 bytes more; Atheme refuses a memo of 300 bytes or more in
// words of its own, which loses nothing). So no line longer than 478 bytes
// is sent: every memo this program sends comes back whole from those
// services. A network whose services have a longer host name cuts a memo
// that much earlier.
inline constexpr std::size_t kMaxLineBytes = 478;

// Whether a command line fits: ircLineBytes(line) <= kMaxLineBytes.
bool fitsOneIrcLine(std::u16string_view line);

}  // namespace app

// The command rows: which button types which prefix field and argument fields.
//
// The texts themselves live in the main window's description (the prefixes
// are texts of hidden fields); this table only ties the controls together.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/secret.h"

namespace panel {

struct CommandRow {
    std::string_view button;
    std::string_view prefixField;
    std::array<std::string_view, 2> argumentFields;  // typing order; empty names unused
};

// clang-format off
inline constexpr std::array<CommandRow, 22> kCommandRows = {{
    {"Button5",  "Edit2",  {"Edit3", ""}},
    {"Button1",  "Edit4",  {"Edit5", ""}},
    {"Button2",  "Edit6",  {"Edit7", ""}},
    {"Button14", "Edit8",  {"Edit9", ""}},
    {"Button15", "Edit10", {"Edit11", ""}},
    {"Button16", "Edit12", {"Edit13", ""}},
    {"Button17", "Edit14", {"Edit15", ""}},
    {"Button18", "Edit16", {"Edit17", ""}},
    {"Button7",  "Edit21", {"Edit22", ""}},
    {"Button8",  "Edit23", {"Edit24", ""}},
    {"Button9",  "Edit25", {"", ""}},
    {"Button10", "Edit26", {"Edit27", "Edit28"}},
    {"Button4",  "Edit29", {"Edit30", "Edit31"}},
    {"Button23", "Edit32", {"Edit33", "Edit34"}},
    {"Button19", "Edit18", {"Edit19", ""}},
    {"Button6",  "Edit20", {"", ""}},
    {"Button24", "Edit46", {"Edit47", ""}},
    {"Button13", "Edit35", {"Edit36", "Edit45"}},
    {"Button22", "Edit41", {"", ""}},
    {"Button25", "Edit37", {"Edit38", ""}},
    {"Button20", "Edit39", {"Edit40", ""}},
    {"Button21", "Edit42", {"ComboBox43", "ComboBox44"}},
}};
// clang-format on

constexpr const CommandRow* findCommandRow(std::string_view button) {
    for (const CommandRow& row : kCommandRows) {
        if (row.button == button) return &row;
    }
    return nullptr;
}

// One piece of a command line, in typing order.
struct CommandPart {
    enum class Kind { KeyText, Characters };
    Kind kind;
    std::string keyText;         // Kind::KeyText: the bytes for SendKeys
    qv::SecretText characters;   // Kind::Characters: a field text, typed as characters
};

// The parts of a row's command line: the prefix as a key text, each argument
// field's text as characters, and the Enter. textOf gives a control's text.
// Throws ui::Error when the prefix holds a character that is no
// plain ASCII (prefixes are ours and never do).
std::vector<CommandPart> composeCommand(const CommandRow& row,
                                        const std::function<qv::SecretText(std::string_view)>& textOf);

// The parts as one text, as they stand (without the Enter).
qv::SecretText commandLine(const std::vector<CommandPart>& parts);

}  // namespace panel

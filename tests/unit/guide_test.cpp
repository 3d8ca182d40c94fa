// The user's guide that ships as README.txt in both zips
// (docs/guide/README.txt) against the program's own tables: every command
// of kCommands with its caption and the exact line it types, and every
// message of app/messages.h word for word, each with what happened and what
// to do, in the Greek part and in the English part. A command or message
// added, changed or removed in the program and not in the guide fails here.
//
// The messages are read from app/messages.h as text, so a message added
// there is caught without anyone listing it here; the constants compiled
// into the program check that reading.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "ui/desc.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        appendUtf8(out, c);
    }
    return out;
}

// Code points in a line of UTF-8 (every character of the guide is one
// column wide in Notepad's fonts).
std::size_t columns(std::string_view line) {
    std::size_t n = 0;
    for (const char ch : line) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string rtrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// ---------------------------------------------------------------- messages.h

// The text of each u"..." literal of a declaration, escapes decoded, as UTF-8.
std::string decodeLiterals(const std::string& literals) {
    std::string out;
    static const std::regex literal(R"re(u"((?:[^"\\]|\\.)*)")re");
    for (std::sregex_iterator it(literals.begin(), literals.end(), literal), end; it != end; ++it) {
        const std::string body = (*it)[1];
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] != '\\') {
                out += body[i];
                continue;
            }
            const char e = body.at(++i);
            if (e == 'u' || e == 'U') {
                const std::size_t digits = e == 'u' ? 4 : 8;
                appendUtf8(out, static_cast<char32_t>(std::stoul(body.substr(i + 1, digits), nullptr, 16)));
                i += digits;
            } else if (e == '"' || e == '\\' || e == '\'') {
                out += e;
            } else {
                throw std::runtime_error(std::string("app/messages.h: an escape the guide test cannot read: \\") + e);
            }
        }
    }
    return out;
}

// Every message constant of app/messages.h, by name.
std::map<std::string, std::string> programMessages() {
    const std::string source = readFile(QV_SOURCE_DIR "/app/messages.h");
    static const std::regex declaration(
        R"re(std::u16string_view\s+(kMsg\w+)\s*=\s*((?:u"(?:[^"\\]|\\.)*"\s*)+);)re");
    std::map<std::string, std::string> messages;
    for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
        messages[(*it)[1]] = decodeLiterals((*it)[2]);
    }
    // Each declared message was read: a form the pattern misses fails here.
    static const std::regex declared(R"(\bkMsg\w+\s*=)");
    const auto count = std::distance(std::sregex_iterator(source.begin(), source.end(), declared), std::sregex_iterator());
    if (static_cast<std::size_t>(count) != messages.size())
        throw std::runtime_error("app/messages.h declares " + std::to_string(count) + " messages; the guide test read " +
                                 std::to_string(messages.size()));
    return messages;
}

// ---------------------------------------------------------------- the guide

struct Language {
    const char* name;
    std::string_view title;           // the part's first line
    std::string_view commandsHeading;
    std::string_view messagesHeading;
    std::string_view passwordField;   // what stands for a password field in a command's line
    std::string_view happened;        // the two labels of a message's entry
    std::string_view toDo;
};

const Language kGreek{"Greek", "Quorvane - οδηγός χρήσης", "5. ΟΙ ΕΝΤΟΛΕΣ", "6. ΤΑ ΜΗΝΥΜΑΤΑ",
                      "<κωδικός>", "Τι έγινε:", "Τι να κάνετε:"};
const Language kEnglish{"English", "Quorvane - USER'S GUIDE", "5. THE COMMANDS", "6. THE MESSAGES",
                        "<password>", "What happened:", "What to do:"};

const char* const kGuidePath = QV_SOURCE_DIR "/docs/guide/README.txt";

std::vector<std::string> guideLines() {
    const std::string text = readFile(kGuidePath);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool isHeading(const std::string& line) {
    static const std::regex heading(R"(^[0-9]+\. \S.*)");
    return std::regex_match(line, heading);
}

// The lines of one language's part: from its title to the other's.
std::vector<std::string> part(const std::vector<std::string>& lines, const Language& language) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : lines) {
        if (line == kGreek.title || line == kEnglish.title) in = line == language.title;
        if (in) out.push_back(line);
    }
    return out;
}

// The blocks (runs of non-blank lines) of a section of a part: from its
// heading to the next heading, the heading and its underline left out.
std::vector<std::vector<std::string>> sectionBlocks(const std::vector<std::string>& lines, std::string_view heading) {
    std::vector<std::vector<std::string>> blocks;
    bool in = false;
    bool blank = true;
    for (const std::string& line : lines) {
        if (isHeading(line)) {
            in = line == heading;
            blank = true;
            continue;
        }
        if (!in || line.find_first_not_of('-') == std::string::npos) {
            blank = true;
            continue;
        }
        if (line.find_first_not_of(' ') == std::string::npos) {
            blank = true;
            continue;
        }
        if (blank) blocks.emplace_back();
        blocks.back().push_back(line);
        blank = false;
    }
    return blocks;
}

bool indented(const std::string& line) { return line.rfind("    ", 0) == 0; }

std::string captionOf(const app::Command& command) {
    const ui::ControlDesc* button = ui::findControl(app::kMainWindow, command.button);
    if (!button) throw std::runtime_error("no button " + std::string(command.button));
    return rtrim(utf8(button->text));
}

bool isPasswordField(std::string_view field) {
    const ui::ControlDesc* c = ui::findControl(app::kMainWindow, field);
    return c && (c->flags & ui::kPassword) != 0;
}

// ---------------------------------------------------------------- tests

// The messages as read from the source are the ones compiled into the
// program (the reading decodes escapes such as the middle dot right).
TEST(UserGuide, MessagesReadFromTheSourceAreTheProgramsOwn) {
    const std::map<std::string, std::string> read = programMessages();
    const std::map<std::string, std::u16string_view> compiled = {
        {"kMsgStartClientFirst", app::kMsgStartClientFirst}, {"kMsgNotActivated", app::kMsgNotActivated},
        {"kMsgFocusLost", app::kMsgFocusLost},               {"kMsgDraft", app::kMsgDraft},
        {"kMsgNotWhole", app::kMsgNotWhole},                 {"kMsgClickInputLine", app::kMsgClickInputLine},
        {"kMsgClientElevated", app::kMsgClientElevated},     {"kMsgLetGoOfKeys", app::kMsgLetGoOfKeys},
        {"kMsgKeysRefused", app::kMsgKeysRefused},           {"kMsgTooLong", app::kMsgTooLong},
        {"kMsgEnterNotTaken", app::kMsgEnterNotTaken},       {"kMsgNotInCodePage", app::kMsgNotInCodePage},
    };
    for (const auto& [name, text] : compiled) {
        ASSERT_TRUE(read.count(name)) << name << " was not read from app/messages.h";
        EXPECT_EQ(read.at(name), utf8(text)) << name;
    }
}

// Plain text that fits Notepad: no tabs, no carriage returns (the release
// adds them), at most 76 columns a line.
TEST(UserGuide, FitsNotepad) {
    const std::vector<std::string> lines = guideLines();
    ASSERT_GT(lines.size(), 100u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("docs/guide/README.txt line " + std::to_string(i + 1));
        EXPECT_LE(columns(lines[i]), 76u) << lines[i];
        EXPECT_EQ(lines[i].find('\t'), std::string::npos);
        EXPECT_EQ(lines[i].find('\r'), std::string::npos);
    }
}

// Each command once in each part: its caption, then the line it types (the
// prefix exactly, then one <...> for each field, a password field as the
// part's word for it), then what it does and needs.
TEST(UserGuide, EveryCommandWithTheLineItTypes) {
    const std::vector<std::string> lines = guideLines();
    for (const Language* language : {&kGreek, &kEnglish}) {
        SCOPED_TRACE(language->name);
        std::map<std::string, std::vector<std::string>> entries;
        for (const auto& block : sectionBlocks(part(lines, *language), language->commandsHeading)) {
            if (block.size() < 2 || block[1].rfind("    /", 0) != 0) continue;  // prose, not a command
            EXPECT_TRUE(entries.emplace(block[0], block).second) << "two entries for " << block[0];
        }
        static const std::regex placeholder(R"(<[^<>]+>)");
        for (const app::Command& command : app::kCommands) {
            const std::string caption = captionOf(command);
            SCOPED_TRACE(caption);
            const auto entry = entries.find(caption);
            if (entry == entries.end()) {
                ADD_FAILURE() << "no entry for the command " << caption << " under \"" << language->commandsHeading
                              << "\"";
                continue;
            }
            const std::vector<std::string>& block = entry->second;
            const std::string typed = block[1].substr(4);
            ASSERT_EQ(typed.substr(0, command.prefix.size()), command.prefix) << "the line it types: " << typed;
            std::string rest = typed.substr(command.prefix.size());
            for (std::size_t f = 0; f < command.fields.size(); ++f) {
                const std::string_view field = command.fields[f];
                if (field.empty()) continue;
                if (f > 0 && !command.fields[0].empty()) {
                    ASSERT_EQ(rest.substr(0, 1), " ") << "two fields go as two words: " << typed;
                    rest.erase(0, 1);
                }
                std::smatch m;
                ASSERT_TRUE(std::regex_search(rest, m, placeholder, std::regex_constants::match_continuous))
                    << "no <...> for the field " << field << ": " << typed;
                EXPECT_EQ(m.str() == language->passwordField, isPasswordField(field))
                    << m.str() << " for the field " << field;
                rest = m.suffix();
            }
            EXPECT_EQ(rest, "") << "more than the command types: " << typed;
            EXPECT_GE(block.size(), 3u) << "what it does and needs";
            for (std::size_t i = 2; i < block.size(); ++i) EXPECT_TRUE(indented(block[i])) << block[i];
            entries.erase(entry);
        }
        for (const auto& [caption, block] : entries) ADD_FAILURE() << "an entry for a command the program has not: " << caption;
    }
}

// Each message once in each part, word for word, with what happened and
// what to do.
TEST(UserGuide, EveryMessageWordForWordWithWhatHappenedAndWhatToDo) {
    const std::map<std::string, std::string> messages = programMessages();
    const std::vector<std::string> lines = guideLines();
    for (const Language* language : {&kGreek, &kEnglish}) {
        SCOPED_TRACE(language->name);
        std::map<std::string, std::vector<std::string>> entries;  // message -> its explanation
        for (const auto& block : sectionBlocks(part(lines, *language), language->messagesHeading)) {
            std::string message;
            std::size_t i = 0;
            for (; i < block.size() && !indented(block[i]); ++i) message += (message.empty() ? "" : " ") + block[i];
            if (i == block.size()) continue;  // prose, not a message
            EXPECT_TRUE(entries.emplace(message, std::vector<std::string>(block.begin() + i, block.end())).second)
                << "two entries for " << message;
        }
        for (const auto& [name, text] : messages) {
            SCOPED_TRACE(name);
            const auto entry = entries.find(text);
            if (entry == entries.end()) {
                ADD_FAILURE() << "no entry, word for word, for the message \"" << text << "\" under \""
                              << language->messagesHeading << "\"";
                continue;
            }
            std::string explanation;
            for (const std::string& line : entry->second) explanation += line + "\n";
            EXPECT_NE(explanation.find(language->happened), std::string::npos) << explanation;
            EXPECT_NE(explanation.find(language->toDo), std::string::npos) << explanation;
            entries.erase(entry);
        }
        for (const auto& [text, explanation] : entries)
            ADD_FAILURE() << "an entry for a message the program does not show: " << text;
    }
}

// The line limit the guide gives is the program's.
TEST(UserGuide, GivesTheProgramsLineLimit) {
    const std::vector<std::string> lines = guideLines();
    const std::string limit = std::to_string(app::kMaxLineBytes) + " bytes";
    for (const Language* language : {&kGreek, &kEnglish}) {
        std::string text;
        for (const std::string& line : part(lines, *language)) text += line + " ";
        EXPECT_NE(text.find(limit), std::string::npos) << language->name << ": no \"" << limit << "\"";
    }
}

}  // namespace

// Command composition: every command types its prefix, then its fields.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/main_window.h"

namespace {

// Control texts: the description's initial texts, with some fields filled.
std::function<qv::SecretText(std::string_view)> texts(std::map<std::string, std::u16string> filled) {
    return [filled](std::string_view name) {
        if (auto it = filled.find(std::string(name)); it != filled.end()) return qv::SecretText(it->second);
        const ui::ControlDesc* c = ui::findControl(app::kMainWindow, name);
        if (!c) throw std::runtime_error("no control " + std::string(name));
        return qv::SecretText(c->text);
    };
}

TEST(Commands, EveryCommandTypesItsExactLine) {
    struct Case {
        const char* button;
        std::u16string line;
    };
    // Each field holds its own name; second fields keep their leading space.
    const Case cases[] = {
        {"register", u"/nickserv register register.password"},
        {"identify", u"/nickserv id identify.password"},
        {"set_password", u"/nickserv set password set_password.password"},
        {"set_language", u"/nickserv set language set_language.language"},
        {"set_url", u"/nickserv set url set_url.url"},
        {"set_email", u"/nickserv set email set_email.email"},
        {"set_kill", u"/nickserv set Kill set_kill.on_off"},
        {"set_secure", u"/nickserv Set secure  set_secure.on_off"},
        {"access_add", u"/nickserv access add access_add.mask"},
        {"access_del", u"/nickserv access del access_del.mask"},
        {"access_list", u"/nickserv access list"},
        {"ghost", u"/nickserv Ghost ghost.nick ghost.password"},
        {"recover", u"/nickserv Recover recover.nick recover.password"},
        {"release", u"/nickserv Release release.nick release.password"},
        {"set_private", u"/nickserv Set Private set_private.on_off"},
        {"drop", u"/nickserv Drop "},
        {"info", u"/nickserv info info.nick"},
        {"memo_send", u"/memoserv send memo_send.nick memo_send.text"},
        {"memo_list", u"/Memoserv List"},
        {"memo_read", u"/Memoserv read memo_read.number"},
        {"memo_del", u"/Memoserv del memo_del.number"},
        {"memo_set", u"/Memoserv Set NOTIFY ON"},
    };
    std::map<std::string, std::u16string> filled;
    for (const ui::ControlDesc& c : app::kMainWindow.controls) {
        if (c.kind != ui::Kind::Edit) continue;
        filled[std::string(c.name)] = std::u16string(c.text) + std::u16string(c.name.begin(), c.name.end());
    }
    ASSERT_EQ(std::size(cases), std::size(app::kCommands));
    for (const Case& c : cases) {
        const app::Command* command = app::findCommand(c.button);
        ASSERT_NE(command, nullptr) << c.button;
        EXPECT_EQ(app::composeCommand(*command, texts(filled)).view(), c.line) << c.button;
    }
}

TEST(Commands, FieldTextsGoAsTheyStandWithBreaksAsSpaces) {
    // Bytes that would be key codes elsewhere (Greek delta is 228 in code
    // page 1253) and formatting codes stay; a line break or a Tab is a space.
    const auto line = app::composeCommand(*app::findCommand("memo_send"),
                                          texts({{"memo_send.nick", u"nick\r\n"}, {"memo_send.text", u" δ\x02\t\r"}}));
    EXPECT_EQ(line.view(), u"/memoserv send nick  δ\x02  ");
}

TEST(Commands, TwoArgumentsAlwaysArriveAsTwoWords) {
    struct Case {
        const char* button;
        std::u16string first, second, line;
    };
    const Case cases[] = {
        // The second field's leading space was lost (a masked field's text
        // selected and typed over): one space goes between.
        {"ghost", u"nick", u"secret", u"/nickserv Ghost nick secret"},
        {"recover", u"nick", u"secret", u"/nickserv Recover nick secret"},
        {"release", u"nick", u"secret", u"/nickserv Release nick secret"},
        {"memo_send", u"nick", u"hello", u"/memoserv send nick hello"},
        // Spacing the user gave is kept as it stands.
        {"ghost", u"nick", u" secret", u"/nickserv Ghost nick secret"},
        {"ghost", u"nick ", u"secret", u"/nickserv Ghost nick secret"},
        {"memo_send", u"nick", u"  two spaces", u"/memoserv send nick  two spaces"},
        {"memo_send", u"nick\t", u"tab", u"/memoserv send nick tab"},
        // No word, no space for it.
        {"ghost", u"nick", u"", u"/nickserv Ghost nick"},
        {"ghost", u"", u"secret", u"/nickserv Ghost secret"},
    };
    for (const Case& c : cases) {
        const std::string button = c.button;
        const auto line = app::composeCommand(*app::findCommand(c.button),
                                              texts({{button + ".nick", c.first},
                                                     {button + "." + (button == "memo_send" ? "text" : "password"), c.second}}));
        EXPECT_EQ(line.view(), c.line) << c.button << " [" << std::string(c.first.begin(), c.first.end()) << "]";
    }
}

TEST(Commands, APrefixIsPlainAscii) {
    EXPECT_TRUE(app::isPlainAscii("/nickserv Set secure  "));
    for (const char* prefix : {"/ns \xCE\xB4", "/ns\t", "/ns\r", "/ns\x7F"}) EXPECT_FALSE(app::isPlainAscii(prefix)) << prefix;
}

}  // namespace

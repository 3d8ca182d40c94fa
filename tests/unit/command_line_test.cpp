// Command composition: every command types its prefix, then its fields.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/main_window.h"
#include "tests/fixtures/user_visible.h"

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

// The bytes the client sends: the line without its "/", in UTF-8, and CR LF.
TEST(LineBytes, CountAsTheClientSendsTheLine) {
    struct Case {
        const char* name;
        std::u16string line;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"ASCII", u"/nickserv id secret", 18 + 2},
        {"only the first slash goes", u"//x", 2 + 2},
        {"Greek: two bytes a letter", u"/ms send Νίκος Καλημέρα", 8 + 5 * 2 + 1 + 8 * 2 + 2},
        {"three-byte characters", u"/x €€", 2 + 3 + 3 + 2},
        {"an emoji: a surrogate pair, four bytes", u"/x 😀", 2 + 4 + 2},
        {"a lone surrogate goes as U+FFFD", std::u16string(u"/x ") + char16_t(0xD83D) + u"a", 2 + 3 + 1 + 2},
        {"a lone low surrogate too", std::u16string(u"/x ") + char16_t(0xDE00), 2 + 3 + 2},
        {"the bare slash", u"/", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ircLineBytes(c.line), c.bytes) << c.name;
}

// A pasted line break is one space by the time the line is counted, as it
// is typed: CR LF is one byte, not two, and not the end of the line.
TEST(LineBytes, APastedLineBreakCountsAsTheSpaceItIsTypedAs) {
    const auto line = app::composeCommand(*app::findCommand("identify"), texts({{"identify.password", u"pass\r\n"}}));
    EXPECT_EQ(app::ircLineBytes(line.view()), std::string_view("nickserv id pass ").size() + 2);
}

// The limit is the one the README gives, and a line is refused from one
// byte beyond it, however its bytes are made up.
TEST(LineBytes, ALineFitsUpToTheLimitAndNotOneByteMore) {
    EXPECT_EQ(app::kMaxLineBytes, fixture::kMaxLineBytes);
    const app::Command& send = *app::findCommand("memo_send");
    const std::size_t room = fixture::kMaxLineBytes - std::string_view("memoserv send Nick ").size() - 2;
    struct Case {
        const char* name;
        std::u16string memo;  // exactly `room` bytes in UTF-8
    };
    const Case cases[] = {
        {"ASCII", std::u16string(room, u'a')},
        {"Greek", std::u16string(room / 2, u'λ') + std::u16string(room % 2, u'a')},
        {"emoji", std::u16string(u"😀") + std::u16string(room - 4, u'a')},
        {"line breaks", u"a\r\nb\tc" + std::u16string(room - 5, u'a')},
    };
    for (const Case& c : cases) {
        const auto fits = app::composeCommand(send, texts({{"memo_send.nick", u"Nick"}, {"memo_send.text", u" " + c.memo}}));
        EXPECT_EQ(app::ircLineBytes(fits.view()), fixture::kMaxLineBytes) << c.name;
        EXPECT_TRUE(app::fitsOneIrcLine(fits.view())) << c.name;
        const auto over = app::composeCommand(send, texts({{"memo_send.nick", u"Nick"}, {"memo_send.text", u" " + c.memo + u"b"}}));
        EXPECT_FALSE(app::fitsOneIrcLine(over.view())) << c.name;
        const auto overByOneLetter =
            app::composeCommand(send, texts({{"memo_send.nick", u"Nick"}, {"memo_send.text", u" " + c.memo.substr(0, c.memo.size() - 1) + u"λ"}}));
        EXPECT_FALSE(app::fitsOneIrcLine(overByOneLetter.view())) << c.name << ": a letter of two bytes in place of one";
    }
}

TEST(Commands, APrefixIsPlainAscii) {
    EXPECT_TRUE(app::isPlainAscii("/nickserv Set secure  "));
    for (const char* prefix : {"/ns \xCE\xB4", "/ns\t", "/ns\r", "/ns\x7F"}) EXPECT_FALSE(app::isPlainAscii(prefix)) << prefix;
}

}  // namespace

// The main window as data: its controls in keyboard order (Tab walks the
// table's focusable controls in table order), each with the hint the bar
// shows while the mouse is over it, and the commands its buttons type. A
// command's fields share its button's hint when the focus is on them
// (rowHint).
//
// Captions, prefixes and hints are shown and typed exactly as written here,
// letter case and spaces included ("Set Pasword", "Set Kill ", the two
// spaces after "secure"). Adding a command means adding its button and
// fields to the control table, one row to kCommands and a name for each of
// its fields to kFieldNames. Enter in a field runs its command.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "app/command_line.h"
#include "ui/desc.h"

namespace app {

using ui::ControlDesc;
using ui::Kind;

inline constexpr ui::FontDesc kHeadingFont{u"Comic Sans MS", -13, true, ui::kAnsiCharset, ui::kNavy};
inline constexpr ui::FontDesc kHeadingGreekFont{u"Comic Sans MS", -13, true, ui::kGreekCharset, ui::kNavy};
inline constexpr ui::FontDesc kInfoFont{u"Lucida Handwriting", -12, true, ui::kAnsiCharset, ui::kNavy};
inline constexpr ui::FontDesc kHintFont{u"MS Sans Serif", -11, false, ui::kGreekCharset, ui::kWindowTextColor};

inline constexpr unsigned kPwd = ui::kPassword;

// A command's button is named after the command, its fields
// "<command>.<argument>". The controls that take no focus come last.
// clang-format off
inline constexpr ControlDesc kMainWindowControls[] = {
    // name                    kind            left   top width height text      font     flags
    //  hint (Greek: shown in the bar while the mouse is over the control)
    {"register",               Kind::Button,      0,   32,   73,  25, u"Register",     nullptr, 0,
     u"Κατοχυρώνει ένα ψευδώνυμο.Στο πλαίσιο δεξιά δώστε κωδικό"},
    {"register.password",      Kind::Edit,       80,   32,   73,  21, u"",             nullptr, kPwd},
    {"identify.password",      Kind::Edit,       80,   64,   73,  21, u"",             nullptr, kPwd},
    {"set_password.password",  Kind::Edit,       80,   96,   73,  21, u"",             nullptr, kPwd},
    {"set_language.language",  Kind::Edit,       80,  128,   73,  21, u"",             nullptr, 0},
    {"set_url.url",            Kind::Edit,       80,  160,   73,  21, u"",             nullptr, 0},
    {"set_email.email",        Kind::Edit,       80,  192,   73,  21, u"",             nullptr, 0},
    {"set_kill.on_off",        Kind::Edit,       80,  224,   73,  21, u"",             nullptr, 0},
    {"set_secure.on_off",      Kind::Edit,       80,  256,   73,  21, u"",             nullptr, 0},
    {"set_private.on_off",     Kind::Edit,      256,  224,   73,  21, u"",             nullptr, 0},
    {"identify",               Kind::Button,      0,   64,   73,  25, u"Identify",     nullptr, 0,
     u"Σας αναγνωρίζει με τη χρήση κωδικού.Στο πλαίσιο δεξιά δώστε κωδικό"},
    {"set_password",           Kind::Button,      0,   96,   73,  25, u"Set Pasword",  nullptr, 0,
     u"Αλλάζει τον κωδικό του ψευδωνύμου σας.Στο πλαίσιο δεξιά δώστε κωδικό"},
    {"set_language",           Kind::Button,      0,  128,   73,  25, u"Language",     nullptr, 0,
     u"Αλλάζει τη γλώσσα που χρησιμοποιούν οι υπηρεσίες όταν τις χρησιμοποιείτε.Δεξιά γραψτε 1 για Αγγλικά και 2 για Ελληνικά"},
    {"set_url",                Kind::Button,      0,  160,   73,  25, u"Set Url",      nullptr, 0,
     u"Συσχετίζει ένα URL με το ψευδώνυμό.Στο πλαίσιο δεξιά δώστε ένα URL"},
    {"set_email",              Kind::Button,      0,  192,   73,  25, u"Set Email",    nullptr, 0,
     u"Συσχετίζει ένα email με το ψευδώνυμό.Στο πλαίσιο δεξιά δώστε email"},
    {"set_kill",               Kind::Button,      0,  224,   73,  25, u"Set Kill ",    nullptr, 0,
     u"Ενεργοποιεί την αυτόματη προστασία με αποσύνδεση για το ψευδώνυμό σας.Στο πλαίσιο δεξια γράψτε on ή off"},
    {"set_secure",             Kind::Button,      0,  256,   73,  25, u"Set Secure",   nullptr, 0,
     u"Ασφαλίζει το ψευδώνημό σας σε σχέση με την διεύθυνσή.Στο πλαίσιο δεξιά γράψτε on ή off"},
    {"set_private",            Kind::Button,    176,  224,   73,  25, u"Private",      nullptr, 0,
     u"Εμποδίζει το ψευδώνυμό σας να εμφανίζεται με την εντολή /msg NickServ List.Στο πλαίσιο δεξιά γράψτε on ή off"},
    {"drop",                   Kind::Button,    176,  256,   73,  25, u"Drop",         nullptr, 0,
     u"Διαγράφει ένα ψευδώνυμο."},
    {"access_add",             Kind::Button,    176,   32,   73,  25, u"Access add",   nullptr, 0,
     u"Αλλάζει την λίστα πρόσβασης του ψευδωνύμου σας.Στο πλαίσιο δεξιά δώστε διευθύνση"},
    {"access_del",             Kind::Button,    176,   64,   73,  25, u"Access del",   nullptr, 0,
     u"Αναιρεί την προηγούμενη εντολή."},
    {"access_list",            Kind::Button,    176,   96,   73,  25, u"Access list",  nullptr, 0,
     u"Εμφανίζει την τρέχουσα λίστα πρόσβασης"},
    {"access_add.mask",        Kind::Edit,      256,   32,  121,  21, u"",             nullptr, 0},
    {"access_del.mask",        Kind::Edit,      256,   64,  121,  21, u"",             nullptr, 0},
    {"ghost",                  Kind::Button,    176,  128,   73,  25, u"Ghost",        nullptr, 0,
     u"Διακόπτει μια \"εικονική\" σύνδεση με το ψευδώνυμό σας.Στο πλαίσιο δεξιά δώστε ψευδώνυμό και κωδικό"},
    {"ghost.nick",             Kind::Edit,      256,  128,   65,  21, u"",             nullptr, 0},
    {"ghost.password",         Kind::Edit,      320,  128,   57,  21, u" ",            nullptr, kPwd},
    {"recover.nick",           Kind::Edit,      256,  160,   65,  21, u"",             nullptr, 0},
    {"recover.password",       Kind::Edit,      320,  160,   57,  21, u" ",            nullptr, kPwd},
    {"release.nick",           Kind::Edit,      256,  192,   65,  21, u"",             nullptr, 0},
    {"release.password",       Kind::Edit,      320,  192,   57,  21, u" ",            nullptr, kPwd},
    {"memo_send",              Kind::Button,    416,   32,   73,  25, u"Send",         nullptr, 0,
     u"Στέλνει ένα μήνυμα σε ένα ψευδώνυμο.(registered)"},
    {"memo_send.nick",         Kind::Edit,      496,   32,   65,  21, u"",             nullptr, 0},
    {"memo_read.number",       Kind::Edit,      496,  112,   33,  21, u"",             nullptr, 0},
    {"memo_del.number",        Kind::Edit,      496,  144,   33,  21, u"",             nullptr, 0},
    {"memo_list",              Kind::Button,    416,   80,   73,  25, u"List",         nullptr, 0,
     u"Εμφανίζει λίστα με τα μηνύματά σας."},
    {"memo_send.text",         Kind::Edit,      416,   56,  145,  21, u" ",            nullptr, 0},
    {"info",                   Kind::Button,    176,  288,   73,  25, u"Info",         nullptr, 0,
     u"Δινει πληροφορίες για το ψευδώνημο που εισάγετε, δεξιά στο πλαίσιο"},
    {"info.nick",              Kind::Edit,      256,  288,   73,  21, u"",             nullptr, 0},
    {"memo_set.option",        Kind::ComboBox,  496,  176,   81,  21, u"NOTIFY ",      nullptr, 0},
    {"memo_set.value",         Kind::ComboBox,  576,  176,   57,  21, u"ON",           nullptr, 0},
    {"memo_read",              Kind::Button,    416,  112,   73,  25, u"Read",         nullptr, 0,
     u"Γραψτε δεξια ενα νούμερο για να δείτε το memo που θελετε "},
    {"memo_del",               Kind::Button,    416,  144,   72,  25, u"Del",          nullptr, 0,
     u"Εμφανίζει το μήνυμα με τον αριθμό που θέλετε.Στο πλαίσιο δεξιά δώστε αριθμό ή γραψτε new για να δείτε το τελευταίο"},
    {"memo_set",               Kind::Button,    416,  176,   72,  25, u"Set",          nullptr, 0,
     u"Γραψτε /memoserv help στο status του mIRC σας για να δείτε τι μπορείτε να κάνετε με τις εντολές αυτες!"},
    {"recover",                Kind::Button,    176,  160,   73,  25, u"Recover",      nullptr, 0,
     u"Αποσύνδεση ενός άλλου χρήστη που έχει πάρει το ψευδώνυμό σας.Στο πλαίσιο δεξιά δώστε ψευδώνυμό και κωδικό"},
    {"release",                Kind::Button,    176,  192,   73,  25, u"Release",      nullptr, 0,
     u"Ανάκτηση της κατακράτησης του ψευδωνύμου,μετά από Recover. Στο πλαίσιο δεξιά δώστε ψευδώνυμό και κωδικό"},
    {"nickserv_heading",       Kind::Label,       8,    8,   57,  19, u"NickServ",     &kHeadingFont, 0},
    {"memoserv_heading",       Kind::Label,     424,    8,   63,  19, u"MemoServ",     &kHeadingGreekFont, 0},
    {"about_heading",          Kind::Label,     424,  208,   34,  16, u"Info",         &kInfoFont, 0},
    {"about_icon",             Kind::Image,     416,  224,   49,  49, u"",             nullptr, 0,
     u"Πληροφορίες για το πρόγραμμα"},
    {"hint_bar",               Kind::Panel,       0,  318,  639,  17, u" ",            &kHintFont, ui::kAlignBottom | ui::kLoweredInner},
};
// clang-format on

// The bar's text while the mouse is over the bare window: blank.
inline constexpr std::u16string_view kBareWindowHint = u" ";

// What each command button types: its prefix, then the texts of its fields
// in this order, then Enter ("" for no field).
// clang-format off
inline constexpr Command kCommands[] = {
    // button          prefix                      fields
    {"register",       "/nickserv register ",      {"register.password", ""}},
    {"identify",       "/nickserv id ",            {"identify.password", ""}},
    {"set_password",   "/nickserv set password ",  {"set_password.password", ""}},
    {"set_language",   "/nickserv set language ",  {"set_language.language", ""}},
    {"set_url",        "/nickserv set url ",       {"set_url.url", ""}},
    {"set_email",      "/nickserv set email ",     {"set_email.email", ""}},
    {"set_kill",       "/nickserv set Kill ",      {"set_kill.on_off", ""}},
    {"set_secure",     "/nickserv Set secure  ",   {"set_secure.on_off", ""}},
    {"access_add",     "/nickserv access add ",    {"access_add.mask", ""}},
    {"access_del",     "/nickserv access del ",    {"access_del.mask", ""}},
    {"access_list",    "/nickserv access list",    {"", ""}},
    {"ghost",          "/nickserv Ghost ",         {"ghost.nick", "ghost.password"}},
    {"recover",        "/nickserv Recover ",       {"recover.nick", "recover.password"}},
    {"release",        "/nickserv Release ",       {"release.nick", "release.password"}},
    {"set_private",    "/nickserv Set Private ",   {"set_private.on_off", ""}},
    {"drop",           "/nickserv Drop ",          {"", ""}},
    {"info",           "/nickserv info ",          {"info.nick", ""}},
    {"memo_send",      "/memoserv send ",          {"memo_send.nick", "memo_send.text"}},
    {"memo_list",      "/Memoserv List",           {"", ""}},
    {"memo_read",      "/Memoserv read ",          {"memo_read.number", ""}},
    {"memo_del",       "/Memoserv del ",           {"memo_del.number", ""}},
    {"memo_set",       "/Memoserv Set ",           {"memo_set.option", "memo_set.value"}},
};
// clang-format on

// What a screen reader calls each argument field: the fields sit beside
// their command's button, not beside a label, so each gets a name of its
// command and its role, in the language of the captions.
// clang-format off
inline constexpr ui::AccessibleName kFieldNames[] = {
    // field                   name
    {"register.password",      u"Register password"},
    {"identify.password",      u"Identify password"},
    {"set_password.password",  u"Set password new password"},
    {"set_language.language",  u"Language number"},
    {"set_url.url",            u"Set URL address"},
    {"set_email.email",        u"Set email address"},
    {"set_kill.on_off",        u"Set kill on or off"},
    {"set_secure.on_off",      u"Set secure on or off"},
    {"set_private.on_off",     u"Private on or off"},
    {"access_add.mask",        u"Access add mask"},
    {"access_del.mask",        u"Access del mask"},
    {"ghost.nick",             u"Ghost nick"},
    {"ghost.password",         u"Ghost password"},
    {"recover.nick",           u"Recover nick"},
    {"recover.password",       u"Recover password"},
    {"release.nick",           u"Release nick"},
    {"release.password",       u"Release password"},
    {"info.nick",              u"Info nick"},
    {"memo_send.nick",         u"Send nick"},
    {"memo_send.text",         u"Send memo"},
    {"memo_read.number",       u"Read number"},
    {"memo_del.number",        u"Del number"},
    {"memo_set.option",        u"Set option"},
    {"memo_set.value",         u"Set value"},
};
// clang-format on

inline constexpr ui::FormDesc kMainWindow{
    "TForm1",  // the window class other programs and the tests find us by
    u"[Quorvane] By Telmiro",
    ui::BorderStyle::Sizeable,
    ui::Position::Designed,
    54, 110, 639, 335,  // the client area; the outer size is the system frame's around it
    ui::FontDesc{u"MS Sans Serif", -11, false, ui::kDefaultCharset, ui::kWindowTextColor},
    13,
    633, 330,
    kMainWindowControls,
    false,
    kFieldNames,
};

// The command a button types, or nullptr.
constexpr const Command* findCommand(std::string_view button) {
    for (const Command& command : kCommands) {
        if (command.button == button) return &command;
    }
    return nullptr;
}

// The index in kCommands of the command whose argument field this is, or -1.
constexpr int commandIndexOfField(std::string_view field) {
    if (field.empty()) return -1;
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        for (const std::string_view name : kCommands[i].fields) {
            if (name == field) return static_cast<int>(i);
        }
    }
    return -1;
}

// The command whose argument field this is (Enter in it runs the command),
// or nullptr.
constexpr const Command* commandOfField(std::string_view field) {
    const int i = commandIndexOfField(field);
    return i < 0 ? nullptr : &kCommands[static_cast<std::size_t>(i)];
}

// The hint of a command's row: the text of its button's hint. It is what
// the bar shows when the keyboard (or a click) brings the focus to the
// button or to one of its fields, and what a screen reader reads after
// their names. Empty for every other control. (By index, as hasControl.)
constexpr std::u16string_view rowHint(std::string_view control) {
    int row = commandIndexOfField(control);
    for (std::size_t i = 0; i < std::size(kCommands) && row < 0; ++i) {
        if (kCommands[i].button == control) row = static_cast<int>(i);
    }
    const int id = row < 0 ? -1 : ui::controlId(kMainWindow, kCommands[static_cast<std::size_t>(row)].button);
    if (id < 0) return {};
    return kMainWindow.controls[static_cast<std::size_t>(id - ui::kFirstControlId)].hint;
}

// True when the window has a control of the name and kind. (By index: compilers may not compare the address of an inline table
// with null at compile time.)
constexpr bool hasControl(std::string_view name, Kind kind) {
    const int id = ui::controlId(kMainWindow, name);
    return id >= 0 && kMainWindow.controls[static_cast<std::size_t>(id - ui::kFirstControlId)].kind == kind;
}

// Every command names a button of the window, and fields that are edits or
// lists of it; no button has two commands.
constexpr bool everyCommandNamesItsControls() {
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        const Command& command = kCommands[i];
        if (!hasControl(command.button, Kind::Button)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kCommands[j].button == command.button) return false;
        }
        for (const std::string_view name : command.fields) {
            if (!name.empty() && !hasControl(name, Kind::Edit) && !hasControl(name, Kind::ComboBox)) return false;
        }
    }
    return true;
}
static_assert(everyCommandNamesItsControls(), "a command names a control the window does not have");

constexpr bool everyPrefixIsPlainAscii() {
    for (const Command& command : kCommands) {
        if (!isPlainAscii(command.prefix)) return false;
    }
    return true;
}
static_assert(everyPrefixIsPlainAscii(), "a command prefix holds a character that is not plain ASCII");

// Every argument field has one name, and every name is an argument field's;
// no two fields have the same name.
constexpr bool everyFieldHasOneName() {
    std::size_t fields = 0;
    for (const Command& command : kCommands) {
        for (const std::string_view name : command.fields) {
            if (name.empty()) continue;
            ++fields;
            if (ui::accessibleName(kMainWindow, name).empty()) return false;
        }
    }
    for (std::size_t i = 0; i < std::size(kFieldNames); ++i) {
        if (commandIndexOfField(kFieldNames[i].control) < 0 || kFieldNames[i].name.empty()) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kFieldNames[j].control == kFieldNames[i].control || kFieldNames[j].name == kFieldNames[i].name)
                return false;
        }
    }
    return fields == std::size(kFieldNames);
}
// Wherever Tab can bring the focus, the bar has a hint to show.
constexpr bool everyTabStopHasARowHint() {
    for (const ControlDesc& c : kMainWindowControls) {
        if (c.tabStop() && rowHint(c.name).empty()) return false;
    }
    return true;
}
static_assert(everyTabStopHasARowHint(), "a control Tab reaches belongs to no command row with a hint");

static_assert(everyFieldHasOneName(), "an argument field has no name, or two, or a name names no field");

}  // namespace app

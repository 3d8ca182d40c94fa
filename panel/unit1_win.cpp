// TForm1: the main window; see unit1_win.h.
#include "panel/unit1_win.h"

#include <array>
#include <vector>

#include "panel/commands.h"
#include "panel/form1_desc.h"
#include "panel/hints.h"
#include "shell/unit2_win.h"
#include "ui/error.h"
#include "ui/win32/app_win.h"

namespace panel {
namespace {

// How long the client may take to come to the front after activation.
constexpr unsigned kActivationTimeoutMs = 1000;

// Which handler each control's events run.
struct Events {
    std::string_view control;
    void (TForm1::*onClick)(ui::Control*);
    void (TForm1::*onMouseMove)(ui::Control*);
};

// clang-format off
constexpr std::array<Events, 26> kEvents = {{
    {"Button5",    &TForm1::Button5Click,    &TForm1::Button5MouseMove},
    {"Button1",    &TForm1::Button1Click,    &TForm1::Button1MouseMove},
    {"Button2",    &TForm1::Button2Click,    &TForm1::Button2MouseMove},
    {"Button14",   &TForm1::Button14Click,   &TForm1::Button14MouseMove},
    {"Button15",   &TForm1::Button15Click,   &TForm1::Button15MouseMove},
    {"Button16",   &TForm1::Button16Click,   &TForm1::Button16MouseMove},
    {"Button17",   &TForm1::Button17Click,   &TForm1::Button17MouseMove},
    {"Button18",   &TForm1::Button18Click,   &TForm1::Button18MouseMove},
    {"Button7",    &TForm1::Button7Click,    &TForm1::Button7MouseMove},
    {"Button8",    &TForm1::Button8Click,    &TForm1::Button8MouseMove},
    {"Button9",    &TForm1::Button9Click,    &TForm1::Button9MouseMove},
    {"Button10",   &TForm1::Button10Click,   &TForm1::Button10MouseMove},
    {"Button4",    &TForm1::Button4Click,    &TForm1::Button4MouseMove},
    {"Button23",   &TForm1::Button23Click,   &TForm1::Button23MouseMove},
    {"Button19",   &TForm1::Button19Click,   &TForm1::Button19MouseMove},
    {"Button6",    &TForm1::Button6Click,    &TForm1::Button6MouseMove},
    {"Button24",   &TForm1::Button24Click,   &TForm1::Button24MouseMove},
    {"Button13",   &TForm1::Button13Click,   &TForm1::Button13MouseMove},
    {"Button22",   &TForm1::Button22Click,   &TForm1::Button22MouseMove},
    {"Button25",   &TForm1::Button25Click,   &TForm1::Button25MouseMove},
    {"Button20",   &TForm1::Button20Click,   &TForm1::Button20MouseMove},
    {"Button21",   &TForm1::Button21Click,   &TForm1::Button21MouseMove},
    {"Button3",    &TForm1::Button3Click,    nullptr},
    {"Image1",     &TForm1::Image1Click,     &TForm1::Image1MouseMove},
    {"ComboBox43", &TForm1::ComboBox43Click, nullptr},
    {"",           nullptr,                  &TForm1::FormMouseMove},  // the window itself
}};
// clang-format on

const Events* eventsOf(std::string_view control) {
    for (const Events& e : kEvents) {
        if (e.control == control) return &e;
    }
    return nullptr;
}

// From the moment a command click is accepted until the command has been
// typed or given up, no second command may start: the lookup, the wait for
// the client and the typing all process messages. Two things hold for that
// whole time:
//  - our windows take no input (they still repaint): a click on them would
//    also take the foreground from the client;
//  - the running flag is set, for a click that reaches a button all the same
//    (a BM_CLICK sent to it, as accessibility tools do).
class CommandGuard {
public:
    explicit CommandGuard(bool& running) : running_(running) {
        running_ = true;
        EnumThreadWindows(GetCurrentThreadId(), &CommandGuard::disable, reinterpret_cast<LPARAM>(this));
    }
    ~CommandGuard() {
        for (const HWND hwnd : disabled_) {
            if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
        }
        running_ = false;
    }
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;

private:
    static BOOL CALLBACK disable(HWND hwnd, LPARAM self) {
        if (IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE);
            reinterpret_cast<CommandGuard*>(self)->disabled_.push_back(hwnd);
        }
        return TRUE;
    }
    bool& running_;
    std::vector<HWND> disabled_;
};

// A field's text, read straight into memory that is wiped when freed.
qv::SecretText fieldText(const ui::Control& field) {
    qv::SecretText text;
    const int length = GetWindowTextLengthW(field.hwnd());
    if (length <= 0) return text;
    text.resize(static_cast<std::size_t>(length) + 1);
    const int got = GetWindowTextW(field.hwnd(), reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

}  // namespace

TForm1::TForm1(ui::Application& app)
    : ui::Form(app, kForm1), platform_([&app] { app.ProcessMessages(); }), driver_(platform_) {}

// ---------------------------------------------------------------- driver

qv::WindowId TForm1::GetHandleFromWindowClass(std::u16string_view className) {
    return driver_.GetHandleFromWindowClass(className);
}

void TForm1::MakeWindowActive(qv::WindowId window) { driver_.MakeWindowActive(window); }

qv::TypeResult TForm1::SendKeys(qv::WindowId client, std::string_view keyText) {
    return driver_.SendKeys(client, keyText);
}

void TForm1::tell(std::u16string_view message) {
    platform_.beep();
    app().messageBox(message, u"Information", MB_OK | MB_ICONINFORMATION);
}

qv::WindowId TForm1::LocateClient() {
    ui::Control& edit1 = control("Edit1");
    edit1.setText(qv::handleToText(driver_.findClient()));
    return qv::handleFromText(edit1.text());
}

void TForm1::Button3Click(ui::Control* /*Sender*/) {
    if (LocateClient() == 0) tell(kMsgStartClientFirst);
}

// ---------------------------------------------------------------- commands

void TForm1::RunCommand(std::string_view button) {
    // A command is already under way: this click is not one more.
    if (commandRunning_) return;
    const CommandRow* row = findCommandRow(button);
    if (!row) throw ui::Error("No command row for " + std::string(button));

    qv::TypeResult result = qv::TypeResult::Done;
    std::u16string_view message;
    {
        const CommandGuard guard(commandRunning_);
        const qv::WindowId client = LocateClient();
        if (client == 0) {
            message = kMsgStartClientFirst;
        } else {
            MakeWindowActive(client);
            // Keystrokes go only to the client: wait until it is in front
            // with its input line focused.
            if (!driver_.waitUntilForeground(client, kActivationTimeoutMs)) {
                message = kMsgNotActivated;
            } else {
                const std::vector<CommandPart> parts =
                    composeCommand(*row, [this](std::string_view name) { return fieldText(control(name)); });
                for (const CommandPart& part : parts) {
                    result = part.kind == CommandPart::Kind::KeyText ? SendKeys(client, part.keyText)
                                                                     : driver_.typeText(client, part.characters.view());
                    if (result != qv::TypeResult::Done) break;
                }
                if (result == qv::TypeResult::FocusLost) message = kMsgFocusLost;
            }
        }
    }
    // Our windows take input again; the message box (modal) or the end of
    // the program follows with no message processed in between.
    if (result == qv::TypeResult::Refused)
        throw ui::Error("Windows did not accept the keystrokes; the command was not typed to the end");
    if (!message.empty()) {
        tell(message);
        return;
    }
    Close();
}

void TForm1::Button5Click(ui::Control* /*Sender*/) { RunCommand("Button5"); }
void TForm1::Button1Click(ui::Control* /*Sender*/) { RunCommand("Button1"); }
void TForm1::Button2Click(ui::Control* /*Sender*/) { RunCommand("Button2"); }
void TForm1::Button14Click(ui::Control* /*Sender*/) { RunCommand("Button14"); }
void TForm1::Button15Click(ui::Control* /*Sender*/) { RunCommand("Button15"); }
void TForm1::Button16Click(ui::Control* /*Sender*/) { RunCommand("Button16"); }
void TForm1::Button17Click(ui::Control* /*Sender*/) { RunCommand("Button17"); }
void TForm1::Button18Click(ui::Control* /*Sender*/) { RunCommand("Button18"); }
void TForm1::Button7Click(ui::Control* /*Sender*/) { RunCommand("Button7"); }
void TForm1::Button8Click(ui::Control* /*Sender*/) { RunCommand("Button8"); }
void TForm1::Button9Click(ui::Control* /*Sender*/) { RunCommand("Button9"); }
void TForm1::Button10Click(ui::Control* /*Sender*/) { RunCommand("Button10"); }
void TForm1::Button4Click(ui::Control* /*Sender*/) { RunCommand("Button4"); }
void TForm1::Button23Click(ui::Control* /*Sender*/) { RunCommand("Button23"); }
void TForm1::Button19Click(ui::Control* /*Sender*/) { RunCommand("Button19"); }
void TForm1::Button6Click(ui::Control* /*Sender*/) { RunCommand("Button6"); }
void TForm1::Button24Click(ui::Control* /*Sender*/) { RunCommand("Button24"); }
void TForm1::Button13Click(ui::Control* /*Sender*/) { RunCommand("Button13"); }
void TForm1::Button22Click(ui::Control* /*Sender*/) { RunCommand("Button22"); }
void TForm1::Button25Click(ui::Control* /*Sender*/) { RunCommand("Button25"); }
void TForm1::Button20Click(ui::Control* /*Sender*/) { RunCommand("Button20"); }
void TForm1::Button21Click(ui::Control* /*Sender*/) { RunCommand("Button21"); }

// ---------------------------------------------------------------- memo option lists

// The values of the NOTIFY option, in list order.
constexpr std::array<std::u16string_view, 4> kNotifyValues = {u"ON ", u"LOGON ", u"NEW ", u"OFF "};

void TForm1::FormCreate(ui::Control* /*Sender*/) {
    ui::Control& keyword = control("ComboBox43");
    keyword.addItem(u"NOTIFY ");
    keyword.addItem(u"LIMIT ");
    ui::Control& value = control("ComboBox44");
    for (const std::u16string_view item : kNotifyValues) value.addItem(item);
}

void TForm1::ComboBox43Click(ui::Control* /*Sender*/) {
    const ui::Control& keyword = control("ComboBox43");
    ui::Control& value = control("ComboBox44");
    if (keyword.text() == u"NOTIFY ") {
        value.clear();
        value.setText(u"ON ");
        for (const std::u16string_view item : kNotifyValues) value.addItem(item);
    }
    if (keyword.text() == u"LIMIT ") {
        value.clear();
        value.setText(u"1");
        for (int n = 1; n <= 20; ++n) value.addItem(ui::toU16(std::to_string(n) + " "));
    }
}

// ---------------------------------------------------------------- hint bar

void TForm1::ShowHint(std::string_view handler) { control("Panel_Info").setText(hintFor(handler)); }

void TForm1::FormMouseMove(ui::Control* /*Sender*/) { ShowHint("FormMouseMove"); }
void TForm1::Image1MouseMove(ui::Control* /*Sender*/) { ShowHint("Image1MouseMove"); }
void TForm1::Button5MouseMove(ui::Control* /*Sender*/) { ShowHint("Button5MouseMove"); }
void TForm1::Button1MouseMove(ui::Control* /*Sender*/) { ShowHint("Button1MouseMove"); }
void TForm1::Button2MouseMove(ui::Control* /*Sender*/) { ShowHint("Button2MouseMove"); }
void TForm1::Button14MouseMove(ui::Control* /*Sender*/) { ShowHint("Button14MouseMove"); }
void TForm1::Button15MouseMove(ui::Control* /*Sender*/) { ShowHint("Button15MouseMove"); }
void TForm1::Button16MouseMove(ui::Control* /*Sender*/) { ShowHint("Button16MouseMove"); }
void TForm1::Button17MouseMove(ui::Control* /*Sender*/) { ShowHint("Button17MouseMove"); }
void TForm1::Button18MouseMove(ui::Control* /*Sender*/) { ShowHint("Button18MouseMove"); }
void TForm1::Button7MouseMove(ui::Control* /*Sender*/) { ShowHint("Button7MouseMove"); }
void TForm1::Button8MouseMove(ui::Control* /*Sender*/) { ShowHint("Button8MouseMove"); }
void TForm1::Button9MouseMove(ui::Control* /*Sender*/) { ShowHint("Button9MouseMove"); }
void TForm1::Button10MouseMove(ui::Control* /*Sender*/) { ShowHint("Button10MouseMove"); }
void TForm1::Button4MouseMove(ui::Control* /*Sender*/) { ShowHint("Button4MouseMove"); }
void TForm1::Button23MouseMove(ui::Control* /*Sender*/) { ShowHint("Button23MouseMove"); }
void TForm1::Button19MouseMove(ui::Control* /*Sender*/) { ShowHint("Button19MouseMove"); }
void TForm1::Button6MouseMove(ui::Control* /*Sender*/) { ShowHint("Button6MouseMove"); }
void TForm1::Button24MouseMove(ui::Control* /*Sender*/) { ShowHint("Button24MouseMove"); }
void TForm1::Button13MouseMove(ui::Control* /*Sender*/) { ShowHint("Button13MouseMove"); }
void TForm1::Button22MouseMove(ui::Control* /*Sender*/) { ShowHint("Button22MouseMove"); }
void TForm1::Button25MouseMove(ui::Control* /*Sender*/) { ShowHint("Button25MouseMove"); }
void TForm1::Button20MouseMove(ui::Control* /*Sender*/) { ShowHint("Button20MouseMove"); }
void TForm1::Button21MouseMove(ui::Control* /*Sender*/) { ShowHint("Button21MouseMove"); }

// ---------------------------------------------------------------- about box

void TForm1::Image1Click(ui::Control* /*Sender*/) { app().CreateForm<shell::TAboutBox>(); }

// ---------------------------------------------------------------- event plumbing

void TForm1::onCreate() { FormCreate(nullptr); }

void TForm1::onClick(ui::Control& c) {
    if (const Events* e = eventsOf(c.name()); e && e->onClick && c.desc().kind != ui::Kind::ComboBox) (this->*e->onClick)(&c);
}

void TForm1::onSelect(ui::Control& list) {
    if (const Events* e = eventsOf(list.name()); e && e->onClick) (this->*e->onClick)(&list);
}

void TForm1::onMouseMove(ui::Control* c) {
    const Events* e = eventsOf(c ? c->name() : std::string_view{});
    if (e && e->onMouseMove) (this->*e->onMouseMove)(c);
}

bool TForm1::onMessage(UINT msg, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT& result) {
#if defined(QV_TEST_HOOKS)
    // Test builds only: lets the tests raise an error inside a handler.
    static const UINT raise = RegisterWindowMessageW(L"QuorvaneTestRaiseError");
    if (msg == raise) {
        result = 0;
        throw ui::Error("Test error raised on request");
    }
#else
    (void)msg;
    (void)result;
#endif
    return false;
}

}  // namespace panel

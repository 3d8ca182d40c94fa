// MainWindow; see main_window_win.h.
#include "app/main_window_win.h"

#include <array>
#include <string>
#include <vector>

#include "app/about_box_win.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "ui/application_win.h"
#include "ui/error.h"

namespace app {
namespace {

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

// The client keeps the front for as long as this lives (Application::keepInFront).
class KeptInFront {
public:
    KeptInFront(ui::Application& app, qv::ClientDriver& driver, qv::WindowId client) : app_(app) {
        app_.keepInFront([&driver, client] { driver.handFrontBack(client); });
    }
    ~KeptInFront() { app_.keepInFront(nullptr); }
    KeptInFront(const KeptInFront&) = delete;
    KeptInFront& operator=(const KeptInFront&) = delete;

private:
    ui::Application& app_;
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

MainWindow::MainWindow(ui::Application& app)
    : ui::Form(app, kMainWindow), platform_([&app] { app.processMessages(); }), driver_(platform_) {}

// Also in the hint bar: the box may open behind the client, which took the
// front with our keystrokes, and the bar shows what happened all the same.
void MainWindow::tell(std::u16string_view message) {
    control("hint_bar").setText(message);
    platform_.beep();
    app().messageBox(*this, message, u"Information", MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- commands

void MainWindow::run(const Command& command) {
    // A command is already under way: this click is not one more.
    if (commandRunning_) return;

    // A line longer than the network takes whole would be cut on its way:
    // it is not typed at all, and the client is neither looked up nor
    // brought forward. The fields keep their texts for the user to shorten.
    const qv::SecretText line =
        composeCommand(command, [this](std::string_view name) { return fieldText(control(name)); });
    if (!fitsOneIrcLine(line.view())) {
        tell(kMsgTooLong);
        return;
    }

    std::u16string_view message;
    {
        const CommandGuard guard(commandRunning_);
        message = type(line);
    }
    // Our windows take input again; the message box (modal) or the end of
    // the program follows with no message processed in between.
    if (!message.empty()) {
        tell(message);
        return;
    }
    close();
}

// Each step either leads to the next or says why nothing (more) was typed.
std::u16string_view MainWindow::type(const qv::SecretText& line) {
    const qv::WindowId client = driver_.findClient();
    if (client == 0) return kMsgStartClientFirst;
    // Windows drops keys sent into a program of a higher integrity level.
    if (driver_.runsHigher(client)) return kMsgClientElevated;
    // Enter pressed a focused button on its way down and may still be held:
    // held past the repeat delay, it would be repeated into the client mid
    // line; a held Shift or Ctrl would change the keys. Looked at before the
    // client is in front, while the keys are still ours to see.
    if (!driver_.waitForKeysUp()) return kMsgLetGoOfKeys;
    driver_.activate(client);
    // Keystrokes go only to the client: wait until it is in front with the
    // focus in one of its windows.
    if (!driver_.waitUntilForeground(client)) return kMsgNotActivated;
    // Our taskbar button clicked while the line is typed hands the front
    // straight back to the client.
    const KeptInFront kept(app(), driver_, client);
    return messageFor(driver_.typeLine(client, line.view()));
}

// ---------------------------------------------------------------- memo option lists

// The values of the NOTIFY option, in list order.
constexpr std::array<std::u16string_view, 4> kNotifyValues = {u"ON ", u"LOGON ", u"NEW ", u"OFF "};

void MainWindow::fillMemoLists() {
    ui::Control& option = control("memo_set.option");
    option.addItem(u"NOTIFY ");
    option.addItem(u"LIMIT ");
    ui::Control& value = control("memo_set.value");
    for (const std::u16string_view item : kNotifyValues) value.addItem(item);
}

// A pick in the option list gives the value list that option's values.
void MainWindow::refillMemoValues() {
    const std::u16string option = control("memo_set.option").text();
    ui::Control& value = control("memo_set.value");
    if (option == u"NOTIFY ") {
        value.clear();
        value.setText(u"ON ");
        for (const std::u16string_view item : kNotifyValues) value.addItem(item);
    }
    if (option == u"LIMIT ") {
        value.clear();
        value.setText(u"1");
        // "1 " to "20 ", written out digit by digit: std::to_string and a
        // conversion would cost the exe far more bytes.
        for (char16_t n = 1; n <= 20; ++n) {
            const char16_t tens = static_cast<char16_t>(u'0' + n / 10), ones = static_cast<char16_t>(u'0' + n % 10);
            const char16_t item[] = {n < 10 ? ones : tens, n < 10 ? u' ' : ones, u' '};
            value.addItem(std::u16string_view(item, n < 10 ? 2 : 3));
        }
    }
}

// ---------------------------------------------------------------- events

void MainWindow::onCreate() { fillMemoLists(); }

void MainWindow::onClick(ui::Control& c) {
    if (const Command* command = findCommand(c.name())) {
        run(*command);
    } else if (c.name() == "about_icon") {
        app().createForm<AboutBox>();
    }
}

// Enter in an argument field is a click on its command's button.
ui::Control* MainWindow::enterTarget(ui::Control& field) {
    const Command* command = commandOfField(field.name());
    return command ? &control(command->button) : nullptr;
}

void MainWindow::onSelect(ui::Control& list) {
    if (list.name() == "memo_set.option") refillMemoValues();
}

// The hint of the control under the mouse, or the bare window's (nullptr).
void MainWindow::onMouseMove(ui::Control* c) {
    const std::u16string_view hint = c ? c->desc().hint : kBareWindowHint;
    if (!hint.empty()) control("hint_bar").setText(hint);
}

// The focus brought by the user to a command's button or one of its fields.
void MainWindow::onFocus(ui::Control& c) {
    const std::u16string_view hint = rowHint(c.name());
    if (!hint.empty()) control("hint_bar").setText(hint);
}

std::u16string_view MainWindow::accessibleDescription(const ui::Control& c) const { return rowHint(c.name()); }

bool MainWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
#if defined(QV_TEST_HOOKS)
    // Test builds only: lets the tests raise an error inside a handler.
    static const UINT raise = RegisterWindowMessageW(L"QuorvaneTestRaiseError");
    if (msg == raise) {
        result = 0;
        throw ui::Error("Test error raised on request");
    }
    // Test builds only: sets a system colour (wParam: its index, lParam:
    // the colour) from this process, as a colour scheme picked while the
    // window is open. Wine keeps each process's system colours as it first
    // read them, so one set from another process never reaches this one.
    static const UINT setColor = RegisterWindowMessageW(L"QuorvaneTestSetSysColor");
    if (msg == setColor) {
        const int index = static_cast<int>(wp);
        const COLORREF color = static_cast<COLORREF>(lp);
        result = SetSysColors(1, &index, &color);
        return true;
    }
#else
    (void)msg;
    (void)wp;
    (void)lp;
    (void)result;
#endif
    return false;
}

}  // namespace app

// TForm1: the main window, its command rows and their handlers.
#pragma once

#include <string_view>

#include "driver/client.h"
#include "driver/win32/client_win.h"
#include "ui/win32/form_win.h"

namespace panel {

class TForm1 final : public ui::Form {
public:
    explicit TForm1(ui::Application& app);

    // The client driver's routines.
    qv::WindowId GetHandleFromWindowClass(std::u16string_view className);
    void MakeWindowActive(qv::WindowId window);
    qv::TypeResult SendKeys(qv::WindowId client, std::string_view keyText);

    // Finds the client's window and leaves its handle in Edit1; 0 when the
    // client is not running.
    qv::WindowId LocateClient();
    // The locate routine of the hidden button: as LocateClient, and tells
    // the user when the client is not running.
    void Button3Click(ui::Control* Sender);

    void FormCreate(ui::Control* Sender);
    void FormMouseMove(ui::Control* Sender);
    void ComboBox43Click(ui::Control* Sender);
    void Image1Click(ui::Control* Sender);
    void Image1MouseMove(ui::Control* Sender);

    // One click handler per command row.
    void Button5Click(ui::Control* Sender);
    void Button1Click(ui::Control* Sender);
    void Button2Click(ui::Control* Sender);
    void Button14Click(ui::Control* Sender);
    void Button15Click(ui::Control* Sender);
    void Button16Click(ui::Control* Sender);
    void Button17Click(ui::Control* Sender);
    void Button18Click(ui::Control* Sender);
    void Button7Click(ui::Control* Sender);
    void Button8Click(ui::Control* Sender);
    void Button9Click(ui::Control* Sender);
    void Button10Click(ui::Control* Sender);
    void Button4Click(ui::Control* Sender);
    void Button23Click(ui::Control* Sender);
    void Button19Click(ui::Control* Sender);
    void Button6Click(ui::Control* Sender);
    void Button24Click(ui::Control* Sender);
    void Button13Click(ui::Control* Sender);
    void Button22Click(ui::Control* Sender);
    void Button25Click(ui::Control* Sender);
    void Button20Click(ui::Control* Sender);
    void Button21Click(ui::Control* Sender);

    // One mouse-move handler per command button: shows its hint.
    void Button5MouseMove(ui::Control* Sender);
    void Button1MouseMove(ui::Control* Sender);
    void Button2MouseMove(ui::Control* Sender);
    void Button14MouseMove(ui::Control* Sender);
    void Button15MouseMove(ui::Control* Sender);
    void Button16MouseMove(ui::Control* Sender);
    void Button17MouseMove(ui::Control* Sender);
    void Button18MouseMove(ui::Control* Sender);
    void Button7MouseMove(ui::Control* Sender);
    void Button8MouseMove(ui::Control* Sender);
    void Button9MouseMove(ui::Control* Sender);
    void Button10MouseMove(ui::Control* Sender);
    void Button4MouseMove(ui::Control* Sender);
    void Button23MouseMove(ui::Control* Sender);
    void Button19MouseMove(ui::Control* Sender);
    void Button6MouseMove(ui::Control* Sender);
    void Button24MouseMove(ui::Control* Sender);
    void Button13MouseMove(ui::Control* Sender);
    void Button22MouseMove(ui::Control* Sender);
    void Button25MouseMove(ui::Control* Sender);
    void Button20MouseMove(ui::Control* Sender);
    void Button21MouseMove(ui::Control* Sender);

private:
    void onCreate() override;
    void onClick(ui::Control& control) override;
    void onMouseMove(ui::Control* control) override;
    void onSelect(ui::Control& list) override;
    bool onMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // The steps every command row runs: locate, activate, type, close.
    void RunCommand(std::string_view button);
    void ShowHint(std::string_view handler);
    void tell(std::u16string_view message);

    qv::Win32ClientPlatform platform_;
    qv::ClientDriver driver_;
    bool commandRunning_ = false;
};

}  // namespace panel

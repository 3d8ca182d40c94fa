// Quorvane: NickServ and MemoServ commands for mIRC, on buttons.
//
// The entry point: sets up the application, creates the main window and the
// About box, and runs the message loop until the main window closes.
#include <windows.h>

#include <exception>

#include "panel/unit1_win.h"
#include "shell/unit2_win.h"
#include "ui/win32/app_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    try {
        ui::Application app;
        app.Initialize(instance);
        app.setTitle(u"Quorvane");
        app.CreateForm<panel::TForm1>();
        app.CreateForm<shell::TAboutBox>();
        app.Run();
    } catch (const std::exception& e) {
        const std::u16string message = u"Quorvane could not start: " + ui::toU16(std::string_view(e.what()));
        MessageBoxW(nullptr, ui::wide(message), L"Quorvane", MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}

// Quorvane: NickServ and MemoServ commands for mIRC, on buttons.
//
// The entry point: sets up the application, creates the main window and the
// About box, and runs the message loop until the main window closes.
#include <windows.h>

#include <exception>

#include "app/about_box_win.h"
#include "app/main_window_win.h"
#include "app/res/resource.h"
#include "ui/application_win.h"
#include "ui/system_dll_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    ui::restrictDllSearch();
    try {
        ui::Application application;
        application.initialize(instance, IDI_QUORVANE);
        application.setTitle(u"Quorvane");
        application.createForm<app::MainWindow>();
        application.createForm<app::AboutBox>();
        application.run();
    } catch (const std::exception& e) {
        const std::u16string message = u"Quorvane could not start: " + ui::toU16(std::string_view(e.what()));
        MessageBoxW(nullptr, ui::wide(message), L"Quorvane", MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}

// Plain standard controls, for the accessibility tests to read beside the
// program's own: one window of class "QvPlainControls" with a push button,
// an edit, a password edit and a drop-down list, made with the classes and
// styles the program's form gives its controls, each field after a hidden
// label as the form has them, and no accessibility code of its own: what a
// screen reader reads of them is what this system gives any standard
// control.
//
//   plain_controls.exe [PASSWORD]   the password edit holds PASSWORD
//
// The controls' IDs are those of kPlain* in plain_controls.h. It runs until
// its window is closed or the process is ended.
#include <windows.h>
#include <shellapi.h>

#include "plain_controls.h"

namespace {

HWND make(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int id, int y,
          int height = 21) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_CLIPSIBLINGS | style, 8, y, 200, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// A field after its hidden label, as the form makes them.
HWND field(HWND parent, const wchar_t* label, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle,
           int id, int y, int height = 21) {
    make(parent, L"STATIC", label, SS_NOPREFIX, 0, -1, y);
    return make(parent, cls, text, WS_VISIBLE | WS_TABSTOP | style, exStyle, id, y, height);
}

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const wchar_t* password = argv && argc > 1 ? argv[1] : L"";

    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = plain::kClass;
    if (!RegisterClassW(&wc)) return 1;
    const HWND window = CreateWindowExW(0, plain::kClass, L"Plain controls", WS_OVERLAPPEDWINDOW, 0, 0, 240, 200,
                                        nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    make(window, L"BUTTON", plain::kButtonText, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, plain::kButton, 8, 24);
    field(window, plain::kEditLabel, L"EDIT", plain::kEditText, ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE,
          plain::kEdit, 40);
    const HWND secret = field(window, plain::kPasswordLabel, L"EDIT", password, ES_AUTOHSCROLL | ES_LEFT | ES_PASSWORD,
                              WS_EX_CLIENTEDGE, plain::kPassword, 70);
    SendMessageW(secret, EM_SETPASSWORDCHAR, '*', 0);
    const HWND list = field(window, plain::kListLabel, L"COMBOBOX", L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0,
                            plain::kList, 100, 120);
    SetWindowTextW(list, plain::kListText);
    ShowWindow(window, show);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    return 0;
}

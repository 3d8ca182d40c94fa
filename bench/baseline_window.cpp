// Baseline for the start-up and memory benchmarks: the simplest honest
// Unicode Win32 program that shows a window.  It registers a class, creates
// one visible overlapped window of the main window's size and place, and runs
// a GetMessage loop until the window is closed.  Whatever Quorvane costs on
// top of this is the cost of the program itself.
//
//   baseline_window.exe                    stays open until closed
//   baseline_window.exe --quit-when-shown  closes itself once it has painted
//
// With --quit-when-shown the window posts WM_CLOSE to itself after its first
// WM_PAINT has been handled, so a benchmark can time launch -> window shown
// -> exit from outside, without any test hooks.

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

namespace {

const wchar_t kClassName[] = L"QuorvaneBaselineWindow";

// Kept per window (GWLP_USERDATA), not in a global.
struct WindowState {
    bool quitWhenShown = false;
    bool closePosted = false;
};

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto *cs = reinterpret_cast<CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);  // the class brush has erased the background
        EndPaint(hwnd, &ps);
        auto *state = reinterpret_cast<WindowState *>(
            GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (state && state->quitWhenShown && !state->closePosted) {
            // Posted, not sent: the paint is complete and the window is on
            // screen before the close is handled.
            state->closePosted = true;
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool HasArgument(const wchar_t *wanted)
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return false;
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        if (lstrcmpW(argv[i], wanted) == 0)
            found = true;
    }
    LocalFree(argv);
    return found;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    WindowState state;
    state.quitWhenShown = HasArgument(L"--quit-when-shown");

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc))
        return 1;

    HWND hwnd = CreateWindowExW(0, kClassName, L"baseline", WS_OVERLAPPEDWINDOW,
                                54, 110, 647, 362, nullptr, nullptr, instance,
                                &state);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);

    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

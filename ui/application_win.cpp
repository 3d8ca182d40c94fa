// The application object; see application_win.h.
#include "ui/application_win.h"

#include "ui/accessible_win.h"
#include "ui/scaling.h"
#include "ui/form_win.h"

namespace ui {
namespace {

constexpr wchar_t kAppClass[] = L"TApplication";
// Posted to the application window: delete the form in lParam.
constexpr UINT kReleaseForm = WM_APP + 1;
// Posted to the application window: give the activation to the main form.
constexpr UINT kActivateMain = WM_APP + 2;
// Fires once a message box's own loop runs, its window shown.
constexpr UINT_PTR kBoxShownTimer = 1;

// How long a box waits for Enter and Space to be let go.
constexpr ULONGLONG kBoxKeysUpMs = 2000;

bool enterOrSpaceDown() {
    return (GetAsyncKeyState(VK_RETURN) & 0x8000) != 0 || (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0;
}

// Removes the key and mouse-button messages queued for our windows: they were
// meant for what was there before the box.
void dropQueuedInput() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void flashTaskbarButton(HWND hwnd, DWORD flags) {
    FLASHWINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.dwFlags = flags;
    FlashWindowEx(&info);
}

bool weAreInFront() {
    DWORD pid = 0;
    const HWND front = GetForegroundWindow();
    return front && GetWindowThreadProcessId(front, &pid) && pid == GetCurrentProcessId();
}

}  // namespace

std::u16string toU16(const wchar_t* s) {
    std::u16string out;
    for (; s && *s; ++s) out.push_back(static_cast<char16_t>(*s));
    return out;
}

std::u16string toU16(std::string_view utf8Ascii) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Ascii.data(), static_cast<int>(utf8Ascii.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Ascii.data(), static_cast<int>(utf8Ascii.size()), w.data(), n);
    return std::u16string(w.begin(), w.end());
}

std::u16string windowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, buffer.data(), length + 1);
    return std::u16string(buffer.begin(), buffer.begin() + got);
}

void throwLastError(const char* what) {
    const DWORD code = GetLastError();
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = what;
    if (message) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, message, -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, message, -1, utf8.data(), n, nullptr, nullptr);
        LocalFree(message);
        while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == '.')) utf8.pop_back();
        text += ": " + utf8;
    }
    throw Error(std::move(text));
}

Application::~Application() {
    // Forms first (their windows are owned by ours), then our window.
    forms_.clear();
    if (handle_) DestroyWindow(handle_);
    // No window is left for a screen reader to ask about.
    endAccessibility();
    if (picture_ && picture_ != icon(48)) DestroyIcon(picture_);
}

void Application::initialize(HINSTANCE instance, int iconId) {
    instance_ = instance;
    iconId_ = iconId;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hIcon = icon(GetSystemMetrics(SM_CXICON));
    wc.hIconSm = icon(GetSystemMetrics(SM_CXSMICON));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kAppClass;
    if (!RegisterClassExW(&wc)) throwLastError("Cannot register the application window class");

    // The application window owns every form, so the program has one taskbar
    // button: this window's, showing the title. It has no size of its own.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    handle_ = CreateWindowExW(0, kAppClass, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              x, y, 0, 0, nullptr, nullptr, instance, this);
    if (!handle_) throwLastError("Cannot create the application window");
}

void Application::setTitle(std::u16string_view title) {
    title_ = title;
    SetWindowTextW(handle_, wide(title_));
}

HICON Application::icon(int size) const {
    return static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(iconId_), IMAGE_ICON, size, size, LR_SHARED));
}

HICON Application::pictureIcon() {
    if (picture_) return picture_;
    // Walk the icon group for the 48 x 48 image with 8 bits per pixel.
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colors, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct GroupHeader {
        WORD reserved, type, count;
    };
#pragma pack(pop)
    HRSRC group = FindResourceW(instance_, MAKEINTRESOURCEW(iconId_), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    const auto* header = group ? static_cast<const GroupHeader*>(LockResource(LoadResource(instance_, group))) : nullptr;
    if (header) {
        const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
        for (WORD i = 0; i < header->count; ++i) {
            if (entries[i].width != 48 || entries[i].height != 48 || entries[i].bitCount != 8) continue;
            HRSRC image = FindResourceW(instance_, MAKEINTRESOURCEW(entries[i].id), MAKEINTRESOURCEW(3));  // RT_ICON
            if (!image) break;
            auto* bits = static_cast<BYTE*>(LockResource(LoadResource(instance_, image)));
            picture_ = CreateIconFromResourceEx(bits, SizeofResource(instance_, image), TRUE, 0x00030000, 48, 48, 0);
            break;
        }
    }
    if (!picture_) picture_ = icon(48);  // any 48 x 48 image will do
    return picture_;
}

void Application::adopt(std::unique_ptr<Form> form) {
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void Application::run() {
    if (mainForm_ && !terminated_) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        GetStartupInfoW(&si);
        const int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWNORMAL;
        if (show == SW_SHOWMINNOACTIVE || show == SW_SHOWMINIMIZED || show == SW_MINIMIZE) {
            // The main form stays hidden until the program is restored from
            // its taskbar button.
            ShowWindow(handle_, SW_SHOWMINNOACTIVE);
            minimized_ = true;
            hiddenOnMinimize_.push_back(mainForm_->hwnd());
        } else {
            ShowWindow(handle_, SW_SHOWNOACTIVATE);
            mainForm_->show(show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
            SetForegroundWindow(mainForm_->hwnd());
        }
    }
    while (!terminated_) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            terminated_ = true;
            break;
        }
        handleMessage(msg);
    }
}

bool Application::handleMessage(MSG& msg) {
    // A mouse move over a control reaches its form here, as it is taken from
    // the queue: controls such as buttons tell their parent nothing of it,
    // and subclassing every one of them would cost a round trip to the
    // server per control under Wine, at start-up.
    if (msg.message == WM_MOUSEMOVE) {
        if (Control* c = Form::controlOf(msg.hwnd)) c->form().mouseMoved(*c);
    }
    if (!dialogMessage(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

// Tab, Shift+Tab, Enter and the arrow keys move between a form's controls;
// Enter in a field may press the field's own button (Form::enterTarget).
bool Application::dialogMessage(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
    const HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    for (const auto& form : forms_) {
        if (form->hwnd() != top) continue;
        // Enter in a field with a button of its own, before the dialog keys
        // turn it into the default button's (which a form may not have).
        if (form->takeEnter(msg)) return true;
        if (!IsDialogMessageW(top, &msg)) return false;
        // Tab may have moved the focus to a control scrolled out of view.
        if (msg.message == WM_KEYDOWN) form->scrollIntoView(GetFocus());
        return true;
    }
    return false;
}

void Application::processMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        handleMessage(msg);
    }
}

void Application::terminate() { PostQuitMessage(0); }

bool Application::handFrontBack() {
    if (!handBack_) return false;
    // Handing back answers messages sent to us meanwhile, and one of them
    // may be a further activation: the first hand-back covers it.
    if (handingBack_) return true;
    handingBack_ = true;
    handBack_();
    handingBack_ = false;
    return true;
}

// A box's focused button takes Enter and Space on their way down, and a key
// held past the repeat delay is repeated by Windows into whatever has the
// focus, repeats included: a box opened while either is held (the Enter that
// ran a command, say) would close before the user could read it. So the box
// waits until both are up, our windows repainting meanwhile but taking no
// input, and what was queued for them before is dropped.
void Application::letGoBeforeABox() {
    const ULONGLONG deadline = GetTickCount64() + kBoxKeysUpMs;
    for (;;) {
        dropQueuedInput();
        if (!enterOrSpaceDown() || GetTickCount64() >= deadline) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE)) {
            if (msg.message == WM_QUIT) {
                // For the loop it was meant for.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            DispatchMessageW(&msg);
        }
    }
    dropQueuedInput();
}

int Application::messageBox(std::u16string_view text, std::u16string_view caption, UINT flags) {
    const std::u16string t(text), c(caption);
    letGoBeforeABox();
    // Task-modal with no owner: Windows disables all our top-level windows
    // and centres the box on the screen.
    return MessageBoxW(nullptr, wide(t), wide(c), flags | MB_TASKMODAL | MB_SETFOREGROUND);
}

int Application::messageBox(const Form& owner, std::u16string_view text, std::u16string_view caption, UINT flags) {
    const std::u16string t(text), c(caption);
    letGoBeforeABox();
    SetTimer(handle_, kBoxShownTimer, USER_TIMER_MINIMUM, nullptr);
    const int result = MessageBoxW(owner.hwnd(), wide(t), wide(c), flags | MB_APPLMODAL | MB_SETFOREGROUND);
    KillTimer(handle_, kBoxShownTimer);
    flashTaskbarButton(handle_, FLASHW_STOP);
    return result;
}

void Application::showError(std::u16string_view message) {
    messageBox(withFullStop(std::u16string(message)), title_, MB_OK | MB_ICONERROR);
}

void Application::showException(const std::exception& error) { showError(toU16(std::string_view(error.what()))); }

void Application::releaseForm(Form* form) { PostMessageW(handle_, kReleaseForm, 0, reinterpret_cast<LPARAM>(form)); }

void Application::deleteForm(const Form* form) {
    for (auto it = forms_.begin(); it != forms_.end(); ++it) {
        if (it->get() == form && form != mainForm_) {
            forms_.erase(it);
            return;
        }
    }
}

void Application::minimize() {
    if (minimized_) return;
    hiddenOnMinimize_.clear();
    for (const auto& form : forms_) {
        if (IsWindowVisible(form->hwnd())) {
            hiddenOnMinimize_.push_back(form->hwnd());
            ShowWindow(form->hwnd(), SW_HIDE);
        }
    }
    minimized_ = true;
    ShowWindow(handle_, SW_MINIMIZE);
}

void Application::restore() {
    if (!minimized_) return;
    minimized_ = false;
    ShowWindow(handle_, SW_RESTORE);
    for (const HWND hwnd : hiddenOnMinimize_) {
        if (IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    }
    hiddenOnMinimize_.clear();
    if (mainForm_) SetForegroundWindow(mainForm_->hwnd());
}

LRESULT CALLBACK Application::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    }
    auto* app = reinterpret_cast<Application*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!app) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        switch (msg) {
            case kReleaseForm:
                app->deleteForm(reinterpret_cast<Form*>(lp));
                return 0;
            case kActivateMain:
                if (app->mainForm_ && IsWindowVisible(app->mainForm_->hwnd())) {
                    const HWND main = app->mainForm_->hwnd();
                    // A main form disabled by a box it owns passes it on to
                    // the box; one disabled while a command runs takes none.
                    const HWND popup = GetLastActivePopup(main);
                    if (IsWindowEnabled(main)) {
                        SetActiveWindow(main);
                    } else if (popup != main && IsWindowEnabled(popup)) {
                        SetActiveWindow(popup);
                    }
                }
                return 0;
            case WM_TIMER:
                if (wp != kBoxShownTimer) break;
                KillTimer(hwnd, kBoxShownTimer);
                if (!weAreInFront()) flashTaskbarButton(hwnd, FLASHW_TRAY | FLASHW_TIMERNOFG);
                return 0;
            case WM_SYSCOMMAND:
                switch (wp & 0xFFF0) {
                    case SC_MINIMIZE: app->minimize(); return 0;
                    case SC_RESTORE: app->restore(); return 0;
                    case SC_CLOSE:
                        if (app->mainForm_) app->mainForm_->close();
                        return 0;
                    default: break;
                }
                break;
            case WM_ACTIVATE:
                if (LOWORD(wp) != WA_INACTIVE && app->handFrontBack()) return 0;
                // Clicking the taskbar button activates us: pass it on.
                if (LOWORD(wp) != WA_INACTIVE && !app->minimized_) PostMessageW(hwnd, kActivateMain, 0, 0);
                return 0;
            case WM_CLOSE:
                if (app->mainForm_) app->mainForm_->close();
                return 0;
            default:
                break;
        }
    } catch (const std::exception& e) {
        app->showException(e);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace ui

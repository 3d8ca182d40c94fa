// Baseline for the start-up benchmark: the same visible windows as Quorvane
// at start, made the way a hand-written Win32 program makes them. It is the
// floor no design of the form layer can go below: whatever Quorvane takes
// on top of it is the cost of our own code.
//
// Plain CreateWindowExW calls, no form layer: the main window of the same
// class style, size, place and caption, each visible control of the main
// window and of the About box with its class, style, size, text and font
// (each font made once), the two drop-down lists filled as the program
// fills them and sized to show eight items, the hint bar and the icon
// painted, label colours from WM_CTLCOLORSTATIC, and the About box shown at
// start behind the main window, as the program does. The fields that have no
// label of their own are named for screen readers the cheapest way plain
// Win32 has: a hidden static text just before each (Active Accessibility
// names an edit or a list after the static text that precedes it), as the
// program names them. The places, sizes and texts are read from the
// program's description tables (data only), so the two cannot drift apart.
// Built at 96 dpi sizes: run it at 96 dpi.
//
//   baseline_controls.exe       stays open until the main window is closed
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

#include "app/main_window.h"
#include "app/res/resource.h"
#include "app/about_box.h"

namespace {

const wchar_t kMainClass[] = L"QuorvaneBaselineControls";
const wchar_t kAboutClass[] = L"QuorvaneBaselineAbout";
const wchar_t kPanelClass[] = L"QuorvaneBaselinePanel";
const wchar_t kImageClass[] = L"QuorvaneBaselineImage";

// The fonts, made once each: the window font and the tables' own fonts.
struct Font {
    const ui::FontDesc* desc;
    HFONT handle;
};
Font g_fonts[8];
int g_fontCount = 0;
HFONT g_windowFont = nullptr;
HICON g_icon = nullptr;
HWND g_main = nullptr;

HFONT makeFont(const ui::FontDesc& f) {
    LOGFONTW lf{};
    lf.lfHeight = f.height;
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = f.charset;
    for (size_t i = 0; i < f.face.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = wchar_t(f.face[i]);
    return CreateFontIndirectW(&lf);
}

HFONT fontOf(const ui::FontDesc* f) {
    if (!f) return g_windowFont;
    for (int i = 0; i < g_fontCount; ++i)
        if (g_fonts[i].desc == f) return g_fonts[i].handle;
    g_fonts[g_fontCount] = {f, makeFont(*f)};
    return g_fonts[g_fontCount++].handle;
}

COLORREF colorOf(std::uint32_t c) {
    return (c & ui::kSystemColor) ? GetSysColor(int(c & 0xFF)) : COLORREF(c);
}

// A description's text as a NUL-terminated wide string.
struct Text {
    wchar_t s[128];
    explicit Text(std::u16string_view t) {
        size_t n = 0;
        for (; n < t.size() && n < 127; ++n) s[n] = wchar_t(t[n]);
        s[n] = 0;
    }
};

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        // Which control: the form by the parent, the entry by the ID.
        const ui::FormDesc& form = GetParent(hwnd) == g_main ? app::kMainWindow : app::kAboutBox;
        const ui::ControlDesc& d = form.controls[size_t(GetDlgCtrlID(hwnd) - ui::kFirstControlId)];
        const unsigned flags = d.flags;
        UINT edge = 0;
        if (flags & ui::kLoweredOuter) edge |= BDR_SUNKENOUTER;
        if (flags & ui::kRaisedInner) edge |= BDR_RAISEDINNER;
        if ((flags & ui::kLoweredInner) && !(flags & ui::kLoweredOuter)) edge |= BDR_SUNKENOUTER;
        if (edge) DrawEdge(dc, &rc, edge, BF_RECT);
        wchar_t text[256];
        if (GetWindowTextW(hwnd, text, 256) > 0) {
            HGDIOBJ old = SelectObject(dc, fontOf(d.font));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, colorOf(d.font ? d.font->color : form.font.color));
            DrawTextW(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ImageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawIconEx(dc, 0, 0, g_icon, 48, 48, 0, nullptr, DI_NORMAL);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Label colours: each label's font colour on the button face.
LRESULT colorStatic(const ui::FormDesc& form, HWND parent, WPARAM wp, LPARAM lp) {
    const int index = GetDlgCtrlID(reinterpret_cast<HWND>(lp)) - ui::kFirstControlId;
    const ui::FontDesc* f = index >= 0 && size_t(index) < form.controls.size() ? form.controls[size_t(index)].font : nullptr;
    (void)parent;
    HDC dc = reinterpret_cast<HDC>(wp);
    SetTextColor(dc, colorOf(f ? f->color : form.font.color));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CTLCOLORSTATIC: return colorStatic(app::kMainWindow, hwnd, wp, lp);
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT CALLBACK AboutProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CTLCOLORSTATIC: return colorStatic(app::kAboutBox, hwnd, wp, lp);
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void addControls(HWND parent, const ui::FormDesc& form, HINSTANCE instance) {
    int id = ui::kFirstControlId;
    for (const ui::ControlDesc& d : form.controls) {
        const int thisId = id++;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (d.tabStop() ? WS_TABSTOP : 0);
        DWORD ex = 0;
        const wchar_t* cls = L"STATIC";
        int width = d.width, height = d.height;
        switch (d.kind) {
            case ui::Kind::Button: cls = L"BUTTON"; style |= (d.flags & ui::kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; break;
            case ui::Kind::Edit:
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL | ((d.flags & ui::kPassword) ? ES_PASSWORD : 0);
                ex = WS_EX_CLIENTEDGE;
                break;
            case ui::Kind::ComboBox: cls = L"COMBOBOX"; style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL; height += 8 * 13 + 2; break;
            case ui::Kind::Label:
                style |= SS_NOTIFY | SS_NOPREFIX | ((d.flags & ui::kWordWrap) ? SS_LEFT : SS_LEFTNOWORDWRAP);
                // Room for the text in whichever font stands in for the
                // designed one; the label's background is the window's, so
                // the extra width does not show. (The program sizes its
                // labels to their text.)
                if (!(d.flags & ui::kWordWrap)) width += 64;
                break;
            case ui::Kind::Panel: cls = kPanelClass; break;
            case ui::Kind::Image: cls = kImageClass; break;
        }
        if (const std::u16string_view name = ui::accessibleName(form, d.name); !name.empty()) {
            const Text label(name);
            CreateWindowExW(0, L"STATIC", label.s, WS_CHILD | SS_NOPREFIX, d.left, d.top, d.width, d.height, parent,
                            reinterpret_cast<HMENU>(INT_PTR(-1)), instance, nullptr);
        }
        const Text text(d.text);
        HWND c = CreateWindowExW(ex, cls, text.s, style, d.left, d.top, width, height, parent,
                                 reinterpret_cast<HMENU>(INT_PTR(thisId)), instance, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(d.font)), FALSE);
        if (d.kind == ui::Kind::Edit && (d.flags & ui::kPassword)) SendMessageW(c, EM_SETPASSWORDCHAR, L'*', 0);
        if (d.kind == ui::Kind::ComboBox) {
            SendMessageW(c, CB_SETITEMHEIGHT, 0, 13);
            SendMessageW(c, CB_SETITEMHEIGHT, WPARAM(-1), d.height - 6);
            // The drop-down list sized again once the item heights are set:
            // the size given at creation leaves it short of eight items.
            SetWindowPos(c, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowTextW(c, text.s);  // a combo box takes no text from CreateWindowEx
        }
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    g_icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_QUORVANE), IMAGE_ICON, 48, 48, 0));
    g_windowFont = makeFont(app::kMainWindow.font);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = kPanelClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = ImageProc;
    wc.lpszClassName = kImageClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = AboutProc;
    wc.lpszClassName = kAboutClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = kMainClass;
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_QUORVANE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (!RegisterClassExW(&wc)) return 1;

    // A hidden owner for both windows, so the About box can lie beneath the
    // main window (an owned window always lies above its owner).
    HWND owner = CreateWindowExW(0, kAboutClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    const ui::FormDesc& m = app::kMainWindow;
    const Text caption(m.caption);
    HWND main = CreateWindowExW(0, kMainClass, caption.s, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, m.left, m.top, m.width,
                                m.height, owner, nullptr, instance, nullptr);
    if (!main) return 1;
    g_main = main;
    addControls(main, m, instance);
    HWND notify = GetDlgItem(main, ui::controlId(m, "memo_set.option"));
    for (const wchar_t* item : {L"NOTIFY ", L"LIMIT "}) SendMessageW(notify, CB_ADDSTRING, 0, LPARAM(item));
    HWND value = GetDlgItem(main, ui::controlId(m, "memo_set.value"));
    for (const wchar_t* item : {L"ON ", L"LOGON ", L"NEW ", L"OFF "}) SendMessageW(value, CB_ADDSTRING, 0, LPARAM(item));

    // The About box: shown at once, as the program shows its own at start.
    const ui::FormDesc& a = app::kAboutBox;
    RECT rc{0, 0, a.width, a.height};
    const DWORD aboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&rc, aboutStyle, FALSE, WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    const Text aboutCaption(a.caption);
    HWND about = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE, kAboutClass, aboutCaption.s, aboutStyle,
                                 (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                                 owner, nullptr, instance, nullptr);
    if (!about) return 1;
    addControls(about, a, instance);
    ShowWindow(about, SW_SHOWNORMAL);
    UpdateWindow(about);

    ShowWindow(main, showCommand);
    UpdateWindow(main);
    SetForegroundWindow(main);
    SetFocus(GetNextDlgTabItem(main, nullptr, FALSE));

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(GetAncestor(msg.hwnd ? msg.hwnd : main, GA_ROOT), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

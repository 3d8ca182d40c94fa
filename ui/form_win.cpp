// Forms and controls; see form_win.h.
#include "ui/form_win.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "ui/accessible_win.h"
#include "ui/application_win.h"
#include "ui/colors.h"
#include "ui/scaling.h"

namespace ui {
namespace {

static_assert(kMsgSysColorChange == WM_SYSCOLORCHANGE && kMsgSettingChange == WM_SETTINGCHANGE &&
              kSetHighContrast == SPI_SETHIGHCONTRAST && kColorWindowText == COLOR_WINDOWTEXT &&
              kColorButtonFace == COLOR_BTNFACE && kSystemColorCount == COLOR_MENUBAR + 1);

#if defined(QV_TEST_HOOKS)
// Test builds only: high contrast's state as a test set it with the message
// "QuorvaneTestHighContrast" (wParam 0: the system's answer, 1: off, 2: on),
// read in place of the system's on the next change; Wine cannot turn high
// contrast on.
WPARAM testHighContrast = 0;
#endif

constexpr wchar_t kPanelClass[] = L"TPanel";
constexpr wchar_t kImageClass[] = L"TImage";
constexpr wchar_t kPasswordChar = L'*';
// An open drop-down list shows this many items before it scrolls.
constexpr int kDropDownItems = 8;
constexpr int kDesignItemHeight = 13;

void registerClassOnce(const wchar_t* name, WNDPROC proc, HINSTANCE instance, HICON icon, HICON smallIcon) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, name, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    if (!RegisterClassExW(&wc)) throwLastError("Cannot register a window class");
}

// Height of the digit 0 in the font: the text height the layout is made for.
int measureTextHeight(HFONT font) {
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, L"0", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cy;
}

// The size of a label that fits its text: the text's width and the font's
// line height. Measured on one device context that the caller keeps for
// all the labels of a form (each GetDC/ReleaseDC pair costs).
SIZE measureText(HDC dc, HFONT font, const std::u16string& text) {
    const HGDIOBJ old = SelectObject(dc, font);
    RECT rc{0, 0, 0, 0};
    if (!text.empty()) DrawTextW(dc, wide(text), -1, &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    return SIZE{rc.right, tm.tmHeight};
}

}  // namespace

// ---------------------------------------------------------------- Control

void Control::attach(HWND hwnd, HFONT ownFont) {
    hwnd_ = hwnd;
    ownFont_ = ownFont;
}

std::u16string Control::text() const { return windowText(hwnd_); }

void Control::setText(std::u16string_view text) {
    const std::u16string value(text);
    // Setting the text a control already shows changes nothing and does not
    // redraw it.
    if (windowText(hwnd_) == value) return;
    SetWindowTextW(hwnd_, wide(value));
}

void Control::addItem(std::u16string_view item) {
    const std::u16string value(item);
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(value)));
}

void Control::clear() {
    SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    SetWindowTextW(hwnd_, L"");
}

int Control::itemCount() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); }

std::u16string Control::itemText(int index) const {
    const auto length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    return std::u16string(buffer.begin(), buffer.begin() + length);
}

int Control::selectedIndex() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)); }

// ---------------------------------------------------------------- Form

Form::Form(Application& app, const FormDesc& desc) : app_(app), desc_(desc) {}

Form::~Form() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    controls_.clear();
    for (const auto& f : fonts_) DeleteObject(f.second);
    if (font_) DeleteObject(font_);
}

template <class F>
void Form::guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        app_.showException(e);
    } catch (...) {
        app_.showError(u"An unexpected error occurred");
    }
}

HFONT Form::makeFont(const FontDesc& font, int height) const {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = font.charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::size_t n = std::min<std::size_t>(font.face.size(), LF_FACESIZE - 1);
    for (std::size_t i = 0; i < n; ++i) lf.lfFaceName[i] = static_cast<wchar_t>(font.face[i]);
    HFONT result = CreateFontIndirectW(&lf);
    if (!result) throwLastError("Cannot create a font");
    return result;
}

void Form::create() {
    const HINSTANCE instance = app_.instance();
    // A dialog shows no icon in its caption.
    const bool dialog = desc_.border == BorderStyle::Dialog;
    const HICON bigIcon = dialog ? nullptr : app_.icon(GetSystemMetrics(SM_CXICON));
    const HICON smallIcon = dialog ? nullptr : app_.icon(GetSystemMetrics(SM_CXSMICON));
    const std::u16string className = toU16(desc_.className);
    registerClassOnce(wide(className), windowProc, instance, bigIcon, smallIcon);
    registerClassOnce(kPanelClass, customProc, instance, nullptr, nullptr);
    registerClassOnce(kImageClass, customProc, instance, nullptr, nullptr);

    // The window font follows the screen density; the layout follows the
    // window font's text height.
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    font_ = makeFont(desc_.font, fontHeightForDpi(desc_.font.height, dpi_));
    textHeight_ = measureTextHeight(font_);
    const Rect range = scaleEdges(Rect{0, 0, desc_.scrollWidth, desc_.scrollHeight}, textHeight_, desc_.designTextHeight);
    rangeWidth_ = range.right;
    rangeHeight_ = range.bottom;

    DWORD style = 0, exStyle = 0;
    RECT rc{0, 0, desc_.width, desc_.height};
    if (desc_.border == BorderStyle::Sizeable) {
        style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    } else {
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        // A dialog's client size is part of its layout and scales with it.
        const Rect client = scaleEdges(Rect{0, 0, desc_.width, desc_.height}, textHeight_, desc_.designTextHeight);
        rc = RECT{0, 0, client.right, client.bottom};
    }
    // The frame is the system's: its caption and borders differ between
    // Windows versions, themes and densities (Windows 10 and 11 draw a
    // thicker one than older systems did), and a fixed outer size would
    // leave the client area short of the content on a thicker frame.
    AdjustWindowRectEx(&rc, style, FALSE, exStyle);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    int x = desc_.left, y = desc_.top;
    if (desc_.position == Position::ScreenCenter) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }

    const std::u16string caption(desc_.caption);
    hwnd_ = CreateWindowExW(exStyle, wide(className), wide(caption), style, x, y, width, height, app_.handle(), nullptr,
                            instance, this);
    if (!hwnd_) throwLastError("Cannot create a window");
    readSystemColors();
    createControls();
    updateScrollBars();
    onCreate();
    if (desc_.visible) show(SW_SHOWNORMAL);
}

// A control's own font: made once per description font and shared by every
// control that uses it (the About box's labels share one).
HFONT Form::fontFor(const FontDesc& font) {
    for (const auto& f : fonts_) {
        if (f.first == &font) return f.second;
    }
    const HFONT made = makeFont(font, mulDiv(font.height, textHeight_, desc_.designTextHeight));
    fonts_.emplace_back(&font, made);
    return made;
}

void Form::createControls() {
    const HINSTANCE instance = app_.instance();
    // For sizing labels to their text: one device context for all of them.
    HDC measuring = nullptr;
    int id = kFirstControlId;
    controls_.reserve(desc_.controls.size());
    for (const ControlDesc& d : desc_.controls) {
        auto control = std::make_unique<Control>(*this, d, id);
        Rect r = scaleEdges(Rect{d.left, d.top, d.left + d.width, d.top + d.height}, textHeight_, desc_.designTextHeight);
        const HFONT ownFont = d.font ? fontFor(*d.font) : nullptr;
        const HFONT font = ownFont ? ownFont : font_;
        const std::u16string text(d.text);

        // A control with an accessible name gets a hidden label just before
        // it. Screen readers name an edit or a list after the static text that
        // precedes it among its siblings (Active Accessibility looks back
        // with GW_HWNDPREV and stops at the previous tab stop); a hidden one
        // counts, and shows nothing, takes no focus and no mouse. Created
        // here, it lies right before its control in that order.
        if (const std::u16string_view name = accessibleName(desc_, d.name); !name.empty()) {
            const std::u16string label(name);
            const HWND hidden = CreateWindowExW(0, L"STATIC", wide(label), WS_CHILD | SS_NOPREFIX, r.left, r.top,
                                                r.width(), r.height(), hwnd_, reinterpret_cast<HMENU>(INT_PTR{-1}),
                                                instance, nullptr);
            if (!hidden) throwLastError("Cannot create a control");
        }

        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | (d.tabStop() ? WS_TABSTOP : 0);
        DWORD exStyle = 0;
        const wchar_t* cls = nullptr;
        switch (d.kind) {
            case Kind::Button:
                cls = L"BUTTON";
                style |= (d.flags & kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
                break;
            case Kind::Edit:
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL | ES_LEFT | ((d.flags & kPassword) ? ES_PASSWORD : 0);
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case Kind::ComboBox: {
                cls = L"COMBOBOX";
                style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
                // The window's height is the closed box plus its drop-down list.
                const int itemHeight = mulDiv(kDesignItemHeight, textHeight_, desc_.designTextHeight);
                r.bottom = r.top + r.height() + kDropDownItems * itemHeight + 2;
                break;
            }
            case Kind::Label:
                cls = L"STATIC";
                // SS_NOTIFY: a label takes the mouse itself instead of passing
                // moves to the window behind it.
                style |= SS_NOTIFY | SS_NOPREFIX | ((d.flags & kWordWrap) ? SS_LEFT : SS_LEFTNOWORDWRAP);
                if (!(d.flags & (kNoAutoSize | kWordWrap))) {
                    if (!measuring) measuring = GetDC(nullptr);
                    const SIZE size = measureText(measuring, font, text);
                    r.right = r.left + size.cx;
                    r.bottom = r.top + size.cy;
                }
                break;
            case Kind::Panel:
                cls = kPanelClass;
                break;
            case Kind::Image:
                cls = kImageClass;
                break;
        }
        HWND hwnd = CreateWindowExW(exStyle, cls, wide(text), style, r.left, r.top, r.width(), r.height(), hwnd_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (!hwnd) {
            if (measuring) ReleaseDC(nullptr, measuring);
            throwLastError("Cannot create a control");
        }
        // The control is found again by its ID (see controlOf), not through
        // a pointer stored in its window: under Wine, storing one is a
        // round trip to the server per control.
        control->attach(hwnd, ownFont);
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

        if (d.kind == Kind::Edit) {
            SendMessageW(hwnd, EM_LIMITTEXT, 0, 0);  // no length limit
            if (d.flags & kPassword) SendMessageW(hwnd, EM_SETPASSWORDCHAR, kPasswordChar, 0);
        } else if (d.kind == Kind::ComboBox) {
            const int itemHeight = mulDiv(kDesignItemHeight, textHeight_, desc_.designTextHeight);
            SendMessageW(hwnd, CB_SETITEMHEIGHT, 0, itemHeight);
            // The closed height as designed: size the selection field so that
            // field and border make it. Some systems add to the field height
            // they are given, so measure, set, and correct once.
            const int wanted = scaleEdges(Rect{d.left, d.top, d.left + d.width, d.top + d.height}, textHeight_,
                                          desc_.designTextHeight).height();
            for (int pass = 0; pass < 3; ++pass) {
                RECT wr{};
                GetWindowRect(hwnd, &wr);
                const int off = (wr.bottom - wr.top) - wanted;
                if (off == 0) break;
                const auto field = static_cast<int>(SendMessageW(hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
                SendMessageW(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field - off);
            }
            // The drop-down list: room for kDropDownItems items below the
            // closed box as it came out (a system may keep it higher than
            // wanted for its font). Sized after the item heights are set, as
            // some systems size it only then.
            RECT closed{};
            GetWindowRect(hwnd, &closed);
            SetWindowPos(hwnd, nullptr, 0, 0, r.width(),
                         std::max<int>(wanted, closed.bottom - closed.top) + kDropDownItems * itemHeight + 2,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowTextW(hwnd, wide(text));
        }
        controls_.push_back(std::move(control));
        // Once the form knows the control: its subclass finds it by its ID.
        if (d.tabStop() && !accessibleDescription(*controls_.back()).empty()) describe(*controls_.back());
        ++id;
    }
    if (measuring) ReleaseDC(nullptr, measuring);
}

Control& Form::control(std::string_view name) {
    for (const auto& c : controls_) {
        if (c->name() == name) return *c;
    }
    throw Error("No control named " + std::string(name));
}

Control* Form::controlById(int id) {
    const int index = id - kFirstControlId;
    if (index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
    return controls_[static_cast<std::size_t>(index)].get();
}

Control* Form::controlOf(HWND hwnd) {
    // A control is a child window; its parent is its form's window, which
    // keeps the form, and its ID is its place in the form's table. (For a
    // top-level window GetParent may give its owner, which is no form.)
    if (!hwnd || !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    // Only a window of our form class keeps a Form in its user data: the
    // message loop asks this of any child window of the thread, a dialog's
    // or a combo box's among them.
    const HWND parent = GetParent(hwnd);
    if (!parent || GetWindowLongPtrW(parent, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Form::windowProc))
        return nullptr;
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(parent, GWLP_USERDATA));
    if (!form || form->hwnd_ != parent) return nullptr;
    Control* c = form->controlById(GetDlgCtrlID(hwnd));
    return c && c->hwnd() == hwnd ? c : nullptr;
}

Control* Form::controlByHwnd(HWND hwnd) {
    for (const auto& c : controls_) {
        if (c->hwnd() == hwnd) return c.get();
    }
    return nullptr;
}

void Form::show(int showCommand) {
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
}

void Form::close() {
    if (this == app_.mainForm()) {
        CloseAction action = CloseAction::Hide;
        onClose(action);
        if (action != CloseAction::None) app_.terminate();
        return;
    }
    CloseAction action = CloseAction::Hide;
    onClose(action);
    if (action == CloseAction::None) return;
    ShowWindow(hwnd_, SW_HIDE);
    if (action == CloseAction::Free) app_.releaseForm(this);
}

// ---------------------------------------------------------------- scrolling

void Form::updateScrollBars() {
    if (desc_.border != BorderStyle::Sizeable || sizing_ > 0) return;
    ++sizing_;
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    // The client size the window would have with no scroll bars.
    const int fullWidth = rc.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int fullHeight = rc.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    const ScrollBars bars = scrollBarsFor(fullWidth, fullHeight, rangeWidth_, rangeHeight_,
                                          GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    const int x = std::min(scrollX_, maxScroll(rangeWidth_, bars.clientWidth));
    const int y = std::min(scrollY_, maxScroll(rangeHeight_, bars.clientHeight));
    scrollTo(x, y);

    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = rangeWidth_ - 1;
    si.nPage = static_cast<UINT>(bars.horizontal ? bars.clientWidth : rangeWidth_);
    si.nPos = scrollX_;
    SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
    si.nMax = rangeHeight_ - 1;
    si.nPage = static_cast<UINT>(bars.vertical ? bars.clientHeight : rangeHeight_);
    si.nPos = scrollY_;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    layoutAligned();
    --sizing_;
}

void Form::scrollTo(int x, int y) {
    const int dx = scrollX_ - x, dy = scrollY_ - y;
    if (dx == 0 && dy == 0) return;
    scrollX_ = x;
    scrollY_ = y;
    ScrollWindowEx(hwnd_, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    SetScrollPos(hwnd_, SB_HORZ, scrollX_, TRUE);
    SetScrollPos(hwnd_, SB_VERT, scrollY_, TRUE);
    layoutAligned();
}

void Form::scrollIntoView(HWND child) {
    if (!child || !IsChild(hwnd_, child) || desc_.border != BorderStyle::Sizeable) return;
    RECT client{}, r{};
    GetClientRect(hwnd_, &client);
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    int x = scrollX_, y = scrollY_;
    if (r.right > client.right) x += r.right - client.right;
    if (r.left - (x - scrollX_) < 0) x += r.left - (x - scrollX_);
    if (r.bottom > client.bottom) y += r.bottom - client.bottom;
    if (r.top - (y - scrollY_) < 0) y += r.top - (y - scrollY_);
    x = std::clamp(x, 0, maxScroll(rangeWidth_, client.right));
    y = std::clamp(y, 0, maxScroll(rangeHeight_, client.bottom));
    scrollTo(x, y);
}

void Form::onScroll(int bar, int request) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(hwnd_, bar, &si);
    const int line = mulDiv(8, textHeight_, desc_.designTextHeight);
    const int page = static_cast<int>(si.nPage);
    int pos = si.nPos;
    switch (request) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = si.nMax; break;
        default: return;
    }
    const int limit = std::max(0, si.nMax + 1 - page);
    pos = std::clamp(pos, 0, limit);
    if (bar == SB_HORZ) scrollTo(pos, scrollY_);
    else scrollTo(scrollX_, pos);
}

void Form::layoutAligned() {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    for (const auto& c : controls_) {
        if (!(c->desc().flags & kAlignBottom)) continue;
        const int height = mulDiv(c->desc().height, textHeight_, desc_.designTextHeight);
        const Rect r = bottomAligned(rc.right, rc.bottom, rangeWidth_, rangeHeight_, height, scrollX_, scrollY_);
        SetWindowPos(c->hwnd(), nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// ---------------------------------------------------------------- painting

void Form::readSystemColors() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    colors_.highContrast =
        SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
#if defined(QV_TEST_HOOKS)
    if (testHighContrast) colors_.highContrast = testHighContrast == 2;
#endif
    for (std::uint32_t i = 0; i < kSystemColorCount; ++i) colors_.colors[i] = GetSysColor(static_cast<int>(i));
}

void Form::paintPanel(const Control& c, HDC dc) {
    RECT rc{};
    GetClientRect(c.hwnd(), &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    const unsigned flags = c.desc().flags;
    UINT edge = 0;
    if (flags & kLoweredOuter) edge |= BDR_SUNKENOUTER;
    if (flags & kRaisedInner) edge |= BDR_RAISEDINNER;
    if ((flags & kLoweredInner) && !(flags & kLoweredOuter)) edge |= BDR_SUNKENOUTER;
    if (edge) DrawEdge(dc, &rc, edge, BF_RECT);
    const std::u16string text = c.text();
    if (text.empty()) return;
    const HGDIOBJ old = SelectObject(dc, c.ownFont() ? c.ownFont() : font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor(c.desc().font ? c.desc().font->color : desc_.font.color, colors_));
    // One line, centred; a text wider than the bar is cut at both ends.
    DrawTextW(dc, wide(text), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

void Form::paintImage(HDC dc) {
    const int size = 48;  // the icon is drawn at its own size
    if (const HICON icon = app_.pictureIcon()) DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
}

// ---------------------------------------------------------------- messages

LRESULT CALLBACK Form::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* form = reinterpret_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    LRESULT result = 0;
    bool handled = false;
    form->guarded([&] {
        result = form->handle(msg, wp, lp);
        handled = true;
    });
    return handled ? result : 0;
}

LRESULT Form::handle(UINT msg, WPARAM wp, LPARAM lp) {
#if defined(QV_TEST_HOOKS)
    // Test builds only: lets the tests run out of memory inside a handler.
    // An allocation no machine can satisfy, through the global operator new
    // that every container uses (called by name, so it cannot be left out):
    // the largest object there may be, larger than a 32-bit process's whole
    // address space can hold in one piece (half of it, 1 GB, a 32-bit
    // process under WoW64 is given).
    static const UINT outOfMemory = RegisterWindowMessageW(L"QuorvaneTestRunOutOfMemory");
    if (msg == outOfMemory) {
        void* huge = ::operator new(static_cast<std::size_t>(PTRDIFF_MAX));
        ::operator delete(huge);
        return 0;
    }
    static const UINT highContrast = RegisterWindowMessageW(L"QuorvaneTestHighContrast");
    if (msg == highContrast) {
        testHighContrast = wp;
        return 0;
    }
#endif
    LRESULT own = 0;
    if (onMessage(msg, wp, lp, own)) return own;
    switch (msg) {
        case WM_COMMAND: {
            const int id = LOWORD(wp);
            const int code = HIWORD(wp);
            if (lp == 0 || id == IDOK || id == IDCANCEL) {
                // Enter and Escape from the dialog keys: Enter presses the
                // default button, if the form has one; Escape does nothing.
                if (id == IDOK && defaultButtonId()) {
                    if (Control* c = controlById(defaultButtonId())) onClick(*c);
                }
                return 0;
            }
            Control* c = controlById(id);
            if (!c) return 0;
            if (c->desc().kind == Kind::Button && code == BN_CLICKED) {
                onClick(*c);
            } else if (c->desc().kind == Kind::ComboBox && code == CBN_SELCHANGE) {
                // The list's text is the picked item's text before its handler runs.
                const int index = c->selectedIndex();
                if (index >= 0) SetWindowTextW(c->hwnd(), wide(c->itemText(index)));
                onSelect(*c);
            }
            return 0;
        }
        case DM_GETDEFID:
            return defaultButtonId() ? MAKELRESULT(defaultButtonId(), DC_HASDEFID) : 0;
        case WM_MOUSEMOVE:
            onMouseMove(nullptr);
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            Control* c = controlByHwnd(reinterpret_cast<HWND>(lp));
            const FontDesc* font = c ? c->desc().font : nullptr;
            SetTextColor(dc, textColor(font ? font->color : desc_.font.color, colors_));
            SetBkColor(dc, backgroundColor(colors_));
            // The system's own brush: it takes a changed colour by itself.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            // Both come to top-level windows only: the form repaints its
            // controls too. The standard controls read the system's colours
            // as they paint; the labels and panels take them from colors_.
            if (colorsChangeWith(msg, wp)) {
                readSystemColors();
                RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
            break;
        case WM_ACTIVATE:
            // Activated while a command types elsewhere: the front goes back.
            if (LOWORD(wp) != WA_INACTIVE && app_.handFrontBack()) return 0;
            if (LOWORD(wp) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            } else if (!HIWORD(wp)) {
                // Back to the control that had the focus, or the first in
                // the keyboard order.
                HWND target = lastFocus_;
                if (!target || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
                    target = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
                // The program's own move, not the user's: no hint follows it.
                restoringFocus_ = true;
                if (target) SetFocus(target);
                restoringFocus_ = false;
            }
            return 0;
        case WM_SIZE:
            updateScrollBars();
            return 0;
        case WM_HSCROLL:
            onScroll(SB_HORZ, LOWORD(wp));
            return 0;
        case WM_VSCROLL:
            onScroll(SB_VERT, LOWORD(wp));
            return 0;
        case WM_MOUSEWHEEL: {
            const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            GetScrollInfo(hwnd_, SB_VERT, &si);
            const int limit = std::max(0, si.nMax + 1 - static_cast<int>(si.nPage));
            scrollTo(scrollX_, std::clamp(scrollY_ - notches * 3 * textHeight_, 0, limit));
            return 0;
        }
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_MINIMIZE && this == app_.mainForm()) {
                app_.minimize();
                return 0;
            }
            break;
        case WM_CLOSE:
            close();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool Form::takeEnter(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
    Control* field = controlOf(msg.hwnd);
    if (!field) {
        // The edit part of a drop-down list is the list's child.
        field = controlOf(GetParent(msg.hwnd));
        if (field && field->desc().kind != Kind::ComboBox) field = nullptr;
    }
    if (!field || &field->form() != this) return false;
    if (field->desc().kind == Kind::ComboBox) {
        // An open list: Enter picks the item and closes it, as always.
        if (SendMessageW(field->hwnd(), CB_GETDROPPEDSTATE, 0, 0)) return false;
    } else if (field->desc().kind != Kind::Edit) {
        return false;
    }
    Control* target = nullptr;
    guarded([&] { target = enterTarget(*field); });
    if (!target || !IsWindowEnabled(target->hwnd())) return false;
    // A held key repeats: one press, one click.
    const bool repeated = (msg.lParam & (LPARAM{1} << 30)) != 0;
    if (!repeated) guarded([&] { onClick(*target); });
    return true;
}

// The panel and the image are windows of our own.
void Form::mouseMoved(Control& c) {
    guarded([&] { onMouseMove(&c); });
}

void Form::focusMovedTo(HWND focus) {
    Control* c = controlOf(focus);
    if (!c) {
        // The edit part of a drop-down list is the list's child.
        c = controlOf(GetParent(focus));
        if (c && c->desc().kind != Kind::ComboBox) c = nullptr;
    }
    if (c && !c->form().restoringFocus_) c->form().guarded([&] { c->form().onFocus(*c); });
}

LRESULT CALLBACK Form::customProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Control* c = controlOf(hwnd);
    if (!c) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    bool handled = false;
    Form& form = c->form();
    form.guarded([&] {
        result = form.handleCustom(*c, hwnd, msg, wp, lp);
        handled = true;
    });
    return handled ? result : 0;
}

LRESULT Form::handleCustom(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const bool image = c.desc().kind == Kind::Image;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (image) paintImage(dc);
            else paintPanel(c, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_LBUTTONDOWN:
            if (image) SetCapture(hwnd);
            return 0;
        case WM_LBUTTONUP:
            if (image && GetCapture() == hwnd) {
                ReleaseCapture();
                RECT rc{};
                GetClientRect(hwnd, &rc);
                const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
                if (PtInRect(&rc, pt)) onClick(c);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace ui

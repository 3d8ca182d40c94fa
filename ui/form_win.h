// Forms and controls over raw Win32, built from a FormDesc.
//
// A Form owns its window and its controls. Events reach the form's virtual
// handlers (onClick, onMouseMove, ...), which a derived form overrides and
// tells the controls apart by their names. Every handler runs inside a guard that shows an escaping
// error in the application's error box, so no exception crosses a window
// procedure.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/colors.h"
#include "ui/desc.h"

namespace ui {

class Application;
class Form;

class Control {
public:
    Control(Form& form, const ControlDesc& desc, int id) : form_(form), desc_(desc), id_(id) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::string_view name() const { return desc_.name; }
    const ControlDesc& desc() const { return desc_; }
    HWND hwnd() const { return hwnd_; }
    int id() const { return id_; }
    Form& form() const { return form_; }

    std::u16string text() const;
    void setText(std::u16string_view text);

    // Drop-down lists.
    void addItem(std::u16string_view item);
    void clear();  // text and items
    int itemCount() const;
    std::u16string itemText(int index) const;
    int selectedIndex() const;

    // Set up by the form. The font is the form's (shared, not owned).
    void attach(HWND hwnd, HFONT ownFont);
    HFONT ownFont() const { return ownFont_; }

    // Where a subclass of the control's window (part 0) or of a drop-down
    // list's edit part (part 1) hands its messages on (see describe()).
    WNDPROC nextProc(int part) const { return nextProc_[part]; }
    void setNextProc(int part, WNDPROC proc) { nextProc_[part] = proc; }
    // How that window carries its description: 0 not yet asked for, 1 as an
    // annotation of Windows' own object, -1 in an object of ours.
    int annotated(int part) const { return annotated_[part]; }
    void setAnnotated(int part, int how) { annotated_[part] = static_cast<signed char>(how); }

private:
    Form& form_;
    const ControlDesc& desc_;
    int id_;
    HWND hwnd_ = nullptr;
    HFONT ownFont_ = nullptr;
    WNDPROC nextProc_[2] = {};
    signed char annotated_[2] = {};
};

enum class CloseAction { None, Hide, Free };

class Form {
public:
    Form(Application& app, const FormDesc& desc);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    // Builds the window and its controls, then runs onCreate; shows the
    // window if its description says it is visible.
    void create();
    HWND hwnd() const { return hwnd_; }
    Application& app() const { return app_; }
    const FormDesc& desc() const { return desc_; }

    Control& control(std::string_view name);
    Control* controlById(int id);
    Control* controlByHwnd(HWND hwnd);
    // The control of one of our forms that has this window, or nullptr.
    static Control* controlOf(HWND hwnd);

    // Closes as the close action says: the main form ends the program.
    void close();
    void show(int showCommand);

    // Text height of the window font and the factor the layout was scaled by.
    int textHeight() const { return textHeight_; }
    int dpi() const { return dpi_; }

    // Scrolls the form so that the child window is wholly in view.
    void scrollIntoView(HWND child);

    // The control that gets the focus when the form is activated again.
    HWND lastFocus() const { return lastFocus_; }

    // The window got the focus (its WM_SETFOCUS): tells its form, if it is
    // one of our controls or a drop-down list's edit part, unless the form
    // is putting the focus back itself. Whatever moved it (a key, a mouse
    // button, a control's own handling of a message, a screen reader), the
    // window learns of it here and only here.
    static void focusMovedTo(HWND focus);

    // What a screen reader reads after the control's name (its accessible
    // description); empty: none of our own. Asked once as the controls are
    // made, and again whenever a screen reader asks.
    virtual std::u16string_view accessibleDescription(const Control& /*control*/) const { return {}; }

protected:
    virtual void onCreate() {}
    virtual void onClose(CloseAction& /*action*/) {}
    virtual void onClick(Control& /*control*/) {}
    virtual void onMouseMove(Control* /*control, nullptr for the form*/) {}
    // The user moved the focus to the control: with a key, a click, a
    // right-button release (an edit's context menu) or through a screen
    // reader (for a drop-down list, into its edit part); not called when
    // the program moves it (a window activated again, a box closed).
    virtual void onFocus(Control& /*control*/) {}
    virtual void onSelect(Control& /*list*/) {}
    // The default button: Enter presses it (0 for none).
    virtual int defaultButtonId() const { return 0; }
    // The button that Enter in this field (an edit, or a drop-down list
    // whose list is closed) presses, as a click would; nullptr: Enter does
    // there what it does in any dialog.
    virtual Control* enterTarget(Control& /*field*/) { return nullptr; }
    // Sees every message of the form first; true when it handled it.
    virtual bool onMessage(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT& /*result*/) { return false; }

private:
    friend class Application;
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK customProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    // The mouse moved over the control (the application's loop tells us).
    void mouseMoved(Control& c);
    // A key message on its way to one of our windows: true when it was
    // Enter in a field with an Enter target, which then has had it.
    bool takeEnter(const MSG& msg);
    LRESULT handleCustom(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    template <class F>
    void guarded(F&& f);
    HFONT makeFont(const FontDesc& font, int height) const;
    HFONT fontFor(const FontDesc& font);
    void createControls();
    void updateScrollBars();
    void scrollTo(int x, int y);
    void onScroll(int bar, int request);
    void layoutAligned();
    // Reads high contrast's state and the system colours into colors_.
    void readSystemColors();
    void paintPanel(const Control& c, HDC dc);
    void paintImage(HDC dc);

    Application& app_;
    const FormDesc& desc_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    int textHeight_ = 13;
    int rangeWidth_ = 0, rangeHeight_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    int sizing_ = 0;
    HWND lastFocus_ = nullptr;
    bool restoringFocus_ = false;  // while WM_ACTIVATE puts the focus back
    std::vector<std::unique_ptr<Control>> controls_;
    // What the labels and panels paint with: read as the window is made and
    // again whenever the system's colours or high contrast change.
    SystemColors colors_;
    // The controls' own fonts, one per description font.
    std::vector<std::pair<const FontDesc*, HFONT>> fonts_;
};

}  // namespace ui

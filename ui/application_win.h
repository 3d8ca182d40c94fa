// The application object: the hidden owner window that carries the program's
// title and taskbar button, the forms, the message loop and the default error
// box.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/error.h"

namespace ui {

class Form;

class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // iconId: the resource ID of the program's icon group.
    void initialize(HINSTANCE instance, int iconId);
    void setTitle(std::u16string_view title);
    const std::u16string& title() const { return title_; }

    // Builds a form and adopts it; the first form created is the main form.
    template <class F, class... Args>
    F* createForm(Args&&... args) {
        auto form = std::make_unique<F>(*this, std::forward<Args>(args)...);
        F* raw = form.get();
        adopt(std::move(form));
        raw->create();
        return raw;
    }

    // Shows the main form in the start-up show state and runs the message
    // loop until Terminate takes effect.
    void run();
    // Handles every pending message, then returns. A quit request is only
    // noted; run ends when control is back in its loop.
    void processMessages();
    // Asks the program to end; takes effect back in the message loop.
    void terminate();
    bool terminated() const { return terminated_; }

    // The error box of the default error handler.
    void showException(const std::exception& error);
    void showError(std::u16string_view message);

    // A task-modal box: the program's other windows take no input until it
    // closes. Every box opens only once Enter and Space are up (for at most
    // two seconds), and input queued before it is dropped: a held key would
    // be repeated into its button and close it unread.
    int messageBox(std::u16string_view text, std::u16string_view caption, UINT flags);
    // A box owned by the form, modal to it. Windows lets a process that did
    // not receive the last input bring no window to the front, so the box
    // may open behind another program's window: our taskbar button then
    // flashes until the box is closed or we are brought forward.
    int messageBox(const Form& owner, std::u16string_view text, std::u16string_view caption, UINT flags);

    HWND handle() const { return handle_; }
    HINSTANCE instance() const { return instance_; }
    Form* mainForm() const { return mainForm_; }
    HICON icon(int size) const;
    // The program's picture as the windows show it: the 48 x 48, 256-colour
    // image of the icon.
    HICON pictureIcon();

    // A form closed with the free action is deleted once its handler has
    // returned.
    void releaseForm(Form* form);
    void minimize();
    void restore();
    bool minimized() const { return minimized_; }

    // While a command types into another program's window, that window must
    // keep the front and the keyboard: an activation of ours meanwhile (our
    // taskbar button clicked, which Windows may carry out on this window or
    // on the main form in its place) calls handBack, which gives the front
    // straight back to it. An empty function: none.
    void keepInFront(std::function<void()> handBack) { handBack_ = std::move(handBack); }
    // Called as one of our windows is activated: true when the activation
    // was handed back (keepInFront), and the window is to do nothing more
    // with it.
    bool handFrontBack();

private:
    void letGoBeforeABox();
    void adopt(std::unique_ptr<Form> form);
    bool handleMessage(MSG& msg);
    bool dialogMessage(MSG& msg);
    void deleteForm(const Form* form);
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    HINSTANCE instance_ = nullptr;
    int iconId_ = 0;
    HWND handle_ = nullptr;
    std::u16string title_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool minimized_ = false;
    std::vector<HWND> hiddenOnMinimize_;
    HICON picture_ = nullptr;
    std::function<void()> handBack_;
    bool handingBack_ = false;
};

// Between std::u16string and Windows' wide strings.
inline const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
std::u16string toU16(const wchar_t* s);
std::u16string toU16(std::string_view utf8Ascii);
std::u16string windowText(HWND hwnd);

// Raises an Error with the Windows error of the failed call.
[[noreturn]] void throwLastError(const char* what);

}  // namespace ui

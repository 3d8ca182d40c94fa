// See quorvane_app.h.
#include "quorvane_app.h"

#include <stdexcept>

#include "app/main_window.h"
#include "ui/desc.h"

namespace qve2e {

// Found when the test runs (e2e::programExe, which also checks that it is of
// the bitness the run asks for): beside the test exe in the test
// download, through e2e-locations.txt in a build tree.
std::wstring quorvaneExe() { return e2e::programExe(QV_EXE_NAME); }

QuorvaneApp::QuorvaneApp(WORD show, HANDLE token) : process_(quorvaneExe(), {}, show, token) {
    form_ = e2e::waitTopLevel(L"TForm1", process_.pid());
    if (!form_) throw std::runtime_error("Quorvane's main window did not appear");
    // The main window exists before it is shown; wait until start-up is
    // over: the window shown, the About box up and the program waiting for
    // input.
    const bool minimized = show == SW_SHOWMINNOACTIVE || show == SW_SHOWMINIMIZED || show == SW_MINIMIZE;
    if (!minimized && !e2e::waitFor([&] { return e2e::isVisible(form_); }))
        throw std::runtime_error("Quorvane's main window was not shown");
    if (!e2e::waitFor([&] { return aboutBox() != nullptr; })) throw std::runtime_error("the About box did not appear");
    if (WaitForInputIdle(process_.handle(), DWORD(e2e::kDefaultTimeout.count())) != 0)
        throw std::runtime_error("Quorvane did not finish starting");
    // A program takes the front at start only when the one that started it
    // may give it (SetForegroundWindow's Remarks: "the calling process was
    // started by the foreground process", or that process received the last
    // input): the test is not the foreground process once a window of
    // another has come forward. Then the user sees its taskbar button flash
    // and clicks the window: so does the test.
    if (minimized) return;
    const HWND fg = e2e::foregroundWindow();
    if (fg && e2e::processOf(fg) == process_.pid()) {
        // It took the front from a stand-in, which the next command brings
        // forward again.
        e2e::syncStandIns();
        return;
    }
    e2e::refusedForeground("the front for Quorvane's first window (started behind a " +
                           (fg ? e2e::narrow(e2e::className(fg)) : std::string("desktop")) +
                           "); brought forward by a click");
    // The main window, the one in front of the About box at start.
    if (!e2e::activate(form_)) throw std::runtime_error("Quorvane's window did not come to the front after a click");
}

HWND QuorvaneApp::owner() const { return GetWindow(form_, GW_OWNER); }

HWND QuorvaneApp::control(std::string_view name) const {
    const int id = ui::controlId(app::kMainWindow, name);
    if (id < 0) throw std::runtime_error("no control named " + std::string(name));
    HWND h = e2e::child(form_, id);
    if (!h) throw std::runtime_error("control not found: " + std::string(name));
    return h;
}

HWND QuorvaneApp::aboutBox() const {
    for (HWND w : e2e::topLevelWindows(process_.pid())) {
        if (e2e::className(w) == L"TAboutBox" && e2e::isVisible(w)) return w;
    }
    return nullptr;
}

int QuorvaneApp::aboutBoxCount() const {
    int n = 0;
    for (HWND w : e2e::topLevelWindows(process_.pid())) {
        if (e2e::className(w) == L"TAboutBox" && e2e::isVisible(w)) ++n;
    }
    return n;
}

void QuorvaneApp::dismissAbout() {
    const HWND box = aboutBox();
    if (!box) return;
    const int before = aboutBoxCount();
    e2e::clickCenter(GetDlgItem(box, ui::kFirstControlId));  // "ok" is the first control
    if (!e2e::waitFor([&] { return aboutBoxCount() == before - 1; }))
        throw std::runtime_error("the About box did not close");
    if (!e2e::activate(form_)) throw std::runtime_error("the main window did not come to the front");
}

// Clicks into a field (once it is under the cursor) and waits until it has
// the focus and its window is the foreground window, so keys go to it. The
// window is brought to the front first and its activation waited for: under
// Wine an activation still being handled can take the focus back from a
// click that came right after it.
static HWND focusField(const QuorvaneApp& app, std::string_view field) {
    const HWND h = app.control(field);
    if (!e2e::activate(app.form())) throw std::runtime_error("the main window did not come to the front");
    e2e::clickCenter(h);
    if (e2e::waitFor([&] { return e2e::focusedWindow(app.form()) == h && e2e::foregroundWindow() == app.form(); }))
        return h;
    const HWND fg = e2e::foregroundWindow();
    throw std::runtime_error("the field did not take the focus: " + std::string(field) + " (foreground " +
                             (fg ? e2e::narrow(e2e::className(fg)) : std::string("none")) + ")");
}

void QuorvaneApp::fill(std::string_view field, const std::wstring& text) {
    const HWND h = focusField(*this, field);
    e2e::pressKey(VK_END);
    const std::wstring expected = e2e::windowText(h) + text;
    e2e::typeText(text);
    if (!e2e::waitFor([&] { return e2e::windowText(h) == expected; }))
        throw std::runtime_error("the field did not take the text: " + std::string(field));
}

void QuorvaneApp::replace(std::string_view field, const std::wstring& text) {
    const HWND h = focusField(*this, field);
    // Select everything with Home and Shift+End, then type over it.
    e2e::pressKey(VK_HOME);
    e2e::pressKey(VK_END, e2e::kShift);
    if (text.empty()) e2e::pressKey(VK_DELETE);
    else e2e::typeText(text);
    if (!e2e::waitFor([&] { return e2e::windowText(h) == text; }))
        throw std::runtime_error("the field did not take the text: " + std::string(field));
}

void QuorvaneApp::click(std::string_view name) { e2e::clickCenter(control(name)); }

std::wstring QuorvaneApp::text(std::string_view name) const { return e2e::windowText(control(name)); }

}  // namespace qve2e

// Drives the real Quorvane.exe from an end-to-end test: start it, find its
// windows and controls by the names of its own description, fill fields and
// click as a user would.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "harness.h"

namespace qve2e {

class QuorvaneApp {
public:
    // Starts the exe with the show state and waits until the main window and
    // the start-up About box are up.
    // token: runs the program with it (see e2e::Process).
    explicit QuorvaneApp(WORD show = SW_SHOWNORMAL, HANDLE token = nullptr);

    e2e::Process& process() { return process_; }
    HWND form() const { return form_; }          // MainWindow
    HWND owner() const;                          // the application window
    HWND control(std::string_view name) const;   // a control of the main window by name
    HWND aboutBox() const;                       // the newest About box, or nullptr
    int aboutBoxCount() const;

    // Closes the start-up About box with its OK button and makes the main
    // window the foreground window.
    void dismissAbout();
    // Clicks into a field, goes to its end and types the text.
    void fill(std::string_view field, const std::wstring& text);
    // Replaces a field's text: click, select all, type.
    void replace(std::string_view field, const std::wstring& text);
    void click(std::string_view control);
    std::wstring text(std::string_view control) const;
    // The exit code once the program has ended.
    std::optional<DWORD> waitExit(e2e::Ms timeout = e2e::kDefaultTimeout) { return process_.waitExit(timeout); }

private:
    e2e::Process process_;
    HWND form_ = nullptr;
};

// The path of the exe under test (Quorvane.exe, or for the suites that need
// test hooks Quorvane-testhooks.exe), found at run time.
std::wstring quorvaneExe();

}  // namespace qve2e

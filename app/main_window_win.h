// MainWindow: the main window. A click on a command button, or Enter in one
// of its fields, types that command into the IRC client and ends the
// program; the mouse over a button or the icon shows its hint in the bar at
// the bottom, and so does the focus brought to a command's button or field
// (its row's hint, which screen readers read as their description).
#pragma once

#include <string_view>

#include "app/command_line.h"
#include "driver/client.h"
#include "driver/client_win.h"
#include "ui/form_win.h"

namespace app {

class MainWindow final : public ui::Form {
public:
    explicit MainWindow(ui::Application& app);

private:
    void onCreate() override;
    void onClick(ui::Control& control) override;
    void onMouseMove(ui::Control* control) override;
    void onFocus(ui::Control& control) override;
    std::u16string_view accessibleDescription(const ui::Control& control) const override;
    void onSelect(ui::Control& list) override;
    ui::Control* enterTarget(ui::Control& field) override;
    bool onMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // Locates the client, brings it to the front, types the command and
    // closes the window; or tells the user why not and stays.
    void run(const Command& command);
    // The steps of run while our windows take no input: the message to show,
    // or nothing once the line was entered.
    std::u16string_view type(const qv::SecretText& line);
    // Shows the message in the hint bar, beeps and shows it in a modal box.
    void tell(std::u16string_view message);
    void fillMemoLists();
    void refillMemoValues();

    qv::Win32ClientPlatform platform_;
    qv::ClientDriver driver_;
    bool commandRunning_ = false;
};

}  // namespace app

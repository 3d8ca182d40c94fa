// TAboutBox: the program's name, version and credits. Not modal; every box
// destroys itself when closed.
#pragma once

#include "ui/win32/form_win.h"

namespace shell {

class TAboutBox final : public ui::Form {
public:
    explicit TAboutBox(ui::Application& app);

    void FormClose(ui::Control* Sender, ui::CloseAction& Action);
    void OKButtonClick(ui::Control* Sender);

private:
    void onClose(ui::CloseAction& action) override { FormClose(nullptr, action); }
    void onClick(ui::Control& control) override;
    int defaultButtonId() const override;
};

}  // namespace shell

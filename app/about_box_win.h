// AboutBox: the program's name, version and credits. Not modal; every box
// destroys itself when closed.
#pragma once

#include "ui/form_win.h"

namespace app {

class AboutBox final : public ui::Form {
public:
    explicit AboutBox(ui::Application& app);

private:
    void onClose(ui::CloseAction& action) override { action = ui::CloseAction::Free; }
    void onClick(ui::Control& control) override;
    int defaultButtonId() const override;
};

}  // namespace app

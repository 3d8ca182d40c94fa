// TAboutBox; see unit2_win.h.
#include "shell/unit2_win.h"

#include "shell/unit2_desc.h"

namespace shell {

TAboutBox::TAboutBox(ui::Application& app) : ui::Form(app, kAboutBox) {}

// Each click on the main window's icon creates another box, so boxes only hidden on closing would
// pile up.
void TAboutBox::FormClose(ui::Control* /*Sender*/, ui::CloseAction& Action) { Action = ui::CloseAction::Free; }

void TAboutBox::OKButtonClick(ui::Control* /*Sender*/) { Close(); }

void TAboutBox::onClick(ui::Control& control) {
    if (control.name() == "OKButton") OKButtonClick(&control);
}

// Lets Enter close the box; Escape leaves it open.
int TAboutBox::defaultButtonId() const { return ui::controlId(kAboutBox, "OKButton"); }

}  // namespace shell

// AboutBox; see about_box_win.h.
#include "app/about_box_win.h"

#include "app/about_box.h"

namespace app {

// Builds the form from the kAboutBox table; its "ok" button closes the box and is the default
// button.
AboutBox::AboutBox(ui::Application& app) : ui::Form(app, kAboutBox) {}

void AboutBox::onClick(ui::Control& control) {
    if (control.name() == "ok") close();
}

int AboutBox::defaultButtonId() const { return ui::controlId(kAboutBox, "ok"); }

}  // namespace app

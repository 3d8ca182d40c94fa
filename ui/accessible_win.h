// Accessible descriptions: what a screen reader reads after a control's name.
//
// A standard control has no description of its own. describe() subclasses
// the control's window (and a drop-down list's edit part) so that, the
// first time a screen reader sends it WM_GETOBJECT (for any object), the
// window is given the form's accessibleDescription by dynamic annotation
// (IAccPropServices::SetHwndPropStr on OBJID_CLIENT), before it answers:
// Active Accessibility's description and help, UI Automation's help text
// and full description. Everything else a reader gets is what Windows gives
// any standard control of the class: its own standard object and its own
// UI Automation providers (type, name, patterns, the password flag), which
// a provider of ours for UiaRootObjectId would take away.
//
// Where annotation is missing (Wine answers SetHwndPropStr with E_NOTIMPL),
// the window answers WM_GETOBJECT(OBJID_CLIENT) itself with the standard
// object Windows would have made (CreateStdAccessibleObject), wrapped so
// that only its description and help are ours; UI Automation's proxy of an
// Active Accessibility object reads that help as the help text.
//
// Nothing is loaded at start-up: COM and Active Accessibility are loaded
// the first time a screen reader asks.
#pragma once

#include <windows.h>

namespace ui {

class Control;

// Gives the control's window the description its form has for it, and tells
// the form whenever the window gets the focus (Form::focusMovedTo). Call once,
// after the window is made and the form finds the control by its window
// (Form::controlOf), before it is shown.
void describe(Control& control);

// Ends COM on this thread, if describe()'s windows began it. Call once,
// after the described windows are destroyed.
void endAccessibility();

}  // namespace ui

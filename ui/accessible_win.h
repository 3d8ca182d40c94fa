// Accessible descriptions: what a screen reader reads after a control's name.
//
// A standard control has no description of its own. describe() subclasses
// the control's window (and a drop-down list's edit part) so that it answers
// a screen reader's WM_GETOBJECT(OBJID_CLIENT) itself, with the standard
// object Windows would have made (CreateStdAccessibleObject) wrapped so that
// only its description is ours: the form's accessibleDescription. Nothing
// is loaded at start-up; Active Accessibility and COM are loaded the first
// time a screen reader asks.
//
// UI Automation (Narrator) reads no description: the same control answers
// its WM_GETOBJECT(UiaRootObjectId) with a provider of ours that gives the
// text as the help text and the full description, everything else coming
// from Windows' own providers (see HelpText in accessible_win.cpp).
//
// Why not dynamic annotation (IAccPropServices::SetHwndPropStr with
// PROPID_ACC_DESCRIPTION), which Microsoft recommends for a property of a
// standard control: it loads COM and Active Accessibility at every start,
// whether a screen reader runs or not, and Wine does not implement it (the
// description reads empty there), so no test here could show it.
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

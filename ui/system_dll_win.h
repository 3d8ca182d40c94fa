// DLLs of the system, never of the folder the exe was downloaded into.
//
// A downloaded exe usually runs from the user's Downloads folder, where a
// DLL of a system DLL's name may have been put (DLL planting). The loader
// looks in the exe's own folder first, for a DLL loaded by name and for the
// dependencies of one loaded by its full path alike. restrictDllSearch()
// takes that folder out of the search for the whole process; systemDll()
// loads a DLL of the system folder by its full path.
#pragma once

#include <windows.h>

#include <string_view>

namespace ui {

// Call first, before any DLL is loaded at run time. The DLLs the exe
// imports (user32, gdi32, kernel32 and the like) are Windows' known DLLs,
// always taken from the system folder; the exe delay-loads none.
void restrictDllSearch();

// The DLL of that name in the system folder, or null.
HMODULE systemDll(std::wstring_view name);

}  // namespace ui

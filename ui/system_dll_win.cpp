// DLLs of the system only; see system_dll_win.h.
#include "ui/system_dll_win.h"

#include <cstddef>

namespace ui {
namespace {

// Whether DLLs are searched for in the system folder only.
bool systemOnly = false;

}  // namespace

void restrictDllSearch() {
    // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32): every DLL
    // loaded without a full path, and every dependency of one, is searched
    // for in the system folder only. Windows 8 and later have it, Vista and
    // 7 with update KB2533623, so it is looked up rather than imported (the
    // manifest names Vista and later).
    using SetDirs = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDirs = kernel ? reinterpret_cast<SetDirs>(reinterpret_cast<void (*)()>(
                                      GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                : nullptr;
    systemOnly = setDirs && setDirs(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without it, at least the current folder leaves the search
    // (SetDllDirectory with an empty string); systemDll() covers the rest.
    if (!systemOnly) SetDllDirectoryW(L"");
}

HMODULE systemDll(std::wstring_view name) {
    wchar_t path[MAX_PATH];
    const std::size_t n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 1 + name.size() >= MAX_PATH) return nullptr;
    path[n] = L'\\';
    name.copy(path + n + 1, name.size());
    path[n + 1 + name.size()] = L'\0';
    // Where the search is not restricted yet, LOAD_WITH_ALTERED_SEARCH_PATH
    // makes the loader look for the DLL's dependencies in its own folder,
    // the system folder, before the exe's (LoadLibraryEx, "Dynamic-link
    // library search order").
    return LoadLibraryExW(path, nullptr, systemOnly ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace ui

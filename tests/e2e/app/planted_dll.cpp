// A DLL planted beside a downloaded exe, under the name of a system DLL that
// the process loads by name while running (see dll_search_test.cpp). Loaded,
// it leaves a mark (an empty file at the path QV_PLANTED_MARKER names) and
// refuses to load, so the process goes on as it would without the DLL.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*dll*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"QV_PLANTED_MARKER", path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        const HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    return FALSE;
}

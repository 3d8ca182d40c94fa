// DLL planting: a downloaded exe runs from the user's Downloads folder, where
// a DLL of a system DLL's name may lie. The program must load no DLL from
// its own folder, neither at start nor when a screen reader first asks.
//
// uxtheme.dll is no known DLL (Windows takes those from the system folder
// whatever lies beside the exe) and is loaded by name while the program
// runs (user32 loads it as the first window is made). Wine prefers its own
// builtin DLLs wherever a file of the name lies, unless told to prefer a
// native one: then it searches as Windows does, the exe's folder first
// unless the program has taken that out of the search. WINEDLLOVERRIDES
// cannot tell it so from here (Wine gives a child its WINE variables from
// the Unix environment, not from the parent's), so under Wine the copy gets
// its own override in Wine's per-program settings, removed afterwards. On
// Windows none is needed.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "harness.h"
#include "quorvane_app.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kPlanted[] = L"uxtheme.dll";
// The copy's own name, so that Wine's setting below is for it alone.
constexpr wchar_t kExeName[] = L"QuorvaneDownloaded.exe";

// Under Wine: the copy prefers a native uxtheme.dll (Wine's per-program
// DllOverrides), for as long as this object lives.
class NativeUnderWine {
public:
    NativeUnderWine() {
        if (!e2e::underWine()) return;
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != 0)
            throw std::runtime_error("cannot set Wine's DLL override");
        const wchar_t native[] = L"native";
        RegSetValueExW(key, L"uxtheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(native), sizeof native);
        RegCloseKey(key);
        set_ = true;
    }
    ~NativeUnderWine() {
        if (!set_) return;
        RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kAppKey);
    }
    NativeUnderWine(const NativeUnderWine&) = delete;
    NativeUnderWine& operator=(const NativeUnderWine&) = delete;

private:
    static constexpr wchar_t kAppKey[] = L"Software\\Wine\\AppDefaults\\QuorvaneDownloaded.exe";
    static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\QuorvaneDownloaded.exe\\DllOverrides";
    bool set_ = false;
};

// The child gets the variable as the test process has it at CreateProcess;
// it is put back as it was once the child has started.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t old[4096];
        const DWORD n = GetEnvironmentVariableW(name, old, 4096);
        had_ = n > 0 && n < 4096;
        if (had_) old_.assign(old, n);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* name_;
    bool had_ = false;
    std::wstring old_;
};

HWND firstButton(HWND form) {
    HWND found = nullptr;
    EnumChildWindows(
        form,
        [](HWND w, LPARAM p) CALLBACK -> BOOL {
            if (e2e::className(w) != L"Button") return TRUE;
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(DllSearch, ADllOfASystemDllsNameBesideTheExeIsNeverLoaded) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const fs::path folder = fs::path(temp) / (L"qv-planted-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(folder);
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path exe = folder / kExeName;
    const NativeUnderWine native;
    const fs::path marker = folder / L"planted-dll-was-loaded";
    fs::copy_file(e2e::toWindowsPath(qve2e::quorvaneExe()), exe);
    fs::copy_file(e2e::toWindowsPath(e2e::locate(L"planted_dll.dll")), folder / kPlanted);
    {
        std::optional<e2e::Process> process;
        {
            const ScopedVariable mark(L"QV_PLANTED_MARKER", marker.wstring());
            process.emplace(exe.wstring());
        }
        // Start-up over: the main window made (and with it the theme's DLL
        // loaded, or refused) and the program waiting for input.
        const HWND form = e2e::waitTopLevel(L"TForm1", process->pid());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(WaitForInputIdle(process->handle(), DWORD(e2e::kDefaultTimeout.count())), 0u);
        // A screen reader's first request: COM, Active Accessibility and
        // their own dependencies are loaded then.
        const HWND button = firstButton(form);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        IAccessible* acc = nullptr;
        EXPECT_EQ(AccessibleObjectFromWindow(button, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&acc)),
                  S_OK);
        if (acc) acc->Release();
        CoUninitialize();
        EXPECT_FALSE(fs::exists(marker)) << "Quorvane loaded the " << e2e::narrow(kPlanted) << " beside it ("
                                         << e2e::systemName() << ")";
        process->kill();
        process->waitExit();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace

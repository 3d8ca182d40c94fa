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

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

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

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// The DLLs a PE file imports (its import table and its delay-load table),
// read from the file's bytes as the loader reads them; nothing when the
// file is not a PE file we can read.
std::optional<std::vector<std::string>> importsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t o) { return o + 2 <= d.size() ? unsigned(d[o] | d[o + 1] << 8) : 0u; };
    auto u32 = [&](std::size_t o) { return o + 4 <= d.size() ? std::uint32_t(u16(o) | u16(o + 2) << 16) : 0u; };
    if (u16(0) != 0x5A4D) return std::nullopt;  // "MZ"
    const std::size_t pe = u32(0x3C);
    if (u32(pe) != 0x4550) return std::nullopt;  // "PE\0\0"
    const std::size_t sections = u16(pe + 6), optSize = u16(pe + 20), opt = pe + 24;
    const unsigned magic = u16(opt);
    const std::size_t dirs = magic == 0x20B ? opt + 112 : magic == 0x10B ? opt + 96 : 0;
    if (dirs == 0) return std::nullopt;
    auto offsetOf = [&](std::uint32_t rva) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t sec = opt + optSize + 40 * i;
            const std::uint32_t vsize = u32(sec + 8), vaddr = u32(sec + 12), raw = u32(sec + 20);
            if (rva >= vaddr && rva < vaddr + vsize) return raw + (rva - vaddr);
        }
        return std::nullopt;
    };
    auto nameAt = [&](std::uint32_t rva) -> std::optional<std::string> {
        const auto o = offsetOf(rva);
        if (!o || *o >= d.size()) return std::nullopt;
        const auto* begin = reinterpret_cast<const char*>(d.data() + *o);
        return std::string(begin, strnlen(begin, d.size() - *o));
    };
    std::vector<std::string> names;
    // Import descriptors are 20 bytes with the name at 12; delay-load ones
    // 32 bytes with the name at 4. Each table ends with an empty entry.
    for (const auto& [dir, size, nameField] : {std::tuple{1, 20, 12}, std::tuple{13, 32, 4}}) {
        if (u32(dirs - 4) <= std::uint32_t(dir)) continue;
        const std::uint32_t rva = u32(dirs + 8 * dir);
        if (rva == 0) continue;
        const auto table = offsetOf(rva);
        if (!table) return std::nullopt;
        for (std::size_t e = *table; e + size <= d.size() && u32(e + nameField) != 0; e += size) {
            const auto name = nameAt(u32(e + nameField));
            if (!name) return std::nullopt;
            names.push_back(*name);
        }
    }
    return names;
}

// The Known DLLs of this Windows, as file names in lower case: the values of
// the registry key that "Dynamic-link library search order" names as the
// list. Empty when there is no such key.
std::set<std::string> knownDlls() {
    std::set<std::string> known;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return known;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0;
        BYTE data[520];
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        const LSTATUS status = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataSize);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        data[dataSize] = data[dataSize + 1] = 0;
        known.insert(lower(e2e::narrow(reinterpret_cast<const wchar_t*>(data))));
    }
    RegCloseKey(key);
    return known;
}

// Every DLL the exe imports is loaded before any code of ours runs, so no
// choice of search path in the program covers it: Windows takes a Known DLL
// from the system, any other from the exe's folder first. The release check
// allows a fixed list; this reads the list of the Windows it runs on.
TEST(DllSearch, EveryDllTheExeImportsIsAKnownDllOfThisWindows) {
    const std::set<std::string> known = knownDlls();
    if (known.empty()) {
        if (e2e::underWine()) GTEST_SKIP() << "Wine keeps no list of Known DLLs (" << e2e::systemName() << ")";
        FAIL() << "no Known DLLs listed in the registry (" << e2e::systemName() << ")";
    }
    std::string listed;
    for (const std::string& k : known) listed += " " + k;
    std::cout << "Known DLLs of " << e2e::systemName() << ":" << listed << "\n";
    const auto imports = importsOf(e2e::toWindowsPath(qve2e::quorvaneExe()));
    ASSERT_TRUE(imports) << "the exe's import table could not be read";
    ASSERT_FALSE(imports->empty());
    for (const std::string& dll : *imports) {
        // ntdll is in every process before its imports are looked up.
        if (lower(dll) == "ntdll.dll") continue;
        EXPECT_TRUE(known.count(lower(dll))) << dll << " is imported but is not a Known DLL of " << e2e::systemName()
                                             << ": Windows would load it from the exe's folder first";
    }
}

}  // namespace

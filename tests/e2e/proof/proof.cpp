// qv-proof.exe: what run-tests.cmd, the script of the test download, cannot
// do with cmd alone. It hashes a file, asks Windows what the results must
// record, runs one suite with a time limit and counts its GoogleTest
// outcome, and adds the counts up. It decides no outcome of its own: a
// suite's tests pass, fail or skip as GoogleTest says, and a suite that ends
// without its summary, with a failing exit code and no failed test, or past
// its time limit counts as one failure.
//
//   qv-proof intro <suites> <minutes>          what is about to happen (Greek, then English)
//   qv-proof check <file> <sha256>             exit 0 only when the file has that SHA-256
//   qv-proof begin <results> <version>         starts the results: version, system, DPI, locks
//   qv-proof run <results> <suite.exe> [min]   runs the suite (log in logs\), appends its outcome
//   qv-proof end <results>                     appends "N passed, N failed, N skipped";
//                                              exit 0 only when nothing failed
//   qv-proof pause                             waits for a key when started from Explorer
//   qv-proof ready <file>                      creates the file (empty): run-tests.cmd's proof
//                                              that this exe starts and may write in the folder;
//                                              exit 75 when it started but may not write
//
// Everything it writes is UTF-8 with CRLF line ends; the console gets the
// same texts through WriteConsoleW.
#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest_outcome.h"

namespace {

using namespace proof;

// The download this qv-proof.exe is packed in: each is built for its own.
#ifdef _WIN64
constexpr char kDownload[] = "win64";
constexpr char kPrograms[] = "64-bit programs (x86_64)";
#else
constexpr char kDownload[] = "win32";
constexpr char kPrograms[] = "32-bit programs (i686)";
#endif

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s) {
    if (s.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Text to the console: WriteConsoleW for a console (Greek shows whatever its
// code page), UTF-8 bytes for a file or a pipe.
void say(const std::string& utf8) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        std::wstring w = widen(utf8);
        WriteConsoleW(out, w.data(), DWORD(w.size()), &written, nullptr);
    } else {
        WriteFile(out, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    }
}

std::string readFile(const std::wstring& path) {
    const HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string data;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
    CloseHandle(f);
    return data;
}

bool appendFile(const std::wstring& path, const std::string& text, bool fresh = false) {
    const HANDLE f = CreateFileW(path.c_str(), fresh ? GENERIC_WRITE : FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                 fresh ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(f);
    return ok;
}

// "a\nb" -> "a\r\nb" (lines that have CR LF already stay as they are).
std::string crlf(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}

// ---- check: SHA-256 through the system's CNG -------------------------------

std::string sha256(const std::string& data) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32];
    std::string hex;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return hex;
    if (BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        if (BCryptHashData(hash, PUCHAR(data.data()), ULONG(data.size()), 0) == 0 &&
            BCryptFinishHash(hash, digest, sizeof digest, 0) == 0) {
            static const char kHex[] = "0123456789abcdef";
            for (unsigned char b : digest) {
                hex += kHex[b >> 4];
                hex += kHex[b & 15];
            }
        }
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(alg, 0);
    return hex;
}

int check(const std::wstring& file, std::string want) {
    for (char& c : want) c = char(tolower(static_cast<unsigned char>(c)));
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        say("Δεν βρέθηκε το " + narrow(file) + ". / " + narrow(file) + " is missing.\n");
        return 1;
    }
    const std::string got = sha256(readFile(file));
    if (got.empty() || got != want) {
        say("Το " + narrow(file) + " δεν είναι αυτό που δοκιμάζεται εδώ: καμία δοκιμή δεν έτρεξε.\n" + narrow(file) +
            " is not the exe these tests are for: nothing was run.\n  SHA-256 wanted " + want + "\n  SHA-256 found  " +
            (got.empty() ? "(could not hash)" : got) + "\n");
        return 1;
    }
    say(narrow(file) + ": SHA-256 " + got + " (as in the " + kDownload + " zip)\n");
    return 0;
}

// ---- begin: what the results must record about this system ----------------

std::string registryString(const wchar_t* value) {
    wchar_t buf[256];
    DWORD size = sizeof buf;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", value,
                     RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return {};
    return narrow(buf);
}

DWORD registryDword(const wchar_t* value) {
    DWORD v = 0, size = sizeof v;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", value,
                     RRF_RT_REG_DWORD, nullptr, &v, &size) != ERROR_SUCCESS)
        return 0;
    return v;
}

std::string systemLine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    auto get = reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    std::string line = "Windows: ";
    if (get && get(&v) == 0) {
        line += std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + " build " +
                std::to_string(v.dwBuildNumber);
        if (const DWORD ubr = registryDword(L"UBR")) line += "." + std::to_string(ubr);
        if (v.dwMajorVersion == 10) line += v.dwBuildNumber >= 22000 ? " (Windows 11)" : " (Windows 10)";
    }
    const std::string product = registryString(L"ProductName"), display = registryString(L"DisplayVersion");
    if (!product.empty()) line += ", " + product;
    if (!display.empty()) line += " " + display;
    using WineVersion = const char*(__cdecl*)();
    if (auto wine = reinterpret_cast<WineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version"))))
        line += std::string("; under Wine ") + wine() +
                " (Wine enforces none of the foreground lock, key repeat and taskbar rules)";
    return line;
}

// What the suites are and what Windows runs them: the 32-bit download on a
// 64-bit Windows runs under WoW64, which is not what a 32-bit Windows does.
std::string machineLine() {
    std::string line = std::string("tests: ") + kPrograms;
    USHORT process = IMAGE_FILE_MACHINE_UNKNOWN, native = IMAGE_FILE_MACHINE_UNKNOWN;
    // IsWow64Process2 (Windows 10 1709 on) also names an ARM64 host.
    using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    auto wow2 = reinterpret_cast<IsWow64Process2Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process2")));
    if (!wow2 || !wow2(GetCurrentProcess(), &process, &native)) {
        BOOL wow = FALSE;
        SYSTEM_INFO si{};
        GetNativeSystemInfo(&si);
        IsWow64Process(GetCurrentProcess(), &wow);
        process = wow ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_UNKNOWN;
        native = si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64   ? IMAGE_FILE_MACHINE_AMD64
                 : si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? IMAGE_FILE_MACHINE_I386
                                                                             : IMAGE_FILE_MACHINE_UNKNOWN;
    }
    if (process != IMAGE_FILE_MACHINE_UNKNOWN) line += " under WoW64";
    switch (native) {
    case IMAGE_FILE_MACHINE_AMD64: return line + " on 64-bit Windows (x64)";
    case IMAGE_FILE_MACHINE_ARM64: return line + " on 64-bit Windows (ARM64)";
    case IMAGE_FILE_MACHINE_I386: return line + " on 32-bit Windows (x86)";
    default: return line;
    }
}

int begin(const std::wstring& results, const std::string& version) {
    SetProcessDPIAware();  // the screen's real density, as the suites see it
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    DWORD lock = 0;
    const bool haveLock = SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lock, 0);
    int delay = 0;
    DWORD speed = 0;
    SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char when[64];
    std::snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u UTC", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute);
    char layout[16];
    std::snprintf(layout, sizeof layout, "%08llx", static_cast<unsigned long long>(UINT_PTR(GetKeyboardLayout(0))));
    std::string text = "Quorvane " + version + ": the end-to-end tests on this computer\n";
    text += "run: " + std::string(when) + "\n";
    text += systemLine() + "\n";
    text += machineLine() + "\n";
    text += "screen: " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
            std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " pixels, " + std::to_string(dpiX) + "x" +
            std::to_string(dpiY) + " dpi (" + std::to_string(dpiY * 100 / 96) + "%)\n";
    text += "foreground lock time-out (SPI_GETFOREGROUNDLOCKTIMEOUT): " +
            (haveLock ? std::to_string(lock) + " ms" : std::string("not answered")) + "\n";
    text += "keyboard repeat: delay " + std::to_string(delay) + " (" + std::to_string(250 * (delay + 1)) +
            " ms), speed " + std::to_string(speed) + " of 31; keyboard layout " + layout + "\n\n";
    if (!appendFile(results, crlf(text), true)) {
        say("Δεν γράφεται το αρχείο αποτελεσμάτων. / Cannot write " + narrow(results) + "\n");
        return 1;
    }
    say(text);
    return 0;
}

// ---- run: one suite, its outcome counted from GoogleTest's own lines --------

int run(const std::wstring& results, const std::wstring& suite, int minutes) {
    CreateDirectoryW(L"logs", nullptr);
    std::wstring name = suite.substr(suite.find_last_of(L"\\/") + 1);
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) name.resize(name.size() - 4);
    const std::wstring logPath = L"logs\\" + name + L".log";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE log = CreateFileW(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        say("Cannot write " + narrow(logPath) + "\n");
        return 1;
    }
    say("\n== " + narrow(name) + "\n");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = log;
    si.hStdError = log;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + suite + L"\"";
    const bool started =
        CreateProcessW(suite.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != FALSE;
    const DWORD startError = GetLastError();
    CloseHandle(log);
    DWORD code = 0;
    bool timedOut = false;
    if (started) {
        CloseHandle(pi.hThread);
        // Shows the log as it grows, so a console user sees where the run is.
        size_t shown = 0;
        const ULONGLONG deadline = GetTickCount64() + ULONGLONG(minutes) * 60000;
        for (;;) {
            const DWORD waited = WaitForSingleObject(pi.hProcess, 250);
            const std::string now = readFile(logPath);
            const size_t end = now.rfind('\n');
            if (end != std::string::npos && end + 1 > shown) {
                say(now.substr(shown, end + 1 - shown));
                shown = end + 1;
            }
            if (waited != WAIT_TIMEOUT) break;
            if (GetTickCount64() >= deadline) {
                timedOut = true;
                TerminateProcess(pi.hProcess, 1);
                WaitForSingleObject(pi.hProcess, 10000);
                break;
            }
        }
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
    }

    Outcome o = parse(readFile(logPath));
    std::string trouble;
    if (!started) trouble = "could not start (error " + std::to_string(startError) + ")";
    else if (timedOut) trouble = "did not end within " + std::to_string(minutes) + " minutes; stopped";
    else if (!o.finished) trouble = "ended before GoogleTest's summary (exit code " + std::to_string(code) + ")";
    else if (code != 0 && o.failed == 0) trouble = "exit code " + std::to_string(code) + " with no failed test";
    if (!trouble.empty()) {
        ++o.failed;
        o.notes.push_back("  failed: the suite " + trouble);
    }
    std::string text = narrow(name) + ": " + std::to_string(o.passed) + " passed, " + std::to_string(o.failed) +
                       " failed, " + std::to_string(o.skipped) + " skipped\n";
    for (const std::string& n : o.notes) text += n + "\n";
    appendFile(results, crlf(text));
    say(text);
    return o.failed == 0 ? 0 : 1;
}

// ---- end: the closing line -------------------------------------------------

int end(const std::wstring& results) {
    const Totals t = sumSuites(readFile(results));
    const long passed = t.passed, skipped = t.skipped;
    const long failed = t.failed + (t.suites == 0 ? 1 : 0);  // no suite ran at all: that is no proof
    const std::string last = std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " +
                             std::to_string(skipped) + " skipped\n";
    appendFile(results, crlf("\n" + last));
    say("\n" + last);
    if (failed == 0)
        say("Όλες οι δοκιμές πέρασαν. Στείλτε μας το results.txt. / Every test passed. Please send us results.txt.\n");
    else
        say("Κάποιες δοκιμές απέτυχαν. Στείλτε μας το results.txt και τον φάκελο logs. / Some tests failed. "
            "Please send us results.txt and the logs folder.\n");
    return failed == 0 ? 0 : 1;
}

// ---- intro and pause -------------------------------------------------------

int intro(const std::string& suites, const std::string& minutes) {
    say("Quorvane: οι δοκιμές από άκρη σε άκρη σε αυτόν τον υπολογιστή.\n"
        "Τρέχουν " + suites + " ομάδες δοκιμών, περίπου " + minutes + " λεπτά.\n"
        "ΜΗΝ ΑΓΓΙΖΕΤΕ ΤΟ ΠΟΝΤΙΚΙ ΚΑΙ ΤΟ ΠΛΗΚΤΡΟΛΟΓΙΟ ΜΕΧΡΙ ΝΑ ΤΕΛΕΙΩΣΟΥΝ: οι δοκιμές κάνουν κλικ και πληκτρολογούν\n"
        "όπως ένας χρήστης, και ό,τι κάνετε στο μεταξύ τις χαλάει. Κλείστε πρώτα το mIRC.\n"
        "Τα αποτελέσματα γράφονται στο results.txt, σε αυτόν τον φάκελο.\n\n"
        "Quorvane: the end-to-end tests on this computer.\n"
        + suites + " suites run, for about " + minutes + " minutes.\n"
        "LEAVE THE MOUSE AND THE KEYBOARD ALONE UNTIL THEY END: the tests click and type as a user does, and\n"
        "whatever you do meanwhile upsets them. Close mIRC first.\n"
        "The results go to results.txt, in this folder.\n\n");
    return 0;
}

// Started from Explorer (a double-click), the console closes with the
// script: wait for a key so the outcome can be read. Not when the console
// has other programs or the input is not a console (a script, CI).
int pause() {
    DWORD list[4];
    DWORD mode = 0;
    if (GetConsoleProcessList(list, 4) > 2 || !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return 0;
    say("\nΠατήστε ένα πλήκτρο για να κλείσει το παράθυρο. / Press a key to close this window.\n");
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    INPUT_RECORD r;
    DWORD got = 0;
    while (ReadConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &got)) {
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) break;
    }
    return 0;
}

// Proof for run-tests.cmd, before anything runs, that this exe starts here
// and may write in the folder: creates the file. A folder that Windows keeps
// programs from writing in (Controlled folder access) refuses the file; 75
// tells run-tests.cmd that it started and was refused, from any status
// Windows gives a program it did not let start.
int ready(const std::wstring& path) {
    const HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 75;
    CloseHandle(f);
    return 0;
}

int usage() {
    say("usage: qv-proof intro <suites> <minutes> | check <file> <sha256> | begin <results> <version> |\n"
        "       run <results> <suite.exe> [minutes] | end <results> | pause | ready <file>\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return usage();
    const std::wstring what = argv[1];
    if (what == L"intro" && argc == 4) return intro(narrow(argv[2]), narrow(argv[3]));
    if (what == L"check" && argc == 4) return check(argv[2], narrow(argv[3]));
    if (what == L"begin" && argc == 4) return begin(argv[2], narrow(argv[3]));
    if (what == L"run" && (argc == 4 || argc == 5)) return run(argv[2], argv[3], argc == 5 ? _wtoi(argv[4]) : 20);
    if (what == L"end" && argc == 3) return end(argv[2]);
    if (what == L"pause" && argc == 2) return pause();
    if (what == L"ready" && argc == 3) return ready(argv[2]);
    return usage();
}

// End-to-end test helpers (see harness.h).

#include "harness.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "standin_log.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Cross-process messages go through SendMessageTimeout so a hung program
// fails the test instead of hanging it.
constexpr UINT kSendTimeoutMs = 5000;

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("e2e: " + what + " (error " + std::to_string(GetLastError()) + ")");
}

LRESULT sendChecked(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        fail("message " + std::to_string(msg) + " to window " + std::to_string(UINT_PTR(w)) + " got no answer");
    return LRESULT(result);
}

void send(std::vector<INPUT>& events, const char* what)
{
    if (events.empty()) return;
    UINT sent = SendInput(UINT(events.size()), events.data(), sizeof(INPUT));
    // Fewer events than asked means input was blocked (another desktop, UIPI).
    if (sent != events.size())
        fail(std::string("SendInput accepted ") + std::to_string(sent) + " of " + std::to_string(events.size()) +
             " events for " + what);
}

INPUT keyEvent(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    switch (vk) {  // keys of the extended block, not their numeric-keypad twins
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_DIVIDE:
    case VK_NUMLOCK: case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
    default:
        break;
    }
    return in;
}

INPUT mouseEvent(DWORD flags, LONG dx = 0, LONG dy = 0)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = dx;
    in.mi.dy = dy;
    in.mi.dwFlags = flags;
    return in;
}

// Screen pixel -> 0..65535 over the primary screen, rounded up so that the
// system's floor(d * size / 65536) lands back on the same pixel.
LONG normalise(int v, int size)
{
    return LONG((LONGLONG(v) * 65536 + size - 1) / size);
}

std::string readWholeFile(const std::wstring& path)
{
    // Share everything: the stand-in keeps the file open for appending.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string data;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
    CloseHandle(f);
    return data;
}

std::wstring freshLogPath()
{
    static std::atomic<unsigned> counter{0};
    wchar_t dir[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH) fail("GetTempPath");
    return std::wstring(dir) + L"qv-standin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount64()) + L".log";
}

// The test exes see the screen in its real pixels, as Quorvane does (its
// manifest declares it DPI aware): on a Windows screen scaled above 100%,
// a program that is not would be told scaled coordinates of Quorvane's
// windows. Set before any window is looked at.
[[maybe_unused]] const bool kDpiAware = SetProcessDPIAware() != FALSE;

// A job that ends every program a test started when the test process ends,
// however it ends. nullptr if jobs are not available.
HANDLE testJob()
{
    static HANDLE job = [] {
        HANDLE j = CreateJobObjectW(nullptr, nullptr);
        if (!j) return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(j, JobObjectExtendedLimitInformation, &info, sizeof info)) {
            CloseHandle(j);
            return HANDLE(nullptr);
        }
        return j;
    }();
    return job;
}

}  // namespace

// ---- waiting ---------------------------------------------------------------

bool waitFor(const std::function<bool()>& pred, Ms timeout)
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (Clock::now() >= deadline) return pred();
        pumpMessages();
        MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void pumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- strings and paths -----------------------------------------------------

std::wstring widen(const std::string& s)
{
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s)
{
    if (s.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring toWindowsPath(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/') return path;
    std::wstring out = L"Z:" + path;
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

std::wstring quoteArg(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are literal unless they precede a quote.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    out += L'"';
    return out;
}

// ---- where the programs under test are --------------------------------------

namespace {

bool isFile(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(toWindowsPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring withSlash(std::wstring dir)
{
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    return dir;
}

}  // namespace

std::wstring ownFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0 || n >= path.size()) fail("GetModuleFileName");
    path.resize(n);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring locate(const std::wstring& name)
{
    std::string looked;
    wchar_t dir[32768];
    const DWORD n = GetEnvironmentVariableW(L"QV_E2E_DIR", dir, 32768);
    if (n > 0 && n < 32768) {
        const std::wstring p = withSlash(dir) + name;
        if (isFile(p)) return p;
        looked += narrow(p) + " (QV_E2E_DIR), ";
    }
    const std::wstring beside = ownFolder() + name;
    if (isFile(beside)) return beside;
    looked += narrow(beside) + ", ";
    const std::wstring list = ownFolder() + L"e2e-locations.txt";
    const std::string lines = readWholeFile(list);
    const std::string want = narrow(name) + "\t";
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, want.size(), want) != 0) continue;
        const std::wstring p = toWindowsPath(widen(line.substr(want.size())));
        if (isFile(p)) return p;
        looked += narrow(p) + " (" + narrow(list) + "), ";
    }
    throw std::runtime_error("e2e: " + narrow(name) + " not found; looked for " + looked +
                             "and in " + narrow(list) + " (set QV_E2E_DIR to the folder that holds it)");
}

namespace {

int ownBits() { return int(sizeof(void*) * 8); }

const char* bitsName(int bits) { return bits == 32 ? "32-bit (i686)" : bits == 64 ? "64-bit (x86_64)" : "not an i686 or x86_64 exe"; }

}  // namespace

int askedBits(Role role)
{
    const wchar_t* name = role == Role::Program ? L"QV_E2E_PROGRAM_BITS" : L"QV_E2E_CLIENT_BITS";
    wchar_t value[8];
    const DWORD n = GetEnvironmentVariableW(name, value, 8);
    if (n == 0) return ownBits();
    const std::wstring v(value, n < 8 ? n : 0);
    if (v == L"32") return 32;
    if (v == L"64") return 64;
    throw std::runtime_error("e2e: " + narrow(name) + " must be 32 or 64");
}

int exeBits(const std::wstring& path)
{
    // The DOS header names where the PE header is; the machine follows its
    // signature (IMAGE_FILE_HEADER.Machine).
    const std::string bytes = readWholeFile(toWindowsPath(path));
    if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return 0;
    uint32_t pe = 0;
    std::memcpy(&pe, bytes.data() + 0x3c, 4);
    if (pe > bytes.size() - 6 || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
    uint16_t machine = 0;
    std::memcpy(&machine, bytes.data() + pe + 4, 2);
    return machine == IMAGE_FILE_MACHINE_I386 ? 32 : machine == IMAGE_FILE_MACHINE_AMD64 ? 64 : 0;
}

int processBits(HANDLE process)
{
    BOOL wow64 = FALSE;
    if (!IsWow64Process(process, &wow64)) fail("IsWow64Process");
    if (wow64) return 32;
    // Not WoW64: the process runs at the system's own bitness, 64 unless
    // this is 32-bit Windows (where a 32-bit test is not WoW64 either).
    BOOL selfWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &selfWow64)) fail("IsWow64Process");
    return ownBits() == 64 || selfWow64 ? 64 : 32;
}

namespace {

std::wstring checkedExe(const std::wstring& path, Role role)
{
    const int asked = askedBits(role);
    const int bits = exeBits(path);
    if (bits != asked)
        throw std::runtime_error("e2e: " + narrow(path) + " is " + bitsName(bits) + "; this run asks for a " +
                                 bitsName(asked) + (role == Role::Program ? " program" : " client") + " (" +
                                 (role == Role::Program ? "QV_E2E_PROGRAM_BITS" : "QV_E2E_CLIENT_BITS") +
                                 ", by default the test exe's own)");
    return path;
}

}  // namespace

std::wstring programExe(const std::wstring& name) { return checkedExe(locate(name), Role::Program); }

std::wstring standInExe()
{
    wchar_t given[32768];
    const DWORD n = GetEnvironmentVariableW(L"QV_E2E_CLIENT", given, 32768);
    if (n > 0 && n < 32768) {
        const std::wstring p = toWindowsPath(given);
        if (!isFile(p)) throw std::runtime_error("e2e: QV_E2E_CLIENT names " + narrow(p) + ", which is not a file");
        return checkedExe(p, Role::Client);
    }
    return checkedExe(locate(L"fakemirc.exe"), Role::Client);
}

bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string systemName()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return "Windows";
    using WineVersion = const char*(__cdecl*)();
    if (auto wine = reinterpret_cast<WineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version"))))
        return std::string("Wine ") + wine();
    // GetVersionEx lies to programs without a manifest; RtlGetVersion does not.
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    auto get = reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!get || get(&v) != 0) return "Windows";
    return "Windows " + std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + " build " +
           std::to_string(v.dwBuildNumber);
}

// ---- processes -------------------------------------------------------------

Process::Process(const std::wstring& exe, const std::vector<std::wstring>& args, int show, HANDLE token)
{
    std::wstring path = toWindowsPath(exe);
    std::wstring cmd = quoteArg(path);
    for (const auto& a : args) cmd += L" " + quoteArg(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(show);
    PROCESS_INFORMATION pi{};
    // Wine now and then refuses a start with ERROR_INTERNAL_ERROR while the
    // previous test's processes are still being torn down: wait until it
    // takes the start (or refuses it for another reason).
    bool started = false;
    waitFor([&] {
        started = (token ? CreateProcessAsUserW(token, path.c_str(), cmd.data(), nullptr, nullptr, FALSE,
                                                CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)
                         : CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                          nullptr, nullptr, &si, &pi)) != FALSE;
        return started || GetLastError() != ERROR_INTERNAL_ERROR;
    }, Ms(5000));
    if (!started) fail("cannot start " + narrow(path));
    // In the job before it runs, so it cannot outlive a test that crashes
    // or is killed on timeout: a left-over "mirc32" window would be found
    // by the next test's program.
    if (HANDLE job = testJob()) AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    handle_ = pi.hProcess;
    pid_ = pi.dwProcessId;
}

Process::~Process()
{
    kill();
    if (handle_) CloseHandle(handle_);
}

Process::Process(Process&& other) noexcept : handle_(other.handle_), pid_(other.pid_)
{
    other.handle_ = nullptr;
    other.pid_ = 0;
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        kill();
        if (handle_) CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

bool Process::running() const
{
    return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::waitExit(Ms timeout)
{
    if (!handle_) return std::nullopt;
    if (!waitFor([&] { return !running(); }, timeout)) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(handle_, &code)) return std::nullopt;
    return code;
}

void Process::kill()
{
    if (!running()) return;
    TerminateProcess(handle_, 1);
    WaitForSingleObject(handle_, 5000);
}

// ---- finding and inspecting windows ----------------------------------------

std::vector<HWND> topLevelWindows(DWORD pid)
{
    struct Ctx {
        DWORD pid;
        std::vector<HWND> found;
    } ctx{pid, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) CALLBACK -> BOOL {
            auto& c = *reinterpret_cast<Ctx*>(lp);
            if (processOf(w) == c.pid) c.found.push_back(w);
            return TRUE;
        },
        LPARAM(&ctx));
    return ctx.found;
}

HWND findTopLevel(const std::wstring& cls, DWORD pid)
{
    struct Ctx {
        const std::wstring& cls;
        DWORD pid;
        HWND visible = nullptr;
        HWND hidden = nullptr;
    } ctx{cls, pid};
    EnumWindows(
        [](HWND w, LPARAM lp) CALLBACK -> BOOL {
            auto& c = *reinterpret_cast<Ctx*>(lp);
            if (c.pid && processOf(w) != c.pid) return TRUE;
            if (className(w) != c.cls) return TRUE;
            if (IsWindowVisible(w)) {
                c.visible = w;
                return FALSE;
            }
            if (!c.hidden) c.hidden = w;
            return TRUE;
        },
        LPARAM(&ctx));
    return ctx.visible ? ctx.visible : ctx.hidden;
}

HWND waitTopLevel(const std::wstring& cls, DWORD pid, Ms timeout)
{
    HWND found = nullptr;
    waitFor([&] { return (found = findTopLevel(cls, pid)) != nullptr; }, timeout);
    return found;
}

HWND child(HWND parent, int controlId)
{
    return GetDlgItem(parent, controlId);
}

DWORD processOf(HWND w)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return pid;
}

std::wstring className(HWND w)
{
    wchar_t buf[256];
    int n = GetClassNameW(w, buf, 256);
    return std::wstring(buf, n > 0 ? size_t(n) : 0);
}

LRESULT sendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    return sendChecked(w, msg, wp, lp);
}

std::wstring windowText(HWND w)
{
    LRESULT len = sendChecked(w, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(size_t(len) + 1, L'\0');
    LRESULT got = sendChecked(w, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
    text.resize(size_t(std::clamp<LRESULT>(got, 0, len)));
    return text;
}

namespace {

// A window about to be measured or clicked: it must exist, and a window
// still being shown gets the time to appear. One that is gone fails the test
// with what it was, not with a bare Windows error.
void waitForWindow(HWND w, const char* what)
{
    if (!w) fail(std::string(what) + ": no window given");
    waitFor([&] { return !IsWindow(w) || IsWindowVisible(w); }, Ms(5000));
    if (!IsWindow(w)) fail(std::string(what) + ": the window " + std::to_string(UINT_PTR(w)) + " is gone");
}

}  // namespace

RECT windowRect(HWND w)
{
    waitForWindow(w, "GetWindowRect");
    RECT r{};
    if (!GetWindowRect(w, &r)) fail("GetWindowRect of a " + narrow(className(w)));
    return r;
}

RECT clientRect(HWND w)
{
    waitForWindow(w, "GetClientRect");
    RECT r{};
    if (!GetClientRect(w, &r)) fail("GetClientRect of a " + narrow(className(w)));
    return r;
}

RECT rectInParent(HWND w)
{
    RECT r = windowRect(w);
    HWND parent = GetAncestor(w, GA_PARENT);
    if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

POINT centerOf(HWND w)
{
    RECT r = windowRect(w);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool isVisible(HWND w)
{
    return IsWindowVisible(w) != FALSE;
}

bool isEnabled(HWND w)
{
    return IsWindowEnabled(w) != FALSE;
}

ThreadFocus threadFocus(HWND w)
{
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    DWORD tid = GetWindowThreadProcessId(w, nullptr);
    if (!tid || !GetGUIThreadInfo(tid, &gti)) return {};
    return {gti.hwndFocus, gti.hwndActive, gti.hwndCapture};
}

HWND focusedWindow(HWND w)
{
    return threadFocus(w).focus;
}

HWND foregroundWindow()
{
    return GetForegroundWindow();
}

std::vector<std::wstring> comboItems(HWND combo)
{
    std::vector<std::wstring> items;
    LRESULT count = sendChecked(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT len = sendChecked(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
        if (len == CB_ERR) fail("CB_GETLBTEXTLEN");
        std::wstring item(size_t(len) + 1, L'\0');
        LRESULT got = sendChecked(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()));
        if (got == CB_ERR) fail("CB_GETLBTEXT");
        item.resize(size_t(std::clamp<LRESULT>(got, 0, len)));
        items.push_back(std::move(item));
    }
    return items;
}

int comboSelection(HWND combo)
{
    return int(sendChecked(combo, CB_GETCURSEL, 0, 0));
}

wchar_t passwordChar(HWND edit)
{
    return wchar_t(sendChecked(edit, EM_GETPASSWORDCHAR, 0, 0));
}

// ---- real input (SendInput) --------------------------------------------------

void mouseMoveTo(int x, int y)
{
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> ev{mouseEvent(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, normalise(x, w), normalise(y, h))};
    send(ev, "a mouse move");
    bool there = waitFor([&] {
        POINT p{};
        return GetCursorPos(&p) && p.x == x && p.y == y;
    }, Ms(5000));
    if (!there) fail("the cursor did not reach " + std::to_string(x) + "," + std::to_string(y));
}

namespace {

// A press and a release that each carry the point they happen at. Wine's X11
// driver can report a pointer position from before the last move a moment
// after it (a late X motion event), and a button event without a point of
// its own would land there, on whatever the cursor was over before.
void pressAndRelease(std::vector<INPUT>& ev, int x, int y)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const DWORD at = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ev.push_back(mouseEvent(at | MOUSEEVENTF_LEFTDOWN, normalise(x, w), normalise(y, h)));
    ev.push_back(mouseEvent(at | MOUSEEVENTF_LEFTUP, normalise(x, w), normalise(y, h)));
}

}  // namespace

namespace {

// The window that holds the mouse capture in the foreground thread, if any.
// While one does (a button or an edit between a press and the release it
// has not read yet), Windows gives it every mouse event, wherever the
// cursor is: a click that comes right after a click elsewhere, before the
// window that took the first has read its release, goes to that window.
// The capture is taken only once the control reads the press, and its
// window comes to the front before that, as the press is being read: so a
// step that brings a window forward clicks a bare spot of it (activate),
// which takes no capture, never a control.
HWND mouseCapture()
{
    GUITHREADINFO g{};
    g.cbSize = sizeof g;
    return GetGUIThreadInfo(0, &g) ? g.hwndCapture : nullptr;
}

// Whether a click at the point would reach w (or a child of w, such as a
// combo box's edit): w is the window under it, its top-level window takes
// input, and no other window holds the mouse capture. `why` says what is
// not so.
bool clickReaches(HWND w, POINT at, std::string& why)
{
    const HWND hit = WindowFromPoint(at);
    if (hit != w && !(hit && IsChild(w, hit))) {
        why = "a " + narrow(className(w)) + " to click is not under the cursor; a " + narrow(className(hit)) + " is" +
              (isEnabled(w) ? "" : " (the window is disabled)");
        return false;
    }
    const HWND top = GetAncestor(w, GA_ROOT);
    if (!IsWindowEnabled(top)) {
        why = "the window of the " + narrow(className(w)) + " to click takes no input (a " +
              narrow(className(top)) + ", disabled)";
        return false;
    }
    const HWND capture = mouseCapture();
    if (capture && capture != w && !IsChild(w, capture)) {
        why = "a " + narrow(className(capture)) + " still holds the mouse capture, so it would take a click on the " +
              narrow(className(w));
        return false;
    }
    return true;
}

// Waits until a click at the point reaches w; fails the test saying why not.
void waitClickReaches(HWND w, POINT at)
{
    std::string why;
    if (!waitFor([&] { return clickReaches(w, at, why); })) fail(why);
}

}  // namespace

void clickAt(int x, int y)
{
    mouseMoveTo(x, y);
    // A window that still holds the capture from a click before would take it.
    if (!waitFor([] { return mouseCapture() == nullptr; }))
        fail("a " + narrow(className(mouseCapture())) + " still holds the mouse capture");
    std::vector<INPUT> ev;
    pressAndRelease(ev, x, y);
    send(ev, "a click");
}

namespace {

// Which way a child must scroll to come wholly into view along one axis:
// -1 towards the start, 1 towards the end, 0 not at all. A child longer than
// the view is in view once its start is.
int scrollDirection(LONG childStart, LONG childEnd, LONG viewStart, LONG viewEnd)
{
    if (childStart < viewStart) return -1;
    if (childEnd - childStart > viewEnd - viewStart) return childStart >= viewEnd ? 1 : 0;
    return childEnd > viewEnd ? 1 : 0;
}

}  // namespace

void scrollIntoView(HWND w)
{
    const HWND parent = GetAncestor(w, GA_PARENT);
    if (!parent || parent == GetDesktopWindow()) return;
    const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
    int lastDown = 0, lastRight = 0;
    for (;;) {
        RECT view = clientRect(parent);
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&view), 2);
        const RECT r = windowRect(w);
        const int down = scrollDirection(r.top, r.bottom, view.top, view.bottom);
        const int right = down ? 0 : scrollDirection(r.left, r.right, view.left, view.right);
        // A line further one way would push it out the other: as far in
        // view as the arrows bring it.
        if ((!down && !right) || (down && down == -lastDown) || (right && right == -lastRight)) return;
        lastDown = down;
        lastRight = right;
        const LONG_PTR style = GetWindowLongPtrW(parent, GWL_STYLE);
        const std::string which = narrow(className(w)) + " at " + std::to_string(r.left) + "," +
                                  std::to_string(r.top) + " outside its window's view " + std::to_string(view.left) +
                                  "," + std::to_string(view.top) + "-" + std::to_string(view.right) + "," +
                                  std::to_string(view.bottom);
        // A window that does not scroll shows what it shows: the click that
        // follows finds out whether its point is on the child.
        if (!(style & (down ? WS_VSCROLL : WS_HSCROLL))) return;
        if (std::chrono::steady_clock::now() > deadline) fail("a " + which + " did not scroll into view in time");
        // The vertical bar runs down the right of the client area, the
        // horizontal one along its bottom; each has an arrow at either end.
        POINT arrow{};
        if (down) {
            const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYVSCROLL);
            arrow = {view.right + cx / 2, down < 0 ? view.top + cy / 2 : view.bottom - cy / 2};
        } else {
            const int cx = GetSystemMetrics(SM_CXHSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
            arrow = {right < 0 ? view.left + cx / 2 : view.right - cx / 2, view.bottom + cy / 2};
        }
        HWND hit = nullptr;
        if (!waitFor([&] { return (hit = WindowFromPoint(arrow)) == parent; }, Ms(5000)))
            fail("the scroll bar arrow for a " + which + " is covered by a " + narrow(className(hit)));
        clickAt(arrow.x, arrow.y);
        if (!waitFor([&] {
                const RECT now = windowRect(w);
                return now.left != r.left || now.top != r.top;
            }, Ms(5000)))
            fail("a click on the scroll bar arrow did not move a " + which);
    }
}

void clickCenter(HWND w)
{
    scrollIntoView(w);
    POINT c = centerOf(w);
    mouseMoveTo(c.x, c.y);
    waitClickReaches(w, c);
    std::vector<INPUT> ev;
    pressAndRelease(ev, c.x, c.y);
    send(ev, "a click");
}

void clickAllAtOnce(const std::vector<HWND>& windows)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> ev;
    for (HWND target : windows) scrollIntoView(target);
    for (HWND target : windows) {
        const POINT c = centerOf(target);
        HWND hit = nullptr;
        if (!waitFor([&] { return (hit = WindowFromPoint(c)) == target; }))
            fail("a " + narrow(className(target)) + " to click is covered by a " + narrow(className(hit)));
        if (!waitFor([] { return mouseCapture() == nullptr; }))
            fail("a " + narrow(className(mouseCapture())) + " still holds the mouse capture");
        ev.push_back(mouseEvent(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, normalise(c.x, w), normalise(c.y, h)));
        pressAndRelease(ev, c.x, c.y);
    }
    send(ev, "clicks in one batch");
}

void typeText(const std::wstring& text)
{
    std::vector<INPUT> ev;
    ev.reserve(text.size() * 2);
    for (wchar_t c : text) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = 0;
        in.ki.wScan = WORD(c);
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        ev.push_back(in);
        in.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        ev.push_back(in);
    }
    send(ev, "typed text");
}

void pressKey(WORD vk, unsigned mods)
{
    static constexpr struct {
        unsigned bit;
        WORD vk;
    } kMods[] = {{kCtrl, VK_CONTROL}, {kAlt, VK_MENU}, {kShift, VK_SHIFT}};
    std::vector<INPUT> ev;
    for (const auto& m : kMods)
        if (mods & m.bit) ev.push_back(keyEvent(m.vk, false));
    ev.push_back(keyEvent(vk, false));
    ev.push_back(keyEvent(vk, true));
    for (auto m = std::rbegin(kMods); m != std::rend(kMods); ++m)
        if (mods & m->bit) ev.push_back(keyEvent(m->vk, true));
    send(ev, "a key press");
}

void tapKey(WORD vk, int times)
{
    std::vector<INPUT> ev;
    for (int i = 0; i < times; ++i) {
        ev.push_back(keyEvent(vk, false));
        ev.push_back(keyEvent(vk, true));
    }
    send(ev, "key taps in one batch");
}

void setClipboard(const std::wstring& text)
{
    if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, Ms(5000))) fail("cannot open the clipboard");
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool ok = false;
    if (mem) {
        if (void* p = GlobalLock(mem)) {
            memcpy(p, text.c_str(), bytes);
            GlobalUnlock(mem);
            ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
        }
        if (!ok) GlobalFree(mem);
    }
    CloseClipboard();
    if (!ok) fail("cannot put the text on the clipboard");
}

namespace {

// A point of w's title bar, in screen coordinates, where a click reaches w:
// where a user clicks a window whose client area is all controls (an MDI
// frame, filled by its client area and the windows in it). Nothing when
// w has no caption there or another window covers it.
std::optional<POINT> captionSpot(HWND w)
{
    RECT window{};
    if (!GetWindowRect(w, &window)) return std::nullopt;
    const RECT client = clientRect(w);
    POINT clientTop{0, 0};
    ClientToScreen(w, &clientTop);
    // Across the middle of the band above the client area, from the middle
    // outwards (the caption's buttons are at its ends, the icon at its left).
    const int y = static_cast<int>((window.top + clientTop.y) / 2);
    const int mid = clientTop.x + static_cast<int>(client.right) / 2, step = std::max(4, static_cast<int>(client.right) / 16);
    for (int i = 0; i < 8; ++i) {
        const POINT p{mid + ((i % 2) ? -1 : 1) * (i / 2) * step, y};
        const LRESULT hit = SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        if (hit == HTCAPTION && WindowFromPoint(p) == w) return p;
    }
    return std::nullopt;
}

// A point of w, in screen coordinates, where a click reaches w itself, with
// no control under it (labels let clicks through to the window behind
// them): in its client area, else on its title bar. Nothing when every such
// point is covered.
std::optional<POINT> bareSpot(HWND w)
{
    const RECT rc = clientRect(w);
    const int width = rc.right, height = rc.bottom;
    if (width <= 0 || height <= 0) return std::nullopt;
    // A coarse grid is enough: between controls there is always a gap of a
    // few pixels, and margins along the edges.
    const int stepX = std::max(2, width / 64), stepY = std::max(2, height / 64);
    for (int y = 1; y < height - 1; y += stepY) {
        for (int x = 1; x < width - 1; x += stepX) {
            POINT p{x, y};
            if (ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT) != w) continue;
            ClientToScreen(w, &p);
            if (WindowFromPoint(p) == w) return p;
        }
    }
    return captionSpot(w);
}

// The test's stand-in for the taskbar: a small window of the test process,
// which takes no activation of its own (as the taskbar's buttons take none
// from the window they bring forward). A press on it brings `target`
// forward from the test's own thread, as the shell does with the window of
// the button clicked.
struct TaskbarStandIn {
    HWND window = nullptr;
    HWND target = nullptr;
    bool pressed = false;
    bool honoured = false;

    static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
    {
        auto* self = reinterpret_cast<TaskbarStandIn*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        switch (msg) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONDOWN:
            if (self && self->target && !self->pressed) {
                self->pressed = true;
                // At once, while the press is the last input Windows knows of.
                self->honoured = SetForegroundWindow(self->target) != FALSE;
                if (self->honoured && IsIconic(self->target)) ShowWindowAsync(self->target, SW_RESTORE);
            }
            return 0;
        default:
            return DefWindowProcW(h, msg, wp, lp);
        }
    }
};

}  // namespace

void refusedForeground(const std::string& what)
{
    std::printf("[ RULE     ] SetForegroundWindow refused: %s; %s\n", what.c_str(), systemName().c_str());
    std::fflush(stdout);
}

bool clickTaskbarButton(HWND w)
{
    static const ATOM cls = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TaskbarStandIn::proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = HBRUSH(COLOR_BTNSHADOW + 1);
        wc.lpszClassName = L"QvTestTaskbar";
        return RegisterClassW(&wc);
    }();
    if (!cls) fail("cannot register the taskbar stand-in's window class");
    TaskbarStandIn bar;
    bar.target = w;
    // Bottom left, where a taskbar button would be, out of the way of the
    // windows the tests place.
    const int size = 24, screenHeight = GetSystemMetrics(SM_CYSCREEN);
    bar.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"QvTestTaskbar", L"", WS_POPUP,
                                 0, screenHeight - size, size, size, nullptr, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
    if (!bar.window) fail("cannot create the taskbar stand-in");
    SetWindowLongPtrW(bar.window, GWLP_USERDATA, LONG_PTR(&bar));
    ShowWindow(bar.window, SW_SHOWNOACTIVATE);
    struct Destroy {
        HWND h;
        ~Destroy() { DestroyWindow(h); }
    } destroy{bar.window};
    clickCenter(bar.window);
    if (!waitFor([&] { return bar.pressed; })) fail("the taskbar stand-in did not get the click");
    if (!bar.honoured) refusedForeground("the taskbar's click on the button of a " + narrow(className(w)));
    return bar.honoured;
}

bool activate(HWND w, Ms timeout)
{
    // GetForegroundWindow can name the window while its thread has not yet
    // handled its activation (its focus still unset), and keys sent then
    // are lost. So wait for the focus too.
    auto settled = [&] {
        if (GetForegroundWindow() != w) return false;
        ThreadFocus f = threadFocus(w);
        return f.active == w && f.focus && (f.focus == w || IsChild(w, f.focus));
    };
    if (settled()) return true;
    // Under Wine without a window manager each window's thread reads its X
    // focus events in its own time, and a FocusOut read once its window is
    // in front again (brought there by the click below) makes Wine give the
    // front to the desktop: the click is lost. Two round trips through w's
    // thread first: after the first it goes back to its message wait, which
    // reads what the X server has sent it, before it can answer the second.
    // (A thread that does not answer within a second reads nothing either:
    // the click goes ahead.)
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) break;
    }
    if (IsIconic(w)) {
        if (!clickTaskbarButton(w)) return false;
    } else {
        waitForWindow(w, "activate");
        // A spot of w under the cursor that a click reaches. Windows may
        // still move over w meanwhile (under Wine a window shown a moment
        // ago can be raised once more a little later): then another spot
        // is taken, until there is one.
        std::optional<POINT> at;
        std::string why = "no spot of the " + narrow(className(w)) + " is free of controls and other windows, its title bar included";
        const bool ready = waitFor([&] {
            const std::optional<POINT> spot = bareSpot(w);
            if (!spot) return false;
            if (!at || at->x != spot->x || at->y != spot->y) {
                at = spot;
                mouseMoveTo(at->x, at->y);
            }
            return clickReaches(w, *at, why);
        });
        if (!ready) fail(why);
        std::vector<INPUT> ev;
        pressAndRelease(ev, at->x, at->y);
        send(ev, "a click to bring a window forward");
    }
    if (!waitFor(settled, timeout)) return false;
    // Windows raises a window activated by a click to the top of the Z
    // order; Wine without a window manager does not when the window is
    // already its thread's active window. Raise it as Windows would (the Z
    // order is no foreground right; this activates nothing).
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The window w took the front from may be a stand-in, which a command
    // brings forward next.
    syncStandIns();
    return true;
}

// ---- the stand-in IRC client -------------------------------------------------

std::vector<ReceivedLine> parseStandInLog(const std::string& utf8, InputLine from)
{
    // Tabs in a line's text are escaped: a raw one after the mark can only
    // be the mark's.
    const std::string queryMark = narrow(standin::kQueryMarker) + "\t";
    const std::string statusMark = narrow(standin::kStatusMarker) + "\t";
    std::vector<ReceivedLine> lines;
    size_t start = 0;
    for (;;) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos) break;  // a line still being written
        std::string line = utf8.substr(start, end - start);
        start = end + 1;
        size_t tab = line.rfind('\t');
        if (tab == std::string::npos) continue;  // metadata
        std::string text = line.substr(0, tab);
        const bool inQuery = text.compare(0, queryMark.size(), queryMark) == 0;
        const bool inStatus = text.compare(0, statusMark.size(), statusMark) == 0;
        const InputLine in = inQuery ? InputLine::Query : inStatus ? InputLine::Status : InputLine::Main;
        if (in != from) continue;
        if (inQuery) text.erase(0, queryMark.size());
        if (inStatus) text.erase(0, statusMark.size());
        lines.push_back({standin::unescape(widen(text)), line.substr(tab + 1)});
    }
    return lines;
}

namespace {

std::wstring fakemircExe(const std::wstring& given)
{
    return given.empty() ? standInExe() : given;
}

std::vector<std::wstring> standInArgs(const std::wstring& log, const StandInClient::Options& o)
{
    std::vector<std::wstring> args{L"--log", log};
    if (o.minimized) args.push_back(L"--minimized");
    if (o.position) {
        args.push_back(L"--pos");
        args.push_back(std::to_wstring(o.position->x));
        args.push_back(std::to_wstring(o.position->y));
    }
    if (!o.className.empty()) {
        args.push_back(L"--class");
        args.push_back(o.className);
    }
    // An option with a number, given only when the number is not 0.
    auto withNumber = [&args](const wchar_t* option, unsigned n) {
        if (!n) return;
        args.push_back(option);
        args.push_back(std::to_wstring(n));
    };
    if (o.enterOnChar) args.push_back(L"--enter-on-char");
    withNumber(L"--focus-delay", o.focusDelayMs);
    if (o.handOff) args.push_back(L"--hand-off");
    if (!o.draft.empty()) {
        args.push_back(L"--draft");
        args.push_back(o.draft);
    }
    withNumber(L"--limit", o.limit);
    withNumber(L"--slow-read", o.slowReadMs);
    withNumber(L"--focus-move-after", o.focusMoveAfter);
    if (o.plainEdit) args.push_back(L"--plain-edit");
    if (o.focusList) args.push_back(L"--focus-list");
    if (o.hangAfter) {
        args.push_back(L"--hang-after");
        args.push_back(std::to_wstring(o.hangAfter));
        args.push_back(std::to_wstring(o.hangMs));
    }
    withNumber(L"--late-chars", o.lateCharsMs);
    withNumber(L"--take-after", o.takeAfterMs);
    withNumber(L"--add-after", o.addAfter);
    if (o.enterElsewhere) args.push_back(L"--enter-elsewhere");
    if (o.ansi) args.push_back(L"--ansi");
    if (o.ircPort) {
        args.push_back(L"--irc");
        args.push_back(o.ircAddress + L":" + std::to_wstring(o.ircPort));
        args.push_back(o.ircNick);
    }
    return args;
}

}  // namespace

namespace {

// The stand-ins of this test that are up, for syncStandIns.
std::vector<StandInClient*>& liveStandIns()
{
    static std::vector<StandInClient*> all;
    return all;
}

}  // namespace

StandInClient::StandInClient() : StandInClient(Options{}) {}

StandInClient::StandInClient(const Options& options)
    : logPath_(freshLogPath()),
      process_(fakemircExe(options.exe), standInArgs(logPath_, options),
               options.minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL)
{
    std::string ready;
    bool up = waitFor([&] {
        std::string log = rawLog();
        size_t at = log.find("#ready ");
        if (at == std::string::npos) return false;
        size_t end = log.find('\n', at);
        if (end == std::string::npos) return false;
        ready = log.substr(at + 7, end - at - 7);
        return true;
    });
    if (!up) {
        auto code = process_.waitExit(Ms(0));
        throw std::runtime_error("e2e: the stand-in client did not get ready" +
                                 (code ? " (it exited with " + std::to_string(*code) + ")" : std::string()));
    }
    hwnd_ = reinterpret_cast<HWND>(UINT_PTR(std::stoull(ready)));
    // Shown normally, the stand-in takes the front as it starts. Wait until it
    // has (the front is one of its windows), or its activation could come
    // after the test has brought another window to the front, and cover it.
    if (!options.minimized && !waitFor([&] { return processOf(GetForegroundWindow()) == pid(); }))
        throw std::runtime_error("e2e: the stand-in client did not come to the front");
    // Under Wine without a window manager its X window is mapped, and takes
    // the X focus, in Wine's own time after that: done late, once the test
    // has brought another window forward, it takes the front from it (or
    // gives it to the desktop). Two syncs: after the first the X server has
    // taken the stand-in's map and focus requests; after the second the
    // stand-in has read what they sent it, and made its own answers.
    syncDisplay();
    syncDisplay();
    liveStandIns().push_back(this);
}

StandInClient::~StandInClient()
{
    std::erase(liveStandIns(), this);
    process_.kill();
    DeleteFileW(logPath_.c_str());
}

HWND StandInClient::input() const
{
    if (FindWindowExW(hwnd_, nullptr, L"MDICLIENT", nullptr)) return GetDlgItem(mdiChild(standin::kChannelClass), standin::kInputId);
    return GetDlgItem(hwnd_, standin::kInputId);
}

HWND StandInClient::mdiChild(const wchar_t* cls) const
{
    HWND mdi = FindWindowExW(hwnd_, nullptr, L"MDICLIENT", nullptr);
    return mdi ? FindWindowExW(mdi, nullptr, cls, nullptr) : nullptr;
}

HWND StandInClient::elsewhereEdit() const
{
    HWND w = findTopLevel(standin::kElsewhereClass, pid());
    return w ? GetDlgItem(w, standin::kElsewhereEditId) : nullptr;
}

HWND StandInClient::queryInput() const
{
    if (HWND mdiQuery = mdiChild(standin::kMdiQueryClass)) return GetDlgItem(mdiQuery, standin::kInputId);
    HWND query = FindWindowExW(hwnd_, nullptr, standin::kQueryClass, nullptr);
    return query ? GetDlgItem(query, standin::kQueryInputId) : nullptr;
}

std::string StandInClient::rawLog() const
{
    return readWholeFile(logPath_);
}

size_t StandInClient::charactersAfterAdded() const
{
    const std::string log = rawLog();
    const std::wstring wide = standin::kAfterAddedRecord;  // ASCII
    const std::string record = std::string(wide.begin(), wide.end()) + "\n";
    size_t n = 0;
    for (size_t at = log.find(record); at != std::string::npos; at = log.find(record, at + record.size())) ++n;
    return n;
}

std::vector<ReceivedLine> StandInClient::lines() const
{
    return parseStandInLog(rawLog());
}

std::vector<ReceivedLine> StandInClient::queryLines() const
{
    return parseStandInLog(rawLog(), InputLine::Query);
}

void StandInClient::hang(Ms duration)
{
    static const UINT request = RegisterWindowMessageW(standin::kHangMessage);
    if (!request) fail("RegisterWindowMessage");
    auto hangs = [&] {
        std::string log = rawLog();
        size_t n = 0;
        for (size_t at = log.find("#hang\n"); at != std::string::npos; at = log.find("#hang\n", at + 1)) ++n;
        return n;
    };
    const size_t before = hangs();
    if (!PostMessageW(hwnd_, request, WPARAM(duration.count()), 0)) fail("the hang request was not posted");
    hungUntil_ = Clock::now() + duration;
    if (!waitFor([&] { return hangs() > before; })) fail("the stand-in client did not begin to hang");
}

void StandInClient::syncDisplay()
{
    static const UINT request = RegisterWindowMessageW(standin::kSyncMessage);
    if (!request) fail("RegisterWindowMessage");
    static unsigned long long last = 0;
    const unsigned long long n = ++last;
    const std::string record = "#synced " + std::to_string(n) + "\n";
    if (!PostMessageW(hwnd_, request, WPARAM(n), 0)) fail("the sync request was not posted");
    if (!waitFor([&] { return rawLog().find(record) != std::string::npos; }))
        fail("the stand-in client did not answer the sync request");
}

void syncStandIns()
{
    for (int round = 0; round < 2; ++round) {
        for (StandInClient* c : liveStandIns()) {
            if (Clock::now() < c->hungUntil_ || !c->process_.running()) continue;
            DWORD_PTR ignored = 0;
            if (!SendMessageTimeoutW(c->hwnd_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) continue;
            c->syncDisplay();
        }
    }
}

std::vector<ReceivedLine> StandInClient::waitLines(size_t n, Ms timeout) const
{
    std::vector<ReceivedLine> got;
    waitFor([&] { return (got = lines()).size() >= n; }, timeout);
    return got;
}

}  // namespace e2e

// UI Automation read as a client reads it, through the client functions of
// uiautomationcore.dll (UiaNodeFromHandle, UiaGetPropertyValue), which
// Windows has from XP on and Wine 8 has too. IUIAutomation, the COM client
// object screen readers use, goes through the same core; Wine 8 does not
// provide it (CUIAutomation is not registered, DllGetClassObject is not
// implemented), and mingw-w64's headers of Debian 12 neither declare it nor
// compile uiautomationcoreapi.h as C++, hence these declarations.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace uia {

using PropertyId = int;
constexpr PropertyId kControlType = 30003;
constexpr PropertyId kName = 30005;
constexpr PropertyId kHelpText = 30013;
constexpr PropertyId kFullDescription = 30159;  // Windows 10 version 1703 and later
constexpr long kButton = 50000, kComboBox = 50003, kEdit = 50004;

class Client {
public:
    Client() : dll_(LoadLibraryW(L"uiautomationcore.dll")) {
        fromHandle_ = reinterpret_cast<FromHandle>(entry("UiaNodeFromHandle"));
        get_ = reinterpret_cast<Get>(entry("UiaGetPropertyValue"));
        release_ = reinterpret_cast<Release>(entry("UiaNodeRelease"));

    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    bool ready() const { return fromHandle_ && get_ && release_; }

    // A window's element, or the failure.
    struct Element {
        HRESULT found = E_FAIL;
        void* node = nullptr;
    };
    Element element(HWND hwnd) const {
        Element e;
        e.found = fromHandle_(hwnd, &e.node);
        return e;
    }
    void release(Element& e) const {
        if (e.node) release_(e.node);
        e.node = nullptr;
    }
    // The property as a client gets it: its result, and the value, which
    // VariantClear frees.
    HRESULT property(const Element& e, PropertyId id, VARIANT* value) const { return get_(e.node, id, value); }

private:
    using FromHandle = HRESULT(WINAPI*)(HWND, void**);
    using Get = HRESULT(WINAPI*)(void*, PropertyId, VARIANT*);
    using Release = BOOL(WINAPI*)(void*);
    void (*entry(const char* name) const)() {
        return dll_ ? reinterpret_cast<void (*)()>(GetProcAddress(dll_, name)) : nullptr;
    }

    HMODULE dll_;
    FromHandle fromHandle_ = nullptr;
    Get get_ = nullptr;
    Release release_ = nullptr;
};

}  // namespace uia

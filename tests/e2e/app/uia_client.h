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
constexpr PropertyId kLocalizedControlType = 30004;
constexpr PropertyId kName = 30005;
constexpr PropertyId kAcceleratorKey = 30006;
constexpr PropertyId kAccessKey = 30007;
constexpr PropertyId kAutomationId = 30011;
constexpr PropertyId kClassName = 30012;
constexpr PropertyId kHelpText = 30013;
constexpr PropertyId kIsPassword = 30019;
constexpr PropertyId kItemType = 30021;
constexpr PropertyId kItemStatus = 30026;
constexpr PropertyId kProviderDescription = 30107;
constexpr PropertyId kAriaProperties = 30102;
constexpr PropertyId kFullDescription = 30159;  // Windows 10 version 1703 and later
// Properties of patterns (Value, LegacyIAccessible): a client reads them
// through the element's pattern provider.
constexpr PropertyId kValueValue = 30045;
constexpr PropertyId kLegacyName = 30092, kLegacyValue = 30093, kLegacyDescription = 30094, kLegacyHelp = 30097;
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
    // The property as text: a string as it is, a number or a truth value
    // spelled out, else what came instead ("(not supported)" for the value
    // UI Automation gives for a property the element lacks, "(failed 0x...)").
    std::wstring text(const Element& e, PropertyId id) const {
        VARIANT v{};
        const HRESULT hr = property(e, id, &v);
        std::wstring t;
        if (FAILED(hr)) {
            wchar_t code[16];
            wsprintfW(code, L"%08lx", static_cast<unsigned long>(hr));
            t = L"(failed 0x" + std::wstring(code) + L")";
        } else if (v.vt == VT_BSTR) {
            t = v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
        } else if (v.vt == VT_I4) {
            t = std::to_wstring(v.lVal);
        } else if (v.vt == VT_BOOL) {
            t = v.boolVal ? L"true" : L"false";
        } else if (v.vt == VT_EMPTY || v.vt == VT_UNKNOWN) {
            t = L"(not supported)";
        } else {
            t = L"(type " + std::to_wstring(v.vt) + L")";
        }
        VariantClear(&v);
        return t;
    }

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

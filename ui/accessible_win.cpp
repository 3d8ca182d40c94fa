// Accessible descriptions; see accessible_win.h.
#include "ui/accessible_win.h"

#include <oleacc.h>

#include <cstddef>
#include <string_view>

#include "ui/form_win.h"

namespace ui {
namespace {

// Active Accessibility's and COM's entry points, loaded the first time a
// screen reader asks (oleacc.dll brings ole32 and oleaut32 along).
struct Oleacc {
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&SysAllocStringLen) allocString = nullptr;
    bool ready = false;
};

// Loaded once, by the program's only window thread (no lock needed).
Oleacc api;
bool loaded = false;

// GetProcAddress gives every entry point one type; the caller casts it back.
void (*entry(HMODULE dll, const char* name))() {
    return dll ? reinterpret_cast<void (*)()>(GetProcAddress(dll, name)) : nullptr;
}

// A DLL of the system's own folder, by its full path: the exe usually runs
// from the folder it was downloaded into, and a DLL of the same name put
// there must not be loaded in its place.
HMODULE systemDll(std::wstring_view name) {
    wchar_t path[MAX_PATH];
    const std::size_t n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 1 + name.size() >= MAX_PATH) return nullptr;
    path[n] = L'\\';
    name.copy(path + n + 1, name.size());
    path[n + 1 + name.size()] = L'\0';
    return LoadLibraryW(path);
}

const Oleacc& oleacc() {
    if (loaded) return api;
    loaded = true;
    const HMODULE acc = systemDll(L"oleacc.dll");
    const HMODULE aut = systemDll(L"oleaut32.dll");
    const auto coInitializeEx =
        reinterpret_cast<decltype(&CoInitializeEx)>(entry(systemDll(L"ole32.dll"), "CoInitializeEx"));
    api.createStandard =
        reinterpret_cast<decltype(&CreateStdAccessibleObject)>(entry(acc, "CreateStdAccessibleObject"));
    api.lresultFromObject = reinterpret_cast<decltype(&LresultFromObject)>(entry(acc, "LresultFromObject"));
    api.allocString = reinterpret_cast<decltype(&SysAllocStringLen)>(entry(aut, "SysAllocStringLen"));
    // The object is handed over through COM, which this thread has not
    // needed until now. Left initialized until the process ends.
    const HRESULT com = coInitializeEx ? coInitializeEx(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
    api.ready = api.createStandard && api.lresultFromObject && api.allocString && (SUCCEEDED(com) || com == RPC_E_CHANGED_MODE);
    return api;
}

// The standard object of a control, with the description replaced: every
// other call goes to the standard object. Other interfaces the standard
// object has (IEnumVARIANT for a list's parts, IOleWindow) are its own.
// Deleted only by its last Release, hence the private destructor; COM
// interfaces have no virtual destructor.
class Described final : public IAccessible {  // NOLINT(cppcoreguidelines-virtual-class-destructor)
public:
    Described(IAccessible* standard, std::u16string_view description)
        : standard_(standard), description_(description) {}
    Described(const Described&) = delete;
    Described& operator=(const Described&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        if (!out || child.vt != VT_I4 || child.lVal != CHILDID_SELF) return standard_->get_accDescription(child, out);
        *out = oleacc().allocString(reinterpret_cast<const OLECHAR*>(description_.data()),
                                    static_cast<UINT>(description_.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Everything else as the standard object answers it.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return standard_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return standard_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* error, UINT* argError) override {
        return standard_->Invoke(id, iid, lcid, flags, params, result, error, argError);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override { return standard_->get_accParent(out); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override { return standard_->get_accChildCount(out); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** out) override { return standard_->get_accChild(c, out); }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT c, BSTR* out) override { return standard_->get_accName(c, out); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* out) override { return standard_->get_accValue(c, out); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* out) override { return standard_->get_accRole(c, out); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* out) override { return standard_->get_accState(c, out); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* out) override { return standard_->get_accHelp(c, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT c, long* topic) override {
        return standard_->get_accHelpTopic(file, c, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* out) override {
        return standard_->get_accKeyboardShortcut(c, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return standard_->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return standard_->get_accSelection(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* out) override {
        return standard_->get_accDefaultAction(c, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT c) override { return standard_->accSelect(flags, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return standard_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
        return standard_->accNavigate(dir, start, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override { return standard_->accHitTest(x, y, out); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return standard_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR name) override { return standard_->put_accName(c, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR value) override { return standard_->put_accValue(c, value); }

    // From the process heap, with no exception: a null result is a failure
    // the caller handles (the standard object is answered instead).
    static void* operator new(std::size_t size) noexcept { return HeapAlloc(GetProcessHeap(), 0, size); }
    static void operator delete(void* p) noexcept { HeapFree(GetProcessHeap(), 0, p); }

private:
    ~Described() { standard_->Release(); }

    LONG refs_ = 1;
    IAccessible* standard_;               // our reference
    std::u16string_view description_;  // the form's table: lives as long as the program
};

// The answer to WM_GETOBJECT(OBJID_CLIENT) for a described window, or 0 to
// let the window answer as it would (a screen reader then makes the standard
// object itself, without the description).
LRESULT answer(const Control& c, HWND hwnd, WPARAM wp) {
    const std::u16string_view description = c.form().accessibleDescription(c);
    if (description.empty()) return 0;
    const Oleacc& ole = oleacc();
    if (!ole.ready) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(ole.createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    // Owns the standard object's reference from here on.
    auto* described = new Described(standard, description);
    if (!described) {
        standard->Release();
        return 0;
    }
    // LresultFromObject takes references of its own for the caller; ours
    // goes, so the object lives exactly as long as the screen reader holds
    // it.
    const LRESULT result = ole.lresultFromObject(__uuidof(IAccessible), wp, described);
    described->Release();
    return result > 0 ? result : 0;
}

LRESULT CALLBACK describedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    int part = 0;
    const Control* c = Form::controlOf(hwnd);
    if (!c) {  // a drop-down list's edit part
        c = Form::controlOf(GetParent(hwnd));
        part = 1;
    }
    // Always a control once described (a form's window, which keeps the
    // form, is destroyed after its children); else its class's procedure.
    const WNDPROC next = c ? c->nextProc(part) : reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
    if (!c) return CallWindowProcW(next, hwnd, msg, wp, lp);
    if (msg == WM_GETOBJECT && static_cast<DWORD>(lp) == static_cast<DWORD>(OBJID_CLIENT)) {
        if (const LRESULT result = answer(*c, hwnd, wp)) return result;
    }
    return CallWindowProcW(next, hwnd, msg, wp, lp);
}

void subclass(Control& c, int part, HWND hwnd) {
    // Under Wine, setting a window's procedure is no round trip to the
    // server (its user data would be one), so this costs start-up nothing
    // to speak of.
    c.setNextProc(part, reinterpret_cast<WNDPROC>(
                            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&describedProc))));
}

}  // namespace

void describe(Control& c) {
    subclass(c, 0, c.hwnd());
    // A screen reader meets a drop-down list in its edit part, which has the
    // focus: it is described too.
    if (c.desc().kind != Kind::ComboBox) return;
    if (const HWND edit = FindWindowExW(c.hwnd(), nullptr, L"Edit", nullptr)) subclass(c, 1, edit);
}

}  // namespace ui

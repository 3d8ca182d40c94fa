// Accessible descriptions; see accessible_win.h.
#include "ui/accessible_win.h"

#include <oleacc.h>

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "ui/form_win.h"
#include "ui/system_dll_win.h"

namespace ui {
namespace {

// What a control's annotation sets, in this order: the description and the
// help of Active Accessibility (oleacc.h's PROPID_ACC_DESCRIPTION and
// PROPID_ACC_HELP), then UI Automation's help text and full description
// (HelpText_Property_GUID, FullDescription_Property_GUID of
// uiautomationcoreapi.h, which mingw-w64 cannot include in C++). "To
// override or add a Microsoft UI Automation property to a control, you can
// specify the UI Automation property ID" ("Using Direct Annotation"); the
// full description is known from Windows 10 version 1703 on.
constexpr GUID kAnnotated[] = {
    {0x4d48dfe4, 0xbd3f, 0x491f, {0xa6, 0x48, 0x49, 0x2d, 0x6f, 0x20, 0xc5, 0x88}},
    {0xc831e11f, 0x44db, 0x4a99, {0x97, 0x68, 0xcb, 0x8f, 0x97, 0x8b, 0x72, 0x31}},
    {0x08555685, 0x0977, 0x45c7, {0xa7, 0xa6, 0xab, 0xaf, 0x56, 0x84, 0x12, 0x1a}},
    {0x0d4450ff, 0x6aef, 0x4f33, {0x95, 0xdd, 0x7b, 0xef, 0xa7, 0x2a, 0x43, 0x91}},
};
// oleacc.h's CLSID_AccPropServices and IID_IAccPropServices (mingw-w64
// declares no __uuidof for it).
constexpr GUID kAccPropServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kIAccPropServices = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};

// The entry points of COM and Active Accessibility, loaded the first time a
// screen reader asks, each from the system folder.
struct Api {
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&SysAllocStringLen) allocString = nullptr;
    decltype(&SysFreeString) freeString = nullptr;
    decltype(&CoUninitialize) coUninitialize = nullptr;
    // The services of dynamic annotation while it may work, and whether it has.
    IAccPropServices* props = nullptr;
    bool annotates = false;
    bool comTried = false, com = false, accTried = false, acc = false;
};

// Loaded by the program's only window thread (no lock needed).
Api api;

// An entry point (GetProcAddress), converted to the type it is given to:
// GetProcAddress gives every entry point one type.
struct Entry {
    FARPROC proc;
    template <class F>
    operator F() const {  // NOLINT(google-explicit-constructor): the point of it
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
    }
};

// COM, for this thread, as a single-threaded apartment: Active
// Accessibility hands its objects over through it, and the annotation
// services are a COM object of oleacc's. Every successful
// CoInitializeEx, S_FALSE included, is balanced by endAccessibility(); one
// that fails (RPC_E_CHANGED_MODE: COM is already set up otherwise) is not.
bool com() {
    if (api.comTried) return api.com;
    api.comTried = true;
    const HMODULE ole = systemDll(L"ole32.dll"), aut = systemDll(L"oleaut32.dll");
    if (!ole || !aut) return false;
    const decltype(&CoInitializeEx) init = Entry{GetProcAddress(ole, "CoInitializeEx")};
    api.coUninitialize = Entry{GetProcAddress(ole, "CoUninitialize")};
    const HRESULT hr = init && api.coUninitialize ? init(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
    if (FAILED(hr)) api.coUninitialize = nullptr;
    // The annotation services, when COM is there to make them.
    const decltype(&CoCreateInstance) create = Entry{GetProcAddress(ole, "CoCreateInstance")};
    if ((SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE) && create)
        create(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIAccPropServices, reinterpret_cast<void**>(&api.props));
    api.allocString = Entry{GetProcAddress(aut, "SysAllocStringLen")};
    api.freeString = Entry{GetProcAddress(aut, "SysFreeString")};
    api.com = (SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE) && api.allocString && api.freeString;
    return api.com;
}

bool oleacc() {
    if (api.accTried) return api.acc;
    api.accTried = true;
    const HMODULE acc = systemDll(L"oleacc.dll");
    if (!acc) return false;
    api.createStandard = Entry{GetProcAddress(acc, "CreateStdAccessibleObject")};
    api.lresultFromObject = Entry{GetProcAddress(acc, "LresultFromObject")};
    api.acc = com() && api.createStandard && api.lresultFromObject;
    return api.acc;
}

BSTR copy(std::u16string_view text) {
    return api.allocString(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// Annotates the window's own object (OBJID_CLIENT) with the description:
// Windows' own objects and providers then give it in every property of
// kAnnotated the system knows, and everything else as for any standard
// control. True when the window carries it; false where dynamic annotation
// is missing (Wine answers SetHwndPropStr with E_NOTIMPL), from the first
// failure on.
bool annotate(HWND hwnd, std::u16string_view description) {
    if (!com() || !api.props) return false;
    const BSTR text = copy(description);  // ends with a 0, as the call wants
    int set = 0;
    while (text && set < static_cast<int>(std::size(kAnnotated)) &&
           SUCCEEDED(api.props->SetHwndPropStr(hwnd, DWORD(OBJID_CLIENT), CHILDID_SELF, kAnnotated[set], text)))
        ++set;
    api.freeString(text);
    if (set == 0 && !api.annotates) {  // never worked: not tried again
        api.props->Release();
        api.props = nullptr;
    }
    api.annotates = api.annotates || set > 0;
    return set > 0;
}

// The child a caller names, as the standard object reads it: a VT_I4 or
// VT_I2 number, a variant passed by reference, and an argument left out
// (VT_EMPTY, or VT_ERROR for a missing optional one) for the object itself.
bool isSelf(const VARIANT& child) {
    const VARIANT& v = child.vt == (VT_VARIANT | VT_BYREF) && child.pvarVal ? *child.pvarVal : child;
    switch (v.vt) {
        case VT_EMPTY: return true;
        case VT_ERROR: return v.scode == DISP_E_PARAMNOTFOUND;
        case VT_I4: return v.lVal == CHILDID_SELF;
        case VT_I2: return v.iVal == CHILDID_SELF;
        default: return false;
    }
}

// Made with no exception: a null result is a failure the caller handles.
// With malloc and free, which the compiler knows to throw nothing, so that
// no exception tables come with them (HeapAlloc and HeapFree are not
// declared so). Deleted only by the last Release, hence the protected
// destructor; COM interfaces have no virtual destructor.
class HeapObject {
public:
    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* p) noexcept { std::free(p); }

protected:
    ULONG addRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    LONG release() { return InterlockedDecrement(&refs_); }

private:
    LONG refs_ = 1;
};

// The standard object of a control (Active Accessibility), with the
// description replaced; every other call goes to the standard object.
//
// COM's rules for QueryInterface (identity, symmetry): every interface
// handed out is ours, and IUnknown is this object. So the interfaces of the
// standard object that clients use besides IAccessible are ours too, passed
// on to the standard object's: IEnumVARIANT (a list's parts) and
// IOleWindow (WindowFromAccessibleObject). The standard object has no
// outer object to aggregate with (CreateStdAccessibleObject takes none), so
// it cannot be aggregated instead. The rest are refused, IServiceProvider
// among them: through it UI Automation asks whether an object is oleacc's
// own standard object (IIS_IsOleaccProxy), which ours is not.
class Described final : public IAccessible,  // NOLINT(cppcoreguidelines-virtual-class-destructor)
                        public IEnumVARIANT,
                        public IOleWindow,
                        public HeapObject {
public:
    Described(IAccessible* standard, std::u16string_view description) noexcept
        : standard_(standard), description_(description) {}
    Described(const Described&) = delete;
    Described& operator=(const Described&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IEnumVARIANT) && standardHas(iid, reinterpret_cast<void**>(&enum_))) {
            *out = static_cast<IEnumVARIANT*>(this);
        } else if (iid == __uuidof(IOleWindow) && standardHas(iid, reinterpret_cast<void**>(&window_))) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = release();
        if (left == 0) {
            // Here, not in the destructor: that would have to be noexcept
            // around calls that are not.
            if (enum_) enum_->Release();
            if (window_) window_->Release();
            standard_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // Ours for the control itself, the description and the help (UI
    // Automation's help text: "UI Automation and Active Accessibility"); a
    // part of it (a drop-down list's button or list, CHILDID 1 and up)
    // keeps the standard object's answer.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        if (!out || !isSelf(child)) return standard_->get_accDescription(child, out);
        *out = copy(description_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
        return out && isSelf(child) ? get_accDescription(child, out) : standard_->get_accHelp(child, out);
    }

    // A late-bound client (IDispatch) reads them through Invoke: those are
    // ours too; every other member is the standard object's answer anyway,
    // through its own Invoke.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* error, UINT* argError) override {
        if ((id == DISPID_ACC_DESCRIPTION || id == DISPID_ACC_HELP) && (flags & DISPATCH_PROPERTYGET) && params &&
            params->cNamedArgs == 0 && params->cArgs <= 1 && (params->cArgs == 0 || isSelf(params->rgvarg[0]))) {
            if (!result) return S_OK;
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            const HRESULT hr = get_accDescription(self, &result->bstrVal);
            if (SUCCEEDED(hr)) result->vt = VT_BSTR;
            return hr;
        }
        return standard_->Invoke(id, iid, lcid, flags, params, result, error, argError);
    }

    // Everything else as the standard object answers it.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return standard_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return standard_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override { return standard_->get_accParent(out); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override { return standard_->get_accChildCount(out); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** out) override { return standard_->get_accChild(c, out); }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT c, BSTR* out) override { return standard_->get_accName(c, out); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* out) override { return standard_->get_accValue(c, out); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* out) override { return standard_->get_accRole(c, out); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* out) override { return standard_->get_accState(c, out); }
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


    // IEnumVARIANT and IOleWindow: the standard object's, through ours.
    HRESULT STDMETHODCALLTYPE Next(ULONG n, VARIANT* items, ULONG* fetched) override {
        return enum_->Next(n, items, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG n) override { return enum_->Skip(n); }
    HRESULT STDMETHODCALLTYPE Reset() override { return enum_->Reset(); }
    // A copy is an enumerator of its own, not this object.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override { return enum_->Clone(out); }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override { return window_->GetWindow(out); }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL on) override { return window_->ContextSensitiveHelp(on); }

private:
    ~Described() = default;

    // Whether the standard object has the interface; kept once asked.
    bool standardHas(REFIID iid, void** kept) {
        return *kept || SUCCEEDED(standard_->QueryInterface(iid, kept));
    }

    IAccessible* standard_;               // our reference
    IEnumVARIANT* enum_ = nullptr;        // the standard object's, once asked for
    IOleWindow* window_ = nullptr;        // the standard object's, once asked for
    std::u16string_view description_;  // the form's table: lives as long as the program
};

// The answer to WM_GETOBJECT(OBJID_CLIENT) for a described window, or 0 to
// let the window answer as it would (a screen reader then makes the standard
// object itself, without the description).
LRESULT answerAccessible(std::u16string_view description, HWND hwnd, WPARAM wp) {
    if (!oleacc()) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(api.createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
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
    const LRESULT result = api.lresultFromObject(__uuidof(IAccessible), wp, static_cast<IAccessible*>(described));
    described->Release();
    return result > 0 ? result : 0;
}

LRESULT CALLBACK describedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    int part = 0;
    Control* c = Form::controlOf(hwnd);
    if (!c) {  // a drop-down list's edit part
        c = Form::controlOf(GetParent(hwnd));
        part = 1;
    }
    // Always a control once described (a form's window, which keeps the
    // form, is destroyed after its children); else its class's procedure.
    const WNDPROC next = c ? c->nextProc(part) : reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
    if (!c) return CallWindowProcW(next, hwnd, msg, wp, lp);
    if (msg == WM_GETOBJECT) {
        // A screen reader's first contact with the window, whichever object
        // it asks for (UI Automation asks for UiaRootObjectId first): it is
        // annotated before the window answers, so that the object the
        // reader gets, and every later one, has the description. Where it
        // cannot be, the window answers for its own object with one that
        // has it. Never with a UI Automation provider of ours: UI
        // Automation then keeps its own providers of a standard control
        // (its type, patterns and password flag) and reads the annotation
        // or, through them, our object's help.
        const std::u16string_view description = c->form().accessibleDescription(*c);
        if (!description.empty()) {
            if (!c->annotated(part)) c->setAnnotated(part, annotate(hwnd, description) ? 1 : -1);
            if (c->annotated(part) < 0 && static_cast<DWORD>(lp) == static_cast<DWORD>(OBJID_CLIENT))
                if (const LRESULT result = answerAccessible(description, hwnd, wp)) return result;
        }
    } else if (msg == WM_SETFOCUS) {
        // The form learns of every focus its described controls get, which
        // are the controls whose focus shows a hint. A drop-down list
        // passes its focus on to its edit part at once: only the window
        // that keeps it counts.
        const LRESULT result = CallWindowProcW(next, hwnd, msg, wp, lp);
        if (GetFocus() == hwnd) Form::focusMovedTo(hwnd);
        return result;
    } else if (msg == WM_DESTROY && c->annotated(part) > 0 && api.props) {
        // The annotation goes with the window: "Clearing the annotation for
        // a property will cause any associated resources to be released"
        // (IAccPropServices::ClearProps). One property at a time: a list
        // with one the system does not know (the full description before
        // Windows 10 version 1703) is refused whole with E_INVALIDARG.
        for (const GUID& prop : kAnnotated) api.props->ClearHwndProps(hwnd, DWORD(OBJID_CLIENT), CHILDID_SELF, &prop, 1);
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

void endAccessibility() {
    if (api.props) api.props->Release();
    api.props = nullptr;
    if (!api.coUninitialize) return;
    api.coUninitialize();
    api.coUninitialize = nullptr;
}

void describe(Control& c) {
    subclass(c, 0, c.hwnd());
    // A screen reader meets a drop-down list in its edit part, which has the
    // focus: it is described too.
    if (c.desc().kind != Kind::ComboBox) return;
    if (const HWND edit = FindWindowExW(c.hwnd(), nullptr, L"Edit", nullptr)) subclass(c, 1, edit);
}

}  // namespace ui

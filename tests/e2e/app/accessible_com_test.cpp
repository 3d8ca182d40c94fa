// The accessible object of a described control, seen from its own process.
//
// A screen reader in another process sees only COM's proxy, whose identity
// is COM's own, so the rules of QueryInterface can only be checked here:
// this exe builds a form with the program's ui layer and asks its own
// windows for their objects as a screen reader does (AccessibleObjectFromWindow,
// OBJID_CLIENT), which in the same apartment hands back the object itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>
#include <servprov.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "annotation_probe.h"
#include "ui/application_win.h"
#include "ui/form_win.h"

namespace {

const ui::ControlDesc kControls[] = {
    {"send", ui::Kind::Button, 8, 8, 80, 24, u"Send", nullptr, 0, u"Sends the line"},
    {"nick", ui::Kind::Edit, 8, 40, 120, 21, u"", nullptr, 0, u"Your nickname"},
    {"memo", ui::Kind::ComboBox, 8, 70, 120, 21, u"", nullptr, 0, u"Which memo"},
};

const ui::FormDesc kForm{
    "QvComRulesForm", u"COM rules", ui::BorderStyle::Dialog, ui::Position::Designed, 0, 0, 200, 110,
    ui::FontDesc{u"MS Sans Serif", -11, false, ui::kDefaultCharset, ui::kWindowTextColor},
    13, 0, 0, kControls,
};

class HintedForm final : public ui::Form {
public:
    explicit HintedForm(ui::Application& app) : Form(app, kForm) {}
    std::u16string_view accessibleDescription(const ui::Control& c) const override { return c.desc().hint; }
};

// Every interface the object may hand out, and IServiceProvider, which it
// must not (through it UI Automation takes an object for oleacc's own).
struct Iface {
    const char* name;
    IID iid;
};
const Iface kInterfaces[] = {
    {"IUnknown", __uuidof(IUnknown)},         {"IDispatch", __uuidof(IDispatch)},
    {"IAccessible", __uuidof(IAccessible)},   {"IEnumVARIANT", __uuidof(IEnumVARIANT)},
    {"IOleWindow", __uuidof(IOleWindow)},
};

struct Released {
    void operator()(IUnknown* p) const { p->Release(); }
};
using Ref = std::unique_ptr<IUnknown, Released>;

Ref query(IUnknown* from, const IID& iid) {
    void* out = nullptr;
    if (FAILED(from->QueryInterface(iid, &out)) || !out) return nullptr;
    return Ref(static_cast<IUnknown*>(out));
}

std::wstring text(BSTR s) {
    std::wstring t = s ? std::wstring(s, SysStringLen(s)) : L"(none)";
    SysFreeString(s);
    return t;
}

// The description, or with help set the help.
std::wstring description(IUnknown* object, bool help = false) {
    const Ref acc = query(object, __uuidof(IAccessible));
    if (!acc) return L"(no IAccessible)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR s = nullptr;
    auto* a = static_cast<IAccessible*>(acc.get());
    return (help ? a->get_accHelp(self, &s) : a->get_accDescription(self, &s)) == S_OK ? text(s) : L"(failed)";
}

// As a script reads it: IDispatch::Invoke, no type information asked for.
std::wstring lateBoundDescription(IUnknown* object, DISPID id = DISPID_ACC_DESCRIPTION) {
    const Ref disp = query(object, __uuidof(IDispatch));
    if (!disp) return L"(no IDispatch)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    DISPPARAMS params{&self, nullptr, 1, 0};
    VARIANT result{};
    const HRESULT hr = static_cast<IDispatch*>(disp.get())
                           ->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                    &params, &result, nullptr, nullptr);
    if (hr != S_OK || result.vt != VT_BSTR) return L"(failed)";
    return text(result.bstrVal);
}

std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// One test: COM and the objects' state are the process's, and COM is begun
// once per program, by the first screen reader's request.
TEST(AccessibleObject, KeepsComsRulesAndComEndsWithTheWindows) {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    ASSERT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED) << "COM begun before the test";
    bool annotated = false;
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        annotated = annotationWorks();
        CoUninitialize();
    }
    if (annotated) std::cout << "This system has dynamic annotation: the objects are its own, only the hint is checked\n";
    {
        ui::Application app;
        app.initialize(GetModuleHandleW(nullptr), 1);
        HintedForm* form = app.createForm<HintedForm>();
        ASSERT_NE(form, nullptr);
        for (const ui::ControlDesc& d : kControls) {
            SCOPED_TRACE(d.name);
            const HWND hwnd = GetDlgItem(form->hwnd(), ui::controlId(kForm, d.name));
            ASSERT_NE(hwnd, nullptr);
            IAccessible* raw = nullptr;
            ASSERT_EQ(AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                                 reinterpret_cast<void**>(&raw)),
                      S_OK);
            const Ref first(raw);
            const Ref identity = query(first.get(), __uuidof(IUnknown));
            ASSERT_NE(identity, nullptr);
            // What the object hands out, each reached from the object as
            // first handed over.
            std::vector<std::pair<const Iface*, Ref>> got;
            for (const Iface& i : kInterfaces) {
                if (Ref r = query(first.get(), i.iid)) got.emplace_back(&i, std::move(r));
            }
            ASSERT_GE(got.size(), 3u);  // IUnknown, IDispatch, IAccessible at least
            if (annotated) {
                EXPECT_EQ(description(first.get()), wide(d.hint));
                continue;
            }
            for (const auto& [from, ref] : got) {
                SCOPED_TRACE(std::string("from ") + from->name);
                // Identity: one IUnknown whatever interface it is asked of.
                const Ref unknown = query(ref.get(), __uuidof(IUnknown));
                EXPECT_EQ(unknown.get(), identity.get());
                // Reflexive, symmetric and transitive: from any of them, every
                // other is handed out, and it is the same object, ours (it
                // reads the hint as its description and help, early- and late-bound).
                for (const auto& [to, unused] : got) {
                    SCOPED_TRACE(std::string("to ") + to->name);
                    const Ref other = query(ref.get(), to->iid);
                    ASSERT_NE(other, nullptr);
                    const Ref back = query(other.get(), __uuidof(IUnknown));
                    EXPECT_EQ(back.get(), identity.get());
                    EXPECT_NE(query(other.get(), from->iid), nullptr);
                }
                EXPECT_EQ(description(ref.get()), wide(d.hint));
                EXPECT_EQ(description(ref.get(), true), wide(d.hint));
                EXPECT_EQ(lateBoundDescription(ref.get()), wide(d.hint));
                EXPECT_EQ(lateBoundDescription(ref.get(), DISPID_ACC_HELP), wide(d.hint));
                EXPECT_EQ(query(ref.get(), __uuidof(IServiceProvider)), nullptr);
            }
        }
        // Every reference given back: the application ends with its windows.
    }
    // COM was ended on this thread as often as it was begun: it begins
    // afresh (S_OK), where S_FALSE would say it was still going.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again)) CoUninitialize();
}

}  // namespace

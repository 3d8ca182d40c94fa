// The main window as screen readers read it from another process: the
// fields' names, the rows' hints (Active Accessibility's description and
// help, UI Automation's help text), each control read as a standard control
// of its class reads beside it, and no password in anything a reader can
// read.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "annotation_probe.h"
#include "plain_controls.h"
#include "uia_client.h"
#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

// What a screen reader says for each argument field: it asks Active
// Accessibility for the field's name (AccessibleObjectFromWindow,
// get_accName), which names an edit or a list after the static text just
// before it among its siblings. Each field has such a label, hidden, taking
// no focus. Wine's Active Accessibility answers that way for edits; for a
// combo box it answers the box's text, where Windows answers its label, so
// for the two lists the label itself is what shows the name.
TEST(AccessibleNames, EveryFieldIsNamedAfterItsRowAndRole) {
    QuorvaneApp app;
    const HRESULT com = CoInitialize(nullptr);
    ASSERT_TRUE(SUCCEEDED(com));
    for (const fixture::Text& n : fixture::kFieldNames) {
        SCOPED_TRACE(std::string(n.control));
        const std::wstring want = qvwin::expected(n.text);
        const HWND field = app.control(n.control);
        const HWND label = GetWindow(field, GW_HWNDPREV);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(className(label), L"Static");
        EXPECT_EQ(windowText(label), want);
        EXPECT_FALSE(isVisible(label));
        EXPECT_FALSE(qvwin::hasStyle(label, WS_TABSTOP));
        if (qvwin::desc(n.control).kind != ui::Kind::Edit) continue;

        IAccessible* acc = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(field, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&acc)),
                  S_OK);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(acc->get_accName(self, &name), S_OK);
        EXPECT_EQ(name ? std::wstring(name) : L"(none)", want);
        SysFreeString(name);
        VARIANT role{};
        EXPECT_EQ(acc->get_accRole(self, &role), S_OK);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
        acc->Release();
    }
    CoUninitialize();
}

// The windows that carry a row's hint: each command's button and each of its
// fields, a memo list's edit part (where its focus is) included.
struct Described {
    std::string name;
    HWND window;
    std::wstring hint;
    ui::Kind kind;
};
std::vector<Described> describedWindows(const QuorvaneApp& app) {
    std::vector<Described> windows;
    for (const fixture::CommandRow& row : fixture::kCommandRows) {
        const std::wstring want = qvwin::expected(row.hint);
        windows.push_back({std::string(row.button), app.control(row.button), want, ui::Kind::Button});
        for (const std::string_view field : row.fields) {
            if (field.empty()) continue;
            const HWND h = app.control(field);
            const ui::Kind kind = qvwin::desc(field).kind;
            windows.push_back({std::string(field), h, want, kind});
            if (kind == ui::Kind::ComboBox)
                windows.push_back({std::string(field) + " (edit part)", FindWindowExW(h, nullptr, L"Edit", nullptr), want,
                                   ui::Kind::Edit});
        }
    }
    return windows;
}

VARIANT childId(long id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A text property of an accessible object (or "(none)", or the failure).
std::wstring accText(IAccessible* acc, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long child = CHILDID_SELF) {
    BSTR value = nullptr;
    const HRESULT hr = (acc->*get)(childId(child), &value);
    std::wstring result = hr == S_OK ? (value ? std::wstring(value) : L"(none)") : L"(failed " + std::to_wstring(hr) + L")";
    SysFreeString(value);
    return result;
}

// The object a screen reader gets for the window, and the standard object
// Windows makes for it (which has no description).
struct Objects {
    IAccessible* ours = nullptr;
    IAccessible* standard = nullptr;
    explicit Objects(HWND window) {
        EXPECT_EQ(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&ours)),
                  S_OK);
        EXPECT_EQ(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard)),
                  S_OK);
    }
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;
    ~Objects() {
        if (ours) ours->Release();
        if (standard) standard->Release();
    }
    bool ok() const { return ours && standard; }
};

// What a screen reader reads after a control's name: each command's button
// and each of its fields (a memo list and its edit part, where the focus
// is, included) carry the row's hint as their description and their help,
// asked for as a screen reader asks (AccessibleObjectFromWindow,
// OBJID_CLIENT, then get_accDescription, get_accHelp). Everything else is the standard object's answer:
// the name and the role read as those of the standard object made for the
// same window here (CreateStdAccessibleObject), which has no description.
TEST(AccessibleDescriptions, EachButtonAndFieldReadsItsRowsHint) {
    QuorvaneApp app;
    const HRESULT com = CoInitialize(nullptr);
    ASSERT_TRUE(SUCCEEDED(com));
    const auto role = [&](IAccessible* acc) {
        VARIANT r{};
        return acc->get_accRole(childId(CHILDID_SELF), &r) == S_OK && r.vt == VT_I4 ? r.lVal : -1L;
    };
    for (const Described& d : describedWindows(app)) {
        SCOPED_TRACE(d.name);
        ASSERT_NE(d.window, nullptr);
        const Objects acc(d.window);
        ASSERT_TRUE(acc.ok());
        EXPECT_EQ(accText(acc.ours, &IAccessible::get_accDescription), d.hint);
        EXPECT_EQ(accText(acc.ours, &IAccessible::get_accHelp), d.hint);
        EXPECT_NE(accText(acc.standard, &IAccessible::get_accDescription), d.hint);
        EXPECT_EQ(accText(acc.ours, &IAccessible::get_accName), accText(acc.standard, &IAccessible::get_accName));
        EXPECT_EQ(role(acc.ours), role(acc.standard));
        EXPECT_NE(role(acc.ours), -1L);
    }
    CoUninitialize();
}

// The hint belongs to the control itself (CHILDID_SELF). Its parts, a
// drop-down list's edit part, button and list (child ids 1 and up), keep
// what the standard object says of them; and a client that reads the
// description late-bound (IDispatch::Invoke, DISPID_ACC_DESCRIPTION, as a
// script does) gets the same answers.
TEST(AccessibleDescriptions, TheHintIsTheControlsOwnNotItsPartsAndReadsLateBoundToo) {
    QuorvaneApp app;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const auto lateBound = [](IAccessible* acc, long child) {
        VARIANT arg = childId(child);
        DISPPARAMS params{&arg, nullptr, 1, 0};
        VARIANT result{};
        const HRESULT hr = acc->Invoke(DISPID_ACC_DESCRIPTION, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                       &params, &result, nullptr, nullptr);
        std::wstring text = hr != S_OK ? L"(failed " + std::to_wstring(hr) + L")"
                            : result.vt == VT_BSTR && result.bstrVal ? std::wstring(result.bstrVal)
                                                                      : L"(none)";
        VariantClear(&result);
        return text;
    };
    int parts = 0;
    for (const Described& d : describedWindows(app)) {
        SCOPED_TRACE(d.name);
        const Objects acc(d.window);
        ASSERT_TRUE(acc.ok());
        EXPECT_EQ(lateBound(acc.ours, CHILDID_SELF), d.hint);
        long children = 0;
        EXPECT_EQ(acc.standard->get_accChildCount(&children), S_OK);
        for (long child = 1; child <= children; ++child) {
            SCOPED_TRACE("child " + std::to_string(child));
            ++parts;
            EXPECT_EQ(accText(acc.ours, &IAccessible::get_accDescription, child),
                      accText(acc.standard, &IAccessible::get_accDescription, child));
            EXPECT_EQ(lateBound(acc.ours, child), lateBound(acc.standard, child));
            EXPECT_NE(accText(acc.ours, &IAccessible::get_accDescription, child), d.hint);
        }
    }
    // The two memo lists have parts of their own.
    EXPECT_GE(parts, 2);
    CoUninitialize();
}

// ------------------------------------------------- UI Automation and Windows' own objects

// plain_controls.exe running, its window found.
struct PlainControls {
    e2e::Process process;
    HWND window = nullptr;
    explicit PlainControls(const std::wstring& password)
        : process(locate(L"plain_controls.exe"), {password}, SW_SHOWNOACTIVATE),
          window(waitTopLevel(plain::kClass, process.pid())) {}
    HWND control(int id) const { return GetDlgItem(window, id); }
};

// A role of Active Accessibility as a screen reader reads it, or -1.
long accRole(HWND w) {
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(w, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&acc))) ||
        !acc)
        return -1;
    VARIANT r{};
    const long role = acc->get_accRole(childId(CHILDID_SELF), &r) == S_OK && r.vt == VT_I4 ? r.lVal : -1L;
    acc->Release();
    return role;
}

// The hidden label a field is named after: the static text before it, or
// before its list for a list's edit part.
std::wstring labelOf(HWND w) {
    const HWND parent = GetParent(w);
    if (className(w) == L"Button") return L"";
    if (className(parent) == L"ComboBox") w = parent;
    const HWND label = GetWindow(w, GW_HWNDPREV);
    return label && className(label) == L"Static" ? windowText(label) : L"";
}

// What a screen reader reads of a control besides the hint, from another
// process: UI Automation's control type, name and password flag, and
// Active Accessibility's role. The name as what it is: the control's label,
// its own text (which for a password field is the password), or else.
std::string reading(const uia::Client& client, HWND w, const std::wstring& ownText) {
    uia::Client::Element e = client.element(w);
    std::wstring name = client.text(e, uia::kName);
    const std::wstring label = labelOf(w);
    if (!label.empty() && name == label) name = L"its label";
    else if (!ownText.empty() && name == ownText) name = L"its own text";
    const std::string text = "type " + narrow(client.text(e, uia::kControlType)) + ", name " + narrow(name) +
                             ", password " + narrow(client.text(e, uia::kIsPassword)) + ", role " +
                             std::to_string(accRole(w));
    client.release(e);
    return text;
}

// Why UI Automation cannot be read across processes here, or "" when it can:
// a standard EDIT of another process must have an element with a control
// type. Debian 12's Wine 8 gives none (it has no providers of its own for a
// window).
std::string uiaMissing(const uia::Client& client, HWND plainEdit) {
    if (!client.ready()) return "uiautomationcore.dll has no UiaNodeFromHandle, UiaGetPropertyValue or UiaNodeRelease";
    uia::Client::Element e = client.element(plainEdit);
    if (FAILED(e.found)) {
        char code[16];
        wsprintfA(code, "%08lx", static_cast<unsigned long>(e.found));
        return std::string("UiaNodeFromHandle on a standard EDIT of another process answered 0x") + code;
    }
    const std::wstring type = client.text(e, uia::kControlType);
    client.release(e);
    if (type == std::to_wstring(uia::kEdit)) return "";
    return "UiaGetPropertyValue(ControlType) of a standard EDIT of another process answered " + narrow(type);
}

// The password typed into the password fields by the tests below.
const std::wstring kMarker = L"Qv5ecretMark";

// Each button, field and list reads as a standard control of its class
// made in another process under the same system (plain_controls.exe):
// the same UI Automation control type, name (as what it is: a field's
// label, a button's caption) and password flag, and the same Active
// Accessibility role; so nothing of Windows' own providers is taken away.
// A provider of the program's own for UiaRootObjectId would (under Wine 10
// a field then reads Pane, no password flag, and its text as its name).
// And the hint: UI Automation's help text where this system has dynamic
// annotation, which the program uses there; where it has not, the help of
// the program's own Active Accessibility object, which UI Automation's proxy
// of such an object reads as the help text ("UI Automation and Active
// Accessibility").
TEST(AccessibleDescriptions, EachControlReadsAsAStandardControlOfItsClassWithTheHint) {
    QuorvaneApp app;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const PlainControls plain(kMarker);
    ASSERT_NE(plain.window, nullptr);
    const uia::Client client;
    if (const std::string missing = uiaMissing(client, plain.control(plain::kEdit)); !missing.empty()) {
        CoUninitialize();
        if (underWine()) GTEST_SKIP() << systemName() << ": " << missing;
        FAIL() << missing;
    }
    const bool annotated = annotationWorks();
    const HWND plainList = plain.control(plain::kList);
    for (const Described& d : describedWindows(app)) {
        SCOPED_TRACE(d.name);
        const bool password = passwordChar(d.window) != 0;
        const bool part = d.name.find("(edit part)") != std::string::npos;
        HWND same = nullptr;
        std::wstring sameText;
        switch (d.kind) {
            case ui::Kind::Button: same = plain.control(plain::kButton), sameText = plain::kButtonText; break;
            case ui::Kind::ComboBox: same = plainList, sameText = plain::kListText; break;
            default:
                if (part) same = FindWindowExW(plainList, nullptr, L"Edit", nullptr), sameText = plain::kListText;
                else if (password) same = plain.control(plain::kPassword), sameText = kMarker;
                else same = plain.control(plain::kEdit), sameText = plain::kEditText;
        }
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(reading(client, d.window, windowText(d.window)), reading(client, same, sameText));

        uia::Client::Element e = client.element(d.window);
        const std::wstring help = client.text(e, uia::kHelpText);
        if (annotated) {
            EXPECT_EQ(help, d.hint) << "the help text";
            const std::wstring full = client.text(e, uia::kFullDescription);
            if (full != L"(failed 0x80070057)") {  // E_INVALIDARG: a property this Windows does not know
                EXPECT_EQ(full, d.hint) << "the full description";
            }
        } else {
            const Objects acc(d.window);
            ASSERT_TRUE(acc.ok());
            EXPECT_EQ(accText(acc.ours, &IAccessible::get_accHelp), d.hint);
            if (d.name == "register") std::cout << "Without dynamic annotation (" << systemName() << "), UI Automation's help text of a button reads " << narrow(help) << "\n";
        }
        client.release(e);
    }
    CoUninitialize();
}

// Every window of the process, its own and its lists' pop-ups included.
std::vector<HWND> everyWindow(DWORD pid) {
    std::vector<HWND> all;
    for (const HWND top : topLevelWindows(pid)) {
        all.push_back(top);
        EnumChildWindows(
            top,
            [](HWND w, LPARAM list) CALLBACK -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&all));
    }
    return all;
}

// Types the marker into a password field as a user does, over what it
// held. Its length is what shows it arrived: a password edit's text is not
// given to another process on Windows.
void typePassword(const QuorvaneApp& app, std::string_view field) {
    const HWND h = app.control(field);
    ASSERT_TRUE(activate(app.form()));
    clickCenter(h);
    ASSERT_TRUE(waitFor([&] { return focusedWindow(app.form()) == h; })) << field;
    pressKey(VK_HOME);
    pressKey(VK_END, kShift);
    typeText(kMarker);
    ASSERT_TRUE(waitFor([&] { return sendMessage(h, EM_LINELENGTH, 0, 0) == static_cast<LRESULT>(kMarker.size()); }))
        << field;
}

// With a password typed into every password field, no property that a
// screen reader can read of any window of the program holds it: UI
// Automation's (the name, help text, full description, item status, the
// value and the LegacyIAccessible ones where this system reads patterns
// across processes, and the rest of its text properties) and Active
// Accessibility's (name, value, description, help, default action and
// shortcut of the window's and of its client's object and of each of its
// parts).
TEST(AccessibleDescriptions, NoPropertyAScreenReaderReadsHoldsAPassword) {
    QuorvaneApp app;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    for (const std::string_view field : fixture::kPasswordFields) typePassword(app, field);
    const uia::Client client;
    const bool uia = client.ready();
    // Wine 10's UiaGetPatternProvider is a stub that ends the client: the
    // properties of patterns are read on Windows only.
    std::vector<uia::PropertyId> properties = {
        uia::kName, uia::kHelpText, uia::kFullDescription, uia::kItemStatus, uia::kItemType, uia::kAcceleratorKey,
        uia::kAccessKey, uia::kAutomationId, uia::kClassName, uia::kLocalizedControlType, uia::kAriaProperties,
        uia::kProviderDescription};
    if (!underWine())
        properties.insert(properties.end(), {uia::kValueValue, uia::kLegacyName, uia::kLegacyValue,
                                             uia::kLegacyDescription, uia::kLegacyHelp});
    using Get = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    const Get accGets[] = {&IAccessible::get_accName, &IAccessible::get_accValue, &IAccessible::get_accDescription,
                           &IAccessible::get_accHelp, &IAccessible::get_accDefaultAction,
                           &IAccessible::get_accKeyboardShortcut};
    int uiaRead = 0, accRead = 0;
    const std::vector<HWND> windows = everyWindow(processOf(app.form()));
    ASSERT_GT(windows.size(), 44u);
    for (const HWND w : windows) {
        SCOPED_TRACE(narrow(className(w)) + " " + std::to_string(GetDlgCtrlID(w)));
        if (uia) {
            uia::Client::Element e = client.element(w);
            if (SUCCEEDED(e.found)) {
                for (const uia::PropertyId id : properties) {
                    const std::wstring value = client.text(e, id);
                    if (value.find(L'(') != 0) ++uiaRead;
                    EXPECT_EQ(value.find(kMarker), std::wstring::npos)
                        << "UI Automation property " << id << " reads " << narrow(value);
                }
            }
            client.release(e);
        }
        for (const DWORD object : {DWORD(OBJID_WINDOW), DWORD(OBJID_CLIENT)}) {
            IAccessible* acc = nullptr;
            if (FAILED(AccessibleObjectFromWindow(w, object, __uuidof(IAccessible), reinterpret_cast<void**>(&acc))) ||
                !acc)
                continue;
            long children = 0;
            if (acc->get_accChildCount(&children) != S_OK) children = 0;
            for (long child = CHILDID_SELF; child <= children; ++child) {
                for (const Get get : accGets) {
                    const std::wstring value = accText(acc, get, child);
                    if (value.find(L'(') != 0) ++accRead;
                    EXPECT_EQ(value.find(kMarker), std::wstring::npos) << "Active Accessibility, object " << long(object)
                                                                       << ", child " << child << ": " << narrow(value);
                }
            }
            acc->Release();
        }
    }
    // Something was read each way (UI Automation where it reads across
    // processes at all).
    EXPECT_GT(accRead, 0);
    std::cout << windows.size() << " windows: " << accRead << " Active Accessibility texts and " << uiaRead
              << " UI Automation texts read\n";
    CoUninitialize();
}

// Windows only: what Windows' own providers give a standard control of
// each class (Button, Edit, ComboBox; the password flag of a password
// field) is what every control of the program reads, with the hint as its
// help text and full description by dynamic annotation.
TEST(AccessibleDescriptions, OnWindowsEachControlReadsWindowsOwnTypeAndTheAnnotatedHint) {
    if (underWine())
        GTEST_SKIP() << "Wine's providers are not Windows' (a standard button reads Pane) and Wine has no dynamic "
                        "annotation: EachControlReadsAsAStandardControlOfItsClassWithTheHint shows what it has";
    QuorvaneApp app;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    EXPECT_TRUE(annotationWorks());
    const uia::Client client;
    ASSERT_TRUE(client.ready());
    for (const Described& d : describedWindows(app)) {
        SCOPED_TRACE(d.name);
        uia::Client::Element e = client.element(d.window);
        ASSERT_EQ(e.found, S_OK);
        const long want = d.kind == ui::Kind::Button ? uia::kButton : d.kind == ui::Kind::ComboBox ? uia::kComboBox : uia::kEdit;
        EXPECT_EQ(client.text(e, uia::kControlType), std::to_wstring(want));
        if (d.kind != ui::Kind::Button) {
            EXPECT_EQ(client.text(e, uia::kIsPassword), passwordChar(d.window) ? L"true" : L"false");
        }
        EXPECT_EQ(client.text(e, uia::kHelpText), d.hint);
        const std::wstring full = client.text(e, uia::kFullDescription);
        if (full != L"(failed 0x80070057)") {  // E_INVALIDARG: before Windows 10 version 1703
            EXPECT_EQ(full, d.hint);
        }
        client.release(e);
    }
    CoUninitialize();
}

}  // namespace

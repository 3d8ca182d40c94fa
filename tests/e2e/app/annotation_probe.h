// Whether this system has dynamic annotation, asked as the program asks it
// (IAccPropServices::SetHwndPropStr on OBJID_CLIENT of a window of this
// process): where it has, the program annotates Windows' own objects, whose
// COM rules are Windows' to keep, and hands out no object of its own; where
// it has not (Wine), it answers with an object of its own.
#pragma once

#include <windows.h>
#include <oleacc.h>

inline bool annotationWorks() {
    // oleacc.h's CLSID_AccPropServices, IID_IAccPropServices and PROPID_ACC_DESCRIPTION.
    constexpr GUID kServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
    constexpr GUID kInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
    constexpr GUID kDescription = {0x4d48dfe4, 0xbd3f, 0x491f, {0xa6, 0x48, 0x49, 0x2d, 0x6f, 0x20, 0xc5, 0x88}};
    IAccPropServices* props = nullptr;
    if (FAILED(CoCreateInstance(kServices, nullptr, CLSCTX_INPROC_SERVER, kInterface,
                                reinterpret_cast<void**>(&props))))
        return false;
    const HWND w = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HRESULT hr = props->SetHwndPropStr(w, DWORD(OBJID_CLIENT), CHILDID_SELF, kDescription, L"probe");
    if (SUCCEEDED(hr)) props->ClearHwndProps(w, DWORD(OBJID_CLIENT), CHILDID_SELF, &kDescription, 1);
    DestroyWindow(w);
    props->Release();
    return SUCCEEDED(hr);
}

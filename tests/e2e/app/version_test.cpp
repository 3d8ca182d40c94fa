// One version: what the running program's About box says, what its version
// resource says and the project version CMake set (CMakeLists.txt) agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvane_version.h"
#include "app/about_box.h"
#include "window_support.h"

using namespace e2e;
using qve2e::QuorvaneApp;

namespace {

// A string of the exe's version resource (the U.S. English, Unicode table).
std::wstring versionString(const std::wstring& exe, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return L"(no version resource)";
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) return L"(unreadable)";
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return L"(missing)";
    return static_cast<const wchar_t*>(value);
}

TEST(Version, TheAboutBoxAndTheVersionResourceSayTheProjectVersion) {
    const std::wstring project = widen(QV_VERSION_TEXT);
    EXPECT_EQ(versionString(qve2e::quorvaneExe(), L"ProductVersion"), project);
    EXPECT_EQ(versionString(qve2e::quorvaneExe(), L"FileVersion"), project);

    QuorvaneApp app;
    const HWND box = app.aboutBox();
    ASSERT_NE(box, nullptr);
    const HWND label = GetDlgItem(box, ui::controlId(app::kAboutBox, "version"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(windowText(label), L"Version: " + project + L" ");
}

}  // namespace

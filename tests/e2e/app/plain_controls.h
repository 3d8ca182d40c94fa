// The window of plain_controls.exe: its class, its controls' IDs and texts.
#pragma once

namespace plain {

inline constexpr wchar_t kClass[] = L"QvPlainControls";
inline constexpr int kButton = 1, kEdit = 2, kPassword = 3, kList = 4;
inline constexpr wchar_t kButtonText[] = L"Plain button";
inline constexpr wchar_t kEditLabel[] = L"Plain edit label";
inline constexpr wchar_t kEditText[] = L"Plain edit text";
inline constexpr wchar_t kPasswordLabel[] = L"Plain password label";
inline constexpr wchar_t kListLabel[] = L"Plain list label";
inline constexpr wchar_t kListText[] = L"Plain list text";

}  // namespace plain

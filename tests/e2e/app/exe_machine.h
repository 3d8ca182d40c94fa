// Which machine an exe is built for, read from its PE header, and which one a
// running process runs as, asked of Windows: the proof that a run measured
// or soaked the exe it says (the i686 exe runs under WoW64 on 64-bit
// Windows; a path mixed up would otherwise go unnoticed, since both exes
// behave alike).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace qve2e {

// "i686", "x86_64", or a description of what was found instead.
inline std::string machineName(WORD machine) {
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386: return "i686";
    case IMAGE_FILE_MACHINE_AMD64: return "x86_64";
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "machine 0x%04x", unsigned(machine));
        return text;
    }
    }
}

// The machine in the exe's file header (IMAGE_FILE_HEADER.Machine), or a
// reason it could not be read.
inline std::string exeMachine(const std::wstring& path) {
    const HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "not readable";
    std::string result = "not a PE exe";
    IMAGE_DOS_HEADER dos{};
    DWORD got = 0;
    if (ReadFile(f, &dos, sizeof dos, &got, nullptr) && got == sizeof dos && dos.e_magic == IMAGE_DOS_SIGNATURE &&
        dos.e_lfanew > 0 && SetFilePointer(f, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) {
        struct {
            DWORD signature;
            IMAGE_FILE_HEADER file;
        } nt{};
        if (ReadFile(f, &nt, sizeof nt, &got, nullptr) && got == sizeof nt && nt.signature == IMAGE_NT_SIGNATURE)
            result = machineName(nt.file.Machine);
    }
    CloseHandle(f);
    return result;
}

// The machine a running process runs as. IsWow64Process2 names it (Windows
// 10 1511 and later); before it, IsWow64Process tells a 32-bit process on
// 64-bit Windows from a native one, and the native one is as wide as the
// system.
inline std::string processMachine(HANDLE process) {
    using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (const auto two = reinterpret_cast<IsWow64Process2Fn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process2")))) {
        USHORT processMachine = 0, nativeMachine = 0;
        if (two(process, &processMachine, &nativeMachine))
            return machineName(processMachine != IMAGE_FILE_MACHINE_UNKNOWN ? processMachine : nativeMachine);
    }
    BOOL wow64 = FALSE;
    if (!IsWow64Process(process, &wow64)) return "not known (IsWow64Process failed)";
    if (wow64) return "i686";
    SYSTEM_INFO si{};
    GetNativeSystemInfo(&si);
    return si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? "x86_64" : "i686";
}

}  // namespace qve2e

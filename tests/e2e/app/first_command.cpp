// One command as a user gives it, for tools/run on a machine without a
// display: starts the stand-in client and the release exe, closes the
// start-up About box, types a nick into the Info field, saves a picture of
// the screen, clicks Info, waits for the line the client receives and for
// the program to end, saves a second picture, and prints the line.
//
//   first_command.exe BEFORE.bmp AFTER.bmp
//
// Info is the harmless command: it only asks NickServ about a nick. Every
// step waits for the state it needs; nothing sleeps for a fixed time. Prints
// "received: <line>" and "Quorvane ended with status N"; exits 0 when the
// line is exactly the one Info types and the program ended with status 0.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "quorvane_app.h"

namespace {

const wchar_t kNick[] = L"Telmiro";
const wchar_t kExpectedLine[] = L"/nickserv info Telmiro";

// Makes every window of the thread that owns w paint now (RDW_UPDATENOW
// sends the paint messages and returns once they were handled), so that a
// picture taken next shows what the window holds.
void paintNow(HWND w) {
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The whole screen as a 24-bit BMP file.
void saveScreen(const std::wstring& path) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as BMP files keep their rows
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<char> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height));
    const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied || rows != height) throw std::runtime_error("could not copy the screen");

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(e2e::narrow(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    if (!out) throw std::runtime_error("could not write " + e2e::narrow(path));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: first_command.exe BEFORE.bmp AFTER.bmp\n");
        return 2;
    }
    const std::wstring before = e2e::toWindowsPath(e2e::widen(argv[1]));
    const std::wstring after = e2e::toWindowsPath(e2e::widen(argv[2]));
    try {
        e2e::StandInClient::Options options;
        options.position = POINT{54, 480};  // below the main window, both in the pictures
        e2e::StandInClient client(options);
        qve2e::QuorvaneApp app;
        app.dismissAbout();
        app.fill("info.nick", kNick);
        paintNow(client.hwnd());
        paintNow(app.form());
        saveScreen(before);
        std::printf("before the click: the Info field holds \"%s\"\n", e2e::narrow(kNick).c_str());
        std::fflush(stdout);

        app.click("info");
        const std::vector<e2e::ReceivedLine> lines = client.waitLines(1);
        const std::optional<DWORD> status = app.waitExit();
        paintNow(client.hwnd());
        saveScreen(after);

        for (const e2e::ReceivedLine& line : lines) std::printf("received: %s\n", e2e::narrow(line.text).c_str());
        if (lines.empty()) std::printf("received: nothing\n");
        if (status) {
            std::printf("Quorvane ended with status %lu\n", static_cast<unsigned long>(*status));
        } else {
            std::printf("Quorvane did not end\n");
        }
        return lines.size() == 1 && lines[0].text == kExpectedLine && status == 0u ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "first_command: %s\n", e.what());
        return 1;
    }
}

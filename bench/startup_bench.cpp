// Start-up benchmark: how long Quorvane takes from launch until its main
// window is on the screen and painted, and how much memory it has used by
// then, against two baselines measured the same way in the same run, all
// three alternating:
//   - the controls baseline (bench/baseline_controls.exe): the same visible
//     controls, fonts and About box, the fields' names for screen readers
//     and the lists sized for eight items, made by plain Win32 calls; the
//     floor;
//   - the bare window (bench/baseline_window.exe): one plain window of the
//     same size; mostly shows what creating the controls costs under Wine.
//
// Prints figures and never fails on slowness; exits non-zero only when a
// program does not start or show its window at all.
//
//   startup_bench.exe [runs] [--from FOLDER]     (default 9; medians are printed)
//
// The three exes are the release exe and the baselines built beside it (the
// x86_64 ones), or Quorvane.exe, baseline_controls.exe and baseline_window.exe
// from FOLDER, which must all be built for one machine (the i686 release
// tree: its exe is compared with baselines built by the same compiler). The
// first line names the machine of each exe and of the process it started.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "exe_machine.h"
#include "harness.h"
#include "quorvane_app.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Subject {
    const char* name;
    std::wstring exe;
    const wchar_t* windowClass;  // its main window
};

struct Sample {
    double seconds = 0;  // launch -> main window shown and painted
    double peakMiB = 0;  // peak working set once shown
    std::string ranAs;   // the machine the process ran as
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// True when the window and each of its visible children have nothing left
// to paint.
bool painted(HWND w) {
    if (GetUpdateRect(w, nullptr, FALSE)) return false;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsWindowVisible(c) && GetUpdateRect(c, nullptr, FALSE)) return false;
    }
    return true;
}

// Shown: visible, its thread answers messages (so its loop runs), and every
// paint it was asked for is done.
bool shown(HWND w) {
    if (!w || !IsWindowVisible(w)) return false;
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) return false;
    return painted(w);
}

Sample measure(const Subject& s) {
    const Clock::time_point start = Clock::now();
    e2e::Process process(s.exe);
    HWND window = nullptr;
    const Clock::time_point deadline = start + std::chrono::seconds(60);
    for (;;) {
        if (!window) window = e2e::findTopLevel(s.windowClass, process.pid());
        if (shown(window)) break;
        if (Clock::now() > deadline || !process.running())
            throw std::runtime_error(std::string(s.name) + ": the main window was not shown");
        Sleep(1);  // polling interval, not a wait for something
    }
    Sample sample;
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sample.ranAs = qve2e::processMachine(process.handle());

    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (K32GetProcessMemoryInfo(process.handle(), &pmc, sizeof pmc))
        sample.peakMiB = double(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);

    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto code = process.waitExit(e2e::Ms(15000));
    if (!code) throw std::runtime_error(std::string(s.name) + ": did not end after WM_CLOSE");
    if (*code != 0) std::printf("  note: %s ended with exit code %lu\n", s.name, static_cast<unsigned long>(*code));
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    std::wstring from;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--from" && i + 1 < argc) {
            from = e2e::widen(argv[++i]);
            if (from.back() != L'\\' && from.back() != L'/') from += L'\\';
        } else {
            runs = std::max(1, std::atoi(a.c_str()));
        }
    }
    constexpr int kSubjects = 3;
    Subject subjects[kSubjects] = {
        {"quorvane", L"", L"TForm1"},
        {"controls baseline", from + L"baseline_controls.exe", L"QuorvaneBaselineControls"},
        {"bare window", from + L"baseline_window.exe", L"QuorvaneBaselineWindow"},
    };
    try {
        if (from.empty()) {
            subjects[0].exe = qve2e::quorvaneExe();
            subjects[1].exe = e2e::widen(QV_BASELINE_CONTROLS_EXE);
            subjects[2].exe = e2e::widen(QV_BASELINE_EXE);
        } else {
            subjects[0].exe = from + L"Quorvane.exe";
        }
        // The floor is a floor only when built for the same machine.
        const std::string machine = qve2e::exeMachine(subjects[0].exe);
        for (const Subject& s : subjects) {
            if (qve2e::exeMachine(s.exe) != machine)
                throw std::runtime_error(e2e::narrow(s.exe) + " is built for " + qve2e::exeMachine(s.exe) + ", " +
                                         e2e::narrow(subjects[0].exe) + " for " + machine);
        }
        // One start of each first, not counted: loads the exes and Wine's
        // DLLs into the file cache, as on any machine after the first start.
        std::string ranAs, paths;
        for (const Subject& s : subjects) {
            const Sample first = measure(s);
            if (first.ranAs != machine)
                throw std::runtime_error(std::string(s.name) + " ran as " + first.ranAs + ", built for " + machine);
            ranAs += (ranAs.empty() ? "" : "/") + first.ranAs;
            paths += (paths.empty() ? "" : ", ") + e2e::narrow(s.exe);
        }
        std::printf("startup exes: built for %s, ran as %s: %s\n", machine.c_str(), ranAs.c_str(), paths.c_str());

        std::vector<double> time[kSubjects], mem[kSubjects];
        for (int i = 0; i < runs; ++i) {
            // Rotate which goes first, so none always follows another.
            for (int k = 0; k < kSubjects; ++k) {
                const int which = (i + k) % kSubjects;
                const Sample sample = measure(subjects[which]);
                time[which].push_back(sample.seconds);
                mem[which].push_back(sample.peakMiB);
            }
        }
        std::printf("startup runs (s):");
        for (int i = 0; i < runs; ++i)
            std::printf(" %.3f/%.3f/%.3f", time[0][size_t(i)], time[1][size_t(i)], time[2][size_t(i)]);
        std::printf("  (quorvane/controls baseline/bare window)\n");
        const double q = median(time[0]), c = median(time[1]), b = median(time[2]);
        std::printf("startup: quorvane median %.3f s, controls baseline median %.3f s, ratio %.2f "
                    "(same controls, field names, fonts and About box by plain Win32 calls; %d interleaved runs)\n",
                    q, c, q / c, runs);
        std::printf("startup: quorvane median %.3f s, bare window median %.3f s, ratio %.2f\n", q, b, q / b);
        const double qm = median(mem[0]), cm = median(mem[1]), bm = median(mem[2]);
        if (qm > 0 && cm > 0 && bm > 0)
            std::printf("memory: quorvane peak %.1f MiB, controls baseline peak %.1f MiB, ratio %.2f; bare window peak %.1f MiB\n",
                        qm, cm, qm / cm, bm);
        else
            std::printf("memory: not available (GetProcessMemoryInfo failed)\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

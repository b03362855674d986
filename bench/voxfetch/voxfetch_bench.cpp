// voxfetch_bench.cpp - VoxFetch as its user meets it, beside its anchors, under wine,
// in one run:
//   - start-up: from CreateProcess to the Download Dictations window shown, against a
//     minimal Win32 program that shows one window (minimal_window.exe); the two are
//     started in turn, each closed before the next starts;
//   - download: a 100 MB WAV, from the click on Download to the copy landed whole in
//     C:\dTemp (the copy's file has its full size and its writer has closed it: it
//     opens without sharing), against CopyFileA of the same file into C:\dTemp, in
//     turn; and the same for a 1 KB file, whose download is nearly all fixed cost;
//   - then, for information, from the click to the start of the transcription program
//     (the stand-in logs when its process was created). Under wine a started process
//     records its creation some 40 ms after CreateProcess is called, so that figure is
//     set beside the same work done by hand: CopyFileA, then CreateProcess of the
//     transcription program, to the same end point.
// Each figure is the median of its repetitions; the ratios are of the medians.
//
//   voxfetch_bench.exe [REPETITIONS]      (default 11)
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app_support.h"

namespace {

const char kTranscriber[] = "C:\\Program Files (x86)\\Quillmark\\ScribeHelper\\scrbhlpr.exe";

double now_ms() {
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

unsigned long long system_time() {
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Waits until `path` holds `size` bytes and no one has it open any more (it opens
// without sharing); false after `limit_ms`. Messages are handled meanwhile, every
// millisecond: the program asks this process, the clipboard's owner, for its text.
bool landed_whole(const std::string& path, unsigned size, double limit_ms) {
    const double start = now_ms();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD high = 0;
            DWORD low = GetFileSize(file, &high);
            CloseHandle(file);
            if (high == 0 && low == size) return true;
        }
        if (now_ms() - start > limit_ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

// Milliseconds from the start of the program to its window shown; the program is then
// closed (close_by: the button to click, or null for WM_CLOSE). -1 on failure.
double time_to_window(const std::string& program, const char* title, const char* close_by, const std::string& folder) {
    double start = now_ms();
    apptest::Program process("\"" + apptest::bin_folder() + program + "\"", folder);
    if (!process.started()) return -1;
    HWND window = nullptr;
    while (!(window = apptest::find_window(process.id(), title))) {
        if (now_ms() - start > 30000) return -1;
        Sleep(1);
    }
    double shown = now_ms() - start;
    if (close_by) apptest::click(window, close_by);
    else PostMessageA(window, WM_CLOSE, 0, 0);
    return process.wait(30000) == 0 ? shown : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const std::string folder = apptest::fresh_folder("bench");
    const std::string log = folder + "scrbhlpr.log";
    SetEnvironmentVariableA("SCRBHLPR_LOG", log.c_str());
    if (!apptest::clipboard_keeper()) return 1;

    // Start-up, one warm-up run each first.
    time_to_window("VoxFetch.exe", "Download Dictations", "&Close", folder);
    time_to_window("minimal_window.exe", "Minimal Window", nullptr, folder);
    std::vector<double> voxfetch, minimal;
    for (int i = 0; i < repetitions; ++i) {
        double a = time_to_window("VoxFetch.exe", "Download Dictations", "&Close", folder);
        double b = time_to_window("minimal_window.exe", "Minimal Window", nullptr, folder);
        if (a < 0 || b < 0) {
            std::printf("start-up run %d failed\n", i + 1);
            return 1;
        }
        voxfetch.push_back(a);
        minimal.push_back(b);
    }
    double a = median(voxfetch), b = median(minimal);
    std::printf("start-up to window shown, median of %d: VoxFetch %.1f ms, minimal Win32 program %.1f ms, ratio %.2f (goal at most 1.5)\n",
                repetitions, a, b, a / b);

    // Downloads against CopyFileA: 100 MB, and a file of 1 KB for the fixed cost of a
    // download (the click, the clipboard, vfpath.ini, the start of the transcription
    // program).
    CreateDirectoryA("C:\\dTemp", nullptr);
    apptest::Program program("\"" + apptest::bin_folder() + "VoxFetch.exe\"", folder);
    HWND window = nullptr;
    DWORD id = program.id();
    if (!apptest::pump_until([&] { return (window = apptest::find_window(id, "Download Dictations")) != nullptr; }, 30000))
        return 1;
    for (unsigned size : {100u << 20, 1u << 10}) {
        const std::string name = size >= (1u << 20) ? "dictation100mb.wav" : "dictation1kb.wav";
        const std::string source = folder + name;
        const std::string copy = "C:\\dTemp\\" + name;
        {
            std::string block(std::min(size, 1u << 20), '\0');
            for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
            std::memcpy(block.data(), "RIFF", 4);
            HANDLE out = CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            for (unsigned done = 0; done < size; done += static_cast<unsigned>(block.size()))
                WriteFile(out, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
            CloseHandle(out);
        }
        if (!apptest::put_on_clipboard(source)) return 1;
        std::vector<double> downloads, landings, anchors, by_hands;
        for (int i = 0; i <= repetitions; ++i) {   // the first pair warms the file cache
            DeleteFileA(copy.c_str());
            DeleteFileA(log.c_str());
            unsigned long long clicked = system_time();
            double clicked_ms = now_ms();
            apptest::click(window, "&Download");
            if (!landed_whole(copy, size, 60000)) {
                std::printf("download %d did not land in C:\\dTemp\n", i + 1);
                return 1;
            }
            double landing = now_ms() - clicked_ms;
            std::vector<apptest::TranscriberStart> starts;
            if (!apptest::pump_until([&] { return !(starts = apptest::transcriber_starts(log)).empty(); }, 60000)) {
                std::printf("download %d did not start the transcription program\n", i + 1);
                return 1;
            }
            double download = static_cast<double>(starts[0].created - clicked) / 10000.0;
            // Both starts have logged before the next round deletes the log.
            apptest::pump_until([&] { return apptest::transcriber_starts(log).size() >= 2; }, 20000);
            DeleteFileA(copy.c_str());
            double start = now_ms();
            BOOL copied = CopyFileA(source.c_str(), copy.c_str(), FALSE);
            double anchor = now_ms() - start;
            if (!copied) return 1;
            // The same work by hand: the copy, then the transcription program started
            // on it, to the same end point (the stand-in's creation time).
            DeleteFileA(copy.c_str());
            DeleteFileA(log.c_str());
            unsigned long long began = system_time();
            CopyFileA(source.c_str(), copy.c_str(), FALSE);
            apptest::Program by_hand("\"" + std::string(kTranscriber) + "\" " + copy, folder);
            if (!apptest::pump_until([&] { return !(starts = apptest::transcriber_starts(log)).empty(); }, 60000))
                return 1;
            double copy_and_start = static_cast<double>(starts[0].created - began) / 10000.0;
            by_hand.wait(20000);
            if (i > 0) {
                downloads.push_back(download);
                landings.push_back(landing);
                anchors.push_back(anchor);
                by_hands.push_back(copy_and_start);
            }
        }
        DeleteFileA(copy.c_str());
        DeleteFileA(source.c_str());
        a = median(downloads);
        b = median(anchors);
        double c = median(by_hands);
        double landed = median(landings);
        std::printf("download of %s, median of %d: VoxFetch %.1f ms (click to the copy landed whole); "
                    "CopyFileA %.1f ms, ratio %.2f%s\n",
                    size >= (1u << 20) ? "100 MB" : "1 KB", repetitions, landed, b, landed / b,
                    size >= (1u << 20) ? " (goal at most 1.1)" : "");
        std::printf("  and on to the transcription program's start: VoxFetch %.1f ms; by hand (CopyFileA, then "
                    "CreateProcess of the transcription program) %.1f ms, ratio %.2f\n",
                    a, c, a / c);
    }
    apptest::click(window, "&Close");
    program.wait(30000);
    return 0;
}

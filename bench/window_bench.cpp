// window_bench.cpp - opening and closing the application's window (seven controls)
// through Tsl$pwopen, Tsl$OPENwindow and Tsl$CLOSEwindow, against the same window built
// directly with CreateWindowEx calls and destroyed, in one run under wine. The ratio of
// the two is printed at the end.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "t60runx.h"

namespace {

constexpr const char* kKey = "VoxFetch$VoxFe001";
constexpr const char* kLabel = "P1$WINDOW";

char g_target[200];
char g_source[200];

void BM_OpenAndCloseThroughTheRuntime(benchmark::State& state) {
    for (auto _ : state) {
        TslWindow* window = nullptr;
        Tsl$pwopen(&window, kKey, kLabel, g_target, g_source, nullptr);
        Tsl$OPENwindow(window);
        benchmark::DoNotOptimize(Wsl$Screen2Hwnd(window));
        Tsl$CLOSEwindow(window);
        Tsl$freewindow(window);
    }
}
BENCHMARK(BM_OpenAndCloseThroughTheRuntime)->Unit(benchmark::kMicrosecond);

// The same window made by hand: its font, a top-level window whose client area is
// 409 x 64 dialog units, the two prompts, two entries and three buttons at their
// record positions, each given the font; then destroyed.
struct Item {
    const char* window_class;
    const char* text;
    DWORD style;
    DWORD ex_style;
    int x, y, width, height;   // dialog units; width 0: the text's extent
};
const Item kItems[] = {
    {"Static", "Destination:", SS_LEFT, 0, 8, 24, 0, 0},
    {"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 52, 24, 305, 10},
    {"Button", "&Download", BS_PUSHBUTTON | WS_TABSTOP, 0, 360, 22, 40, 14},
    {"Static", "Source Path:", SS_LEFT, 0, 8, 8, 0, 0},
    {"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 52, 8, 305, 10},
    {"Button", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 320, 44, 40, 14},
    {"Button", "&Close", BS_PUSHBUTTON | WS_TABSTOP, 0, 364, 44, 40, 14},
};

HFONT make_font() {
    HDC dc = GetDC(nullptr);
    int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

void BM_OpenAndCloseByHand(benchmark::State& state) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "BenchWindow";
    RegisterClassA(&wc);
    for (auto _ : state) {
        HFONT font = make_font();
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        auto px = [&](int v) { return MulDiv(v, 2 * metrics.tmAveCharWidth, 8); };
        auto py = [&](int v) { return MulDiv(v, metrics.tmHeight, 8); };
        DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        RECT outer = {0, 0, px(409), py(64)};
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        HWND window = CreateWindowExA(0, "BenchWindow", "Download Dictations", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        int id = 0x4001;
        for (const Item& item : kItems) {
            int width = px(item.width), height = py(item.height);
            if (item.width == 0) {
                RECT text = {0, 0, 0, 0};
                DrawTextA(dc, item.text, -1, &text, DT_CALCRECT | DT_SINGLELINE);
                width = text.right;
                height = text.bottom;
            }
            HWND control = CreateWindowExA(item.ex_style, item.window_class, item.text,
                                           item.style | WS_CHILD | WS_VISIBLE, px(item.x), py(item.y), width, height,
                                           window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)),
                                           GetModuleHandleA(nullptr), nullptr);
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        benchmark::DoNotOptimize(window);
        DestroyWindow(window);
        DeleteObject(font);
    }
}
BENCHMARK(BM_OpenAndCloseByHand)->Unit(benchmark::kMicrosecond);

// Prints the runs as usual, then the runtime's time over the hand-built window's: of the
// medians when there are repetitions, else of the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            Times& times = median ? medians_[run.run_name.function_name] : singles_[run.run_name.function_name];
            times.real = run.GetAdjustedRealTime();
            times.cpu = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& times = medians_.empty() ? singles_ : medians_;
        auto runtime = times.find("BM_OpenAndCloseThroughTheRuntime");
        auto anchor = times.find("BM_OpenAndCloseByHand");
        if (runtime == times.end() || anchor == times.end() || anchor->second.real <= 0) return;
        std::printf("open and close through the runtime / by hand%s: %.2fx real time, %.2fx CPU time\n",
                    medians_.empty() ? "" : " (medians)", runtime->second.real / anchor->second.real,
                    runtime->second.cpu / anchor->second.cpu);
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> singles_;
    std::map<std::string, Times> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Without options of its own: five interleaved repetitions of each.
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        arguments.push_back(repetitions);
        arguments.push_back(interleave);
    }
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

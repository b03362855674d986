// event_loop_bench.cpp - one loop pass per message, against a plain Win32 round trip,
// under wine. Both post a message to a window, take it with GetMessage and dispatch it
// to the window procedure; in the loop's case the procedure hands a pass to the loop
// body (a switch to the body's fiber and back through Tsl$EndEventLoop), as the
// runtime's pump does for every event. The ratio of the two times is the loop's cost.
// BM_PostThroughWindowLoop is the whole road of a program's event on a real window: the
// body posts an event with Tsl$POST and ends its pass; the window's pump queues it,
// delivers it, and the next pass begins.
#include <benchmark/benchmark.h>
#include <windows.h>
#include "t60runx.h"

typedef void(T60_CALL* TestPump)(void* run, void* argument);
extern "C" T60_API int T60_CALL t60_internal_start_loop(TestPump pump, void* argument);
extern "C" T60_API int T60_CALL t60_internal_deliver_pass(void* run, int* abandoned);

namespace {

long g_dispatched = 0;

LRESULT CALLBACK bench_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_APP) {
        ++g_dispatched;
        if (lparam) t60_internal_deliver_pass(reinterpret_cast<void*>(lparam), nullptr);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND bench_window() {
    static HWND window = [] {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = bench_procedure;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "EventLoopBench";
        RegisterClassA(&window_class);
        return CreateWindowA("EventLoopBench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance,
                             nullptr);
    }();
    return window;
}

// One message: post, take, dispatch.
void round_trip(HWND window, void* run) {
    PostMessageA(window, WM_APP, 0, reinterpret_cast<LPARAM>(run));
    MSG message;
    GetMessageA(&message, window, 0, 0);
    DispatchMessageA(&message);
}

void BM_Win32RoundTrip(benchmark::State& state) {
    HWND window = bench_window();
    for (auto _ : state) round_trip(window, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Win32RoundTrip);

struct PumpControl {
    bool stop = false;
};

void T60_CALL message_pump(void* run, void* argument) {
    auto* control = static_cast<PumpControl*>(argument);
    HWND window = bench_window();
    while (!control->stop) round_trip(window, run);
}

// Each iteration is one pass: the body's Tsl$EndEventLoop returns when the pump has
// taken the next message and dispatched it into the next pass.
void BM_LoopPassRoundTrip(benchmark::State& state) {
    PumpControl control;
    if (t60_internal_start_loop(message_pump, &control) != 1) {
        state.SkipWithError("the loop did not start");
        return;
    }
    for (auto _ : state) {
        if (Tsl$EndEventLoop(0)) break;
    }
    control.stop = true;
    while (!Tsl$EndEventLoop(0)) {
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoopPassRoundTrip);

// Each iteration: Tsl$POST, the end of the pass, the pump's sweep, the next pass.
void BM_PostThroughWindowLoop(benchmark::State& state) {
    TslWindow* window = nullptr;
    char name[20] = "";
    int32_t amount = 0;
    Tsl$pwopen(&window, "EventTests$Sample", "P1$SAMPLE", name, &amount, nullptr);
    Tsl$OPENwindow(window);
    Tsl$StartEventLoop();
    for (auto _ : state) {
        Tsl$POST(1023, 0, 0, 0);
        if (Tsl$EndEventLoop(0)) {
            state.SkipWithError("the loop ended");
            break;
        }
    }
    Tsl$POST(513, 0, 0, 0);
    while (!Tsl$EndEventLoop(0)) {
    }
    Tsl$freewindow(window);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostThroughWindowLoop);

}  // namespace

BENCHMARK_MAIN();

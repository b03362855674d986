// event_loop_exports.cpp - the loop's exports: the end of a pass, the end of abandoned
// loops, and the seam through which the tests run loops of their own pumps.
#include <new>
#include "t60runx.h"
#include "window/event_loop.h"
#include "window/window_events.h"

namespace {

// The caller's stack pointer at its call of the export that computes it (above the
// saved frame pointer and the return address), plus `arguments` bytes. A call from a
// frame the caller called is lower, one from a frame that called the caller higher.
// Between two calls from one frame it differs by the arguments pushed, so the end of
// abandoned loops counts its own argument in: Tsl$StartEventLoop (none) and
// Tsl$EndEventLoops(keep) from one frame then compare equal whether the caller pushes
// its arguments or stores them in space it reserved.
inline const void* caller_stack(const void* own_frame, int arguments) {
    return static_cast<const char*>(own_frame) + 8 + arguments;
}

}  // namespace

extern "C" int T60_CALL Tsl$StartEventLoop(void) {
    bool first_pass = false;
    if (!t60::start_window_loop(caller_stack(__builtin_frame_address(0), 0), &first_pass))
        Tsl$rterr(537, nullptr);
    return 1;
}

extern "C" int T60_CALL Tsl$EndEventLoop(int result) { return t60::end_pass(result) ? 1 : 0; }

extern "C" void T60_CALL Tsl$EndEventLoops(int keep) {
    t60::end_abandoned_loops(keep, caller_stack(__builtin_frame_address(0), sizeof keep));
}

// --- internal: the tests drive the continuation with pumps of their own. Starting returns
// 1 when the first pass begins, 0 when the loop ended without one, -1 when it could not
// start. The pump gets the run and calls t60_internal_deliver_pass for each pass; *abandoned set means the
// pass was abandoned and the pump must return at once.
typedef void(T60_CALL* TestPump)(void* run, void* argument);

struct TestLoop {
    TestPump pump;
    void* argument;
};

// The loop outlives the call that starts it (the call returns when the first pass
// begins), so it is freed when its pump returns.
static void run_test_pump(t60::LoopRun& run) {
    auto* loop = static_cast<TestLoop*>(run.owner);
    loop->pump(&run, loop->argument);
    delete loop;
}

extern "C" T60_API int T60_CALL t60_internal_start_loop(TestPump pump, void* argument) {
    auto* loop = new (std::nothrow) TestLoop{pump, argument};
    if (!loop) return 0;
    switch (t60::start_loop(loop, run_test_pump, caller_stack(__builtin_frame_address(0), 0))) {
    case t60::LoopStart::pass: return 1;
    case t60::LoopStart::over: return 0;
    case t60::LoopStart::failed: break;
    }
    delete loop;
    return -1;
}

extern "C" T60_API int T60_CALL t60_internal_deliver_pass(void* run, int* abandoned) {
    auto* loop_run = static_cast<t60::LoopRun*>(run);
    int result = t60::deliver_pass(*loop_run);
    if (abandoned) *abandoned = loop_run->abandoned ? 1 : 0;
    return result;
}

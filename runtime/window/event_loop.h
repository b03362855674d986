// event_loop.h - the loop body as a continuation: how the runtime's message pump and a
// procedure's ACCEPT loop body hand control to each other.
//
// Compiled code runs
//     Tsl$StartEventLoop();  do { body } while (!Tsl$EndEventLoop(result));
// and expects the body to be entered at its top once per event, also from inside a
// window procedure (events delivered synchronously), until the loop is over.
//
// Design: each running loop (a LoopRun) has a fiber of its own on which its pump runs;
// the body runs on the fiber that called Tsl$StartEventLoop (the procedure's fiber; the
// thread is made a fiber on its first loop). Delivering a pass switches from the pump's
// fiber to the body's; Tsl$EndEventLoop switches back. So the pump's frames (message
// dispatch, window procedures) and the body's frames never share a stack, and a window
// procedure that delivers an event synchronously simply waits on its own fiber until the
// pass ends.
//
// Invariants:
// - A thread's runs form a stack (`LoopThread::innermost`, linked through `outer`): a
//   run begun during a pass of another is above it, and only the innermost run's body is
//   in a pass or about to be; Tsl$EndEventLoop always ends a pass of the innermost run.
// - A run is in exactly one state: `starting` (its pump has not yet delivered a pass),
//   `in_pass` (the body runs; the pump's fiber waits in deliver_pass), `pumping` (the
//   pump's fiber runs), `over` (the pump has returned; the fiber is back in the thread's
//   pool, and the run is off the stack once the body has seen the end).
// - A pump fiber is only ever resumed by the body fiber of its run, and only resumes
//   that body fiber; a finished or abandoned pump's fiber returns to the thread's pool
//   and is reused, never deleted while a run uses it.
// - The thread lock (Tsl$LOCKTHREAD) is held while the pump runs and released while a
//   body runs; every switch keeps the count balanced.
// - Abandoned passes (the body left by a non-local jump) are ended by resuming their
//   pump with `abandoned` set: deliver_pass returns at once, the pump must return
//   without delivering again, and its frames unwind normally, so that nothing they hold
//   leaks and no abandoned body is ever resumed.
#pragma once
#include <windows.h>
#include <cstdint>

namespace t60 {

struct LoopRun;

// The fiber the thread runs on now (GetCurrentFiber: the fiber data word of the thread's
// information block), read directly because the system header's inline form trips the
// compiler's bounds check.
inline void* running_fiber() {
    void* fiber;
    __asm__ volatile("movl %%fs:0x10, %0" : "=r"(fiber));
    return fiber;
}

// The work of a loop on its own fiber: takes events and calls deliver_pass for each,
// returning when the loop is over or as soon as a delivery reports it was abandoned.
using LoopPump = void (*)(LoopRun& run);

struct LoopRun {
    enum State : uint8_t { starting, in_pass, pumping, over };

    LoopPump pump = nullptr;
    void* owner = nullptr;          // what the pump works for (the window)
    void* body_fiber = nullptr;     // the fiber that called Tsl$StartEventLoop
    void* pump_fiber = nullptr;
    const void* body_frame = nullptr;  // stack position of the Tsl$StartEventLoop call
    LoopRun* outer = nullptr;
    int32_t pass_result = 0;
    int32_t nesting = 0;            // passes of this run in progress (0 or 1)
    State state = starting;
    bool abandoned = false;
};

// Runs a loop for `owner` on a fiber of its own and returns when its first pass begins
// or when it ended without a pass; `failed` when no fiber could be had (the pump never
// ran). The caller's stack position marks its frame for Tsl$EndEventLoops.
enum class LoopStart { pass, over, failed };
LoopStart start_loop(void* owner, LoopPump pump, const void* caller_frame);

// On the pump's fiber: runs one pass of the body and returns its result; when the pass
// was abandoned returns 0 with run.abandoned set, and the pump must return.
int32_t deliver_pass(LoopRun& run);

// Tsl$EndEventLoop: ends the innermost run's pass with `result`. Returns false when the
// next pass has begun and true when the loop is over (or no loop runs).
bool end_pass(int32_t result);

// Tsl$EndEventLoops: the runs whose Tsl$StartEventLoop call was made at or below
// `caller_frame` are still in a pass abandoned by a non-local jump; beyond `keep` of
// them, the innermost are ended (their pumps unwound) and taken off the thread's stack.
void end_abandoned_loops(int32_t keep, const void* caller_frame);

// The innermost run of the calling thread, null when none.
LoopRun* innermost_loop();

}  // namespace t60

// event_loop.cpp - the loop body as a continuation, on fibers (event_loop.h gives the
// design and its invariants).
#include "window/event_loop.h"
#include <new>
#include <vector>
#include "kernel/hooks.h"
#include "kernel/thread_context.h"

namespace t60 {

namespace {

// A pump fiber and the run it works for; idle fibers wait in the thread's pool.
struct PumpFiber {
    void* fiber = nullptr;
    LoopRun* run = nullptr;
};

// The loop state of one thread; only that thread touches it.
struct LoopThread {
    LoopRun* innermost = nullptr;
    std::vector<PumpFiber*> idle;
};
thread_local LoopThread t_loops;

// A pump fiber's life: run the pump of each run it is given; when the pump returns,
// the fiber goes back to the pool before the body learns that the loop is over, so that
// the body may reuse it at once.
void WINAPI pump_fiber_main(void* parameter) {
    auto* self = static_cast<PumpFiber*>(parameter);
    for (;;) {
        LoopRun* run = self->run;
        run->state = LoopRun::pumping;
        run->pump(*run);
        run->state = LoopRun::over;
        self->run = nullptr;
        void* body = run->body_fiber;
        t_loops.idle.push_back(self);
        SwitchToFiber(body);
    }
}

// The calling thread as a fiber (it stays one for its life); null when it cannot be made.
void* current_fiber() {
    if (IsThreadAFiber()) return running_fiber();
    return ConvertThreadToFiber(nullptr);
}

PumpFiber* take_pump_fiber() {
    if (!t_loops.idle.empty()) {
        PumpFiber* spare = t_loops.idle.back();
        t_loops.idle.pop_back();
        return spare;
    }
    auto* made = new (std::nothrow) PumpFiber;
    if (!made) return nullptr;
    // The pump's fiber runs message dispatch and window procedures, never a loop body.
    made->fiber = CreateFiberEx(64 * 1024, 1024 * 1024, FIBER_FLAG_FLOAT_SWITCH, pump_fiber_main, made);
    if (!made->fiber) {
        delete made;
        return nullptr;
    }
    return made;
}

// The body has seen the end of the innermost run: off the stack, the lock the run took
// at its start given back.
void finish_innermost() {
    LoopRun* run = t_loops.innermost;
    t_loops.innermost = run->outer;
    call_unlock_thread_hook();
    delete run;
}

}  // namespace

LoopRun* innermost_loop() { return t_loops.innermost; }

LoopStart start_loop(void* owner, LoopPump pump, const void* caller_frame) {
    void* body = current_fiber();
    if (!body) return LoopStart::failed;
    auto* run = new (std::nothrow) LoopRun;
    if (!run) return LoopStart::failed;
    PumpFiber* pump_fiber = take_pump_fiber();
    if (!pump_fiber) {
        delete run;
        return LoopStart::failed;
    }
    run->pump = pump;
    run->owner = owner;
    run->body_fiber = body;
    run->pump_fiber = pump_fiber->fiber;
    run->body_frame = caller_frame;
    run->outer = t_loops.innermost;
    t_loops.innermost = run;
    pump_fiber->run = run;
    call_lock_thread_hook();
    SwitchToFiber(pump_fiber->fiber);
    if (run->state != LoopRun::over) return LoopStart::pass;
    finish_innermost();
    return LoopStart::over;
}

int32_t deliver_pass(LoopRun& run) {
    if (run.abandoned) return 0;
    // Threads started by this one run once it processes events.
    if (ThreadContext* context = current_context()) release_children(context);
    run.state = LoopRun::in_pass;
    ++run.nesting;
    call_unlock_thread_hook();
    SwitchToFiber(run.body_fiber);
    // Resumed by end_pass, or by end_abandoned_loops with `abandoned` set; either took
    // the lock again.
    --run.nesting;
    if (run.abandoned) return 0;
    run.state = LoopRun::pumping;
    return run.pass_result;
}

bool end_pass(int32_t result) {
    LoopRun* run = t_loops.innermost;
    if (!run || run->state != LoopRun::in_pass || running_fiber() != run->body_fiber) return true;
    run->pass_result = result;
    call_lock_thread_hook();
    SwitchToFiber(run->pump_fiber);
    if (run->state != LoopRun::over) return false;
    finish_innermost();
    return true;
}

void end_abandoned_loops(int32_t keep, const void* caller_frame) {
    int32_t abandoned = 0;
    for (LoopRun* run = t_loops.innermost; run && run->body_frame <= caller_frame; run = run->outer) ++abandoned;
    for (; abandoned > keep && abandoned > 0; --abandoned) {
        LoopRun* run = t_loops.innermost;
        if (run->state == LoopRun::in_pass) {
            run->abandoned = true;
            call_lock_thread_hook();
            SwitchToFiber(run->pump_fiber);   // the pump unwinds and its fiber comes back here
        }
        finish_innermost();
    }
}

}  // namespace t60

// thread_lifecycle.h - start, release and end of threads.
#pragma once
#include "kernel/thread_context.h"

namespace t60 {

constexpr UINT kReleaseMessage = 0xB014;

// The end-of-thread steps: state 2, children released, open transactions committed,
// the program's module terminated, window-system object destroyed.
void end_of_thread(ThreadContext* context);

// Frees the context's value stack and per-thread objects.
void release_thread_objects(ThreadContext* context);

// Tsl$START without its parameters. The new thread waits for its release, so the
// caller still hands the parameters over (hand_over set) before it can run; child is
// null when no OS thread could be made, and the parameters then only leave the
// caller's stack. Without a context for the caller, or with threading off, the
// procedure has already run on the calling thread and the parameters stay.
struct StartedThread {
    bool hand_over;
    ThreadContext* parent;
    ThreadContext* child;
    int number;   // the new thread's number, 0 when none was started
};
StartedThread start_thread(void (*procedure)(), int stack_size);

}  // namespace t60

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

}  // namespace t60

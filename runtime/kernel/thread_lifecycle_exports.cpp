// thread_lifecycle_exports.cpp - START and its forms with string parameters, which move
// from the starting thread's value stack to the new thread's.
#include "kernel/thread_lifecycle.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"

using namespace t60;

namespace {

// Stack effect on the caller: -parameters once a thread was made or tried (the values
// leave even when no OS thread could be made), 0 otherwise. The new thread's stack is
// made here; when it cannot be, the result is 0 as for a thread that was not made.
int start_with_values(void (*procedure)(), int stack_size, int parameters) {
    StartedThread started = start_thread(procedure, stack_size);
    if (!started.hand_over) return 0;
    if (!hand_over_values(started.parent, started.child, parameters)) return 0;
    return started.number;
}

}  // namespace

extern "C" {

int T60_CALL Tsl$START(void (*procedure)(), int stack_size) {
    return start_with_values(procedure, stack_size, 0);
}
int T60_CALL Tsl$START1(void (*procedure)(), int stack_size) {
    return start_with_values(procedure, stack_size, 1);
}
int T60_CALL Tsl$START2(void (*procedure)(), int stack_size) {
    return start_with_values(procedure, stack_size, 2);
}
int T60_CALL Tsl$START3(void (*procedure)(), int stack_size) {
    return start_with_values(procedure, stack_size, 3);
}

}  // extern "C"

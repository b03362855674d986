// evaluator_win32.cpp - the thread's evaluator: made on first use, freed with the thread.
#include <windows.h>
#include "data/evaluator/evaluator.h"
#include "kernel/faults.h"
#include "kernel/thread_context.h"
#include "values/stack/value_stack_access.h"

namespace t60 {

namespace {

// Turns the slot's untyped pointer back into an evaluator and releases it. It is registered below
// as the releaser of the Evaluator slot.
void release_evaluator(void* evaluator) { static_cast<EVALUATOR*>(evaluator)->Release(); }

}  // namespace

// Returns the evaluator cached in the current thread's slot, and builds one only when the slot is
// still empty.
EVALUATOR* EVALUATOR::CURRENT() {
    ThreadContext* context = current_context();
    if (!context) raise_internal_fault(kFaultNoContext);
    void*& slot = thread_object(context, ThreadObject::Evaluator);
    if (slot) return static_cast<EVALUATOR*>(slot);
    EVALUATOR* evaluator;
    if (factory) {
        evaluator = factory();
        // A factory that returns null leaves the slot empty, so the next call asks the factory
        // again. The built-in path raises a memory fault instead.
        if (!evaluator) return nullptr;
    } else {
        evaluator = make_builtin_evaluator(&thread_stack());
        if (!evaluator) raise_internal_fault(kFaultMemory);
    }
    // The releaser is registered before the new evaluator is stored, so the slot is never filled
    // without one.
    set_thread_object_releaser(ThreadObject::Evaluator, release_evaluator);
    slot = evaluator;
    return evaluator;
}

}  // namespace t60

// evaluator.h - EVALUATOR: the expression evaluator of a thread, with its bind scopes.
#pragma once
#include "data/evaluator/symbols.h"

namespace t60 {

struct ValueStack;

// What every evaluator offers. Each thread has one, made on its first use by the
// factory (the built-in evaluator when no factory is installed) and released with the
// thread. The operations are quiet: they report what went wrong to the caller, and the
// export layer turns that into the thread's error state.
class EVALUATOR {
public:
    // The scopes and bindings; null when the evaluator has none (error 1014).
    virtual BindContext* Context() = 0;
    // Frees the evaluator and everything it holds.
    virtual void Release() = 0;

    // The calling thread's evaluator, made on first use (Windows build). Null when an
    // installed factory gives none; a thread without runtime data, or no memory for the
    // built-in evaluator, is a fatal internal fault.
    static EVALUATOR* CURRENT();
    // A replacement: when set, CURRENT makes each thread's evaluator with it.
    static EVALUATOR* (*factory)();

protected:
    ~EVALUATOR() = default;
};

// The built-in evaluator, working on the given value stack (the thread's own). Null
// when no memory could be had. release_object frees the clones of bound variables.
EVALUATOR* make_builtin_evaluator(ValueStack* stack, void (*release_object)(Ufo*));

}  // namespace t60

// evaluator_exports.cpp - the exported BIND, EVALUATE and SQL printing functions.
//
// Each first finds the thread's evaluator (none: error 1013, after popping its stack
// arguments) and its bind context (none: error 1014), then calls the engine and turns
// what it reports into the thread's error state.
#include <windows.h>
#include "data/evaluator/evaluator.h"
#include "kernel/error_state.h"
#include "t60runx.h"

using namespace t60;

namespace {

enum EvalError : int {
    kInvalidExpression = 1010,
    kNotBound = 1011,
    kMismatchedScopes = 1012,
    kNoEvaluator = 1013,
    kNoContext = 1014,
};

// The thread's bind context, or null with the error set.
BindContext* current_bind_context() {
    EVALUATOR* evaluator = EVALUATOR::CURRENT();
    if (!evaluator) {
        set_error(kNoEvaluator);
        return nullptr;
    }
    BindContext* context = evaluator->Context();
    if (!context) set_error(kNoContext);
    return context;
}

}  // namespace

extern "C" {

// PUSHBIND: a new, empty scope; flag 0 hides the names bound outside it. Without memory
// for it, error 8 (the matching POPBIND still balances).
void T60_CALL Tsl$PushBind(int flag) {
    BindContext* context = current_bind_context();
    if (context && !context->push(flag != 0)) set_error(8);
}

// POPBIND: the current scope and its bindings go; without an opened scope, 1012.
void T60_CALL Tsl$PopBind(void) {
    BindContext* context = current_bind_context();
    if (context && !context->pop()) set_error(kMismatchedScopes);
}

}  // extern "C"

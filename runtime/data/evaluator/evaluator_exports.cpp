// evaluator_exports.cpp - the exported BIND, EVALUATE and SQL printing functions.
//
// Each first finds the thread's evaluator (none: error 1013, after popping its stack
// arguments) and its bind context (none: error 1014), then calls the engine and turns
// what it reports into the thread's error state.
#include <windows.h>
#include <cstring>
#include "data/evaluator/evaluator.h"
#include "kernel/error_state.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"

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

// Sets the error with a text after its message (the message, a blank, the text).
void set_error_with(int code, const char* text, size_t length) {
    set_error(code);
    char* message = error_block().image.message;
    size_t at = sizeof error_block().image.message;
    while (at > 0 && message[at - 1] == ' ') --at;
    if (at + 1 >= sizeof error_block().image.message) return;
    ++at;   // the blank
    size_t room = sizeof error_block().image.message - 1 - at;   // the last stays blank
    if (length > room) length = room;
    std::memcpy(message + at, text, length);
}

// The bind name of the popped top (see bind_name).
size_t pop_bind_name(char (&name)[kMaxNameLength + 1]) {
    DynStr text = pop_dynstr(thread_stack());
    return bind_name(text.c_str(), text.length(), name);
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

// Stack -1: the name. BIND(name, variable): the binding holds its own object over the
// program's variable, so every evaluation reads the variable's current value.
void T60_CALL Tsl$BindV(TslUfo* variable) {
    char name[kMaxNameLength + 1];
    size_t length = pop_bind_name(name);
    BindContext* context = current_bind_context();
    if (!context || !variable || length == 0) return;
    Ufo* program_object = reinterpret_cast<Ufo*>(variable);
    Ufo* clone = program_object->AClone(1);
    if (!clone) return;
    context->bind_variable(name, length, clone, variable_value_type(clone->Type()));
}

// Stack -1: the name. BIND(name, procedure) with its prototype (return type, argument
// count).
void T60_CALL Tsl$BindP(void* procedure, const BindPrototype* prototype) {
    char name[kMaxNameLength + 1];
    size_t length = pop_bind_name(name);
    BindContext* context = current_bind_context();
    if (!context || !procedure || !prototype || length == 0) return;
    int32_t count = prototype->argument_count;
    if (count < 0 || count > kMaxArguments) return;
    context->bind_procedure(name, length, procedure, count, procedure_value_type(prototype->return_type));
}

// Stack -1: the name. UNBIND(name): the first binding that lookup finds goes; none:
// 1011 with the name.
void T60_CALL Tsl$UnbindV(void) {
    char name[kMaxNameLength + 1];
    size_t length = pop_bind_name(name);
    BindContext* context = current_bind_context();
    if (context && !context->unbind(name, length)) set_error_with(kNotBound, name, length);
}

// UNBIND(): every binding of the current scope goes.
void T60_CALL Tsl$UnbindA(void) {
    if (BindContext* context = current_bind_context()) context->unbind_all();
}

}  // extern "C"

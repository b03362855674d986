// evaluator_exports.cpp - the exported BIND, EVALUATE and SQL printing functions.
//
// Each first finds the thread's evaluator (none: error 1013, after popping its stack
// arguments) and its bind context (none: error 1014), then calls the engine and turns
// what it reports into the thread's error state.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "data/evaluator/builtins.h"
#include "data/evaluator/evaluator.h"
#include "data/evaluator/sql.h"
#include "kernel/error_state.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "values/strings/string_entries.h"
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

// The evaluator when it has a bind context, or null with 1013 (none) or 1014 (no
// context) set.
EVALUATOR* current_evaluator() {
    EVALUATOR* evaluator = EVALUATOR::CURRENT();
    if (!evaluator) {
        set_error(kNoEvaluator);
        return nullptr;
    }
    if (!evaluator->Context()) {
        set_error(kNoContext);
        return nullptr;
    }
    return evaluator;
}

// The thread's bind context, or null with the error set.
BindContext* current_bind_context() {
    EVALUATOR* evaluator = current_evaluator();
    return evaluator ? evaluator->Context() : nullptr;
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

// 1010 with "at pos n" after the message.
void set_position_error(const EvalStatus& status) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "at pos %d", static_cast<int>(status.position));
    set_error_with(kInvalidExpression, text, static_cast<size_t>(n));
}

// The bind name of the popped top (see bind_name).
size_t pop_bind_name(char (&name)[kMaxNameLength + 1]) {
    DynStr text = pop_dynstr(thread_stack());
    return bind_name(text.c_str(), text.length(), name);
}

// The built-ins' reach into the system: the runtime functions of the same names.
int32_t system_today() { return Tsl$TODAY(); }
int32_t system_clock() { return Tsl$CLOCK(); }
// MEMORY(which): 0 the physical memory available, 1 all physical memory, 2 the address
// space still free to the process; in kilobytes, at most the largest LONG.
int32_t system_memory(int32_t which) {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    DWORDLONG bytes = which == 1 ? status.ullTotalPhys : which == 2 ? status.ullAvailVirtual : status.ullAvailPhys;
    DWORDLONG kilobytes = bytes / 1024;
    return kilobytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(kilobytes);
}
void system_getini(ValueStack&) { Tsl$GETINI(); }
void system_shortpath(ValueStack&) { Tsl$SHORTPATH(); }
void system_longpath(ValueStack&) { Tsl$LONGPATH(); }

// A computed typed-variable object reads its value through the thread's evaluator.
void evaluate_computed(void* expression) {
    EVALUATOR* evaluator = EVALUATOR::CURRENT();
    EvalStatus status;
    if (evaluator) evaluator->Evaluate(static_cast<ParseTree*>(expression), status);
    else push_slot(thread_stack());
}

struct Installer {
    Installer() {
        g_eval_system = {system_today, system_clock, system_memory, system_getini, system_shortpath, system_longpath};
        g_evaluate_expression = evaluate_computed;
    }
} g_installer;


int print(void* tree, char* target, int size, bool order) {
    EVALUATOR* evaluator = current_evaluator();
    size_t room = size > 0 ? static_cast<size_t>(size) : 0;
    if (!evaluator) {
        if (target && room) std::snprintf(target, room, "%s", kSqlError);
        return 0;
    }
    return evaluator->PrintSQL(static_cast<const ParseTree*>(tree), order, target, room) ? 1 : 0;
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
    if (BindContext* context = current_bind_context()) {
        context->bind_variable_of(name, length, reinterpret_cast<Ufo*>(variable));
    }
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

// Stack -2: the name (top), the expression's text. BIND(name, expression): the
// expression is parsed now and evaluated whenever the name is used.
void T60_CALL Tsl$BindE(void) {
    char name[kMaxNameLength + 1];
    size_t length = pop_bind_name(name);
    DynStr text = pop_dynstr(thread_stack());
    EVALUATOR* evaluator = current_evaluator();
    if (!evaluator) return;
    BindContext* context = evaluator->Context();
    EvalStatus status;
    ParseTree* tree = evaluator->Parse(text.c_str(), text.length(), true, nullptr, status);
    if (!tree) {
        set_position_error(status);
        return;
    }
    if (length == 0) {
        evaluator->FreeParsed(tree);
        return;
    }
    uint8_t type = tree->root->result == kClassString ? kValueString : kValueReal;
    context->bind_expression(name, length, tree, type);
}

// BIND(group): every field of the group bound under its own name (the names WHO gives).
void T60_CALL Tsl$BindG(TslUfo* group) {
    if (BindContext* context = current_bind_context()) context->bind_group(reinterpret_cast<Ufo*>(group));
}

// UNBIND(): every binding of the current scope goes.
void T60_CALL Tsl$UnbindA(void) {
    if (BindContext* context = current_bind_context()) context->unbind_all();
}

// Stack: the text (0: replaced by its value). EVALUATE: clears the error state; an
// empty or blank text stays as the (empty) result; a text that does not parse gives
// the empty string and 1010 "at pos n".
void T60_CALL Tsl$Evaluate(void) {
    clear_error();
    ValueStack& stack = thread_stack();
    StackEntry& top = peek(stack, 0);
    clip_entry(top);
    if (entry_length(top) == 0) return;
    make_plain_string(top);
    StackEntry text;
    move_entry(text, pop_slot(stack));
    EVALUATOR* evaluator = current_evaluator();
    EvalStatus status;
    if (evaluator) evaluator->EvaluateText(text.text(), text.length, status);
    else push_slot(stack);
    release_entry(text);
    if (status.code) set_position_error(status);
}

// A tree for the whole of a NUL-terminated text, or null (1010 "at pos n").
void* T60_CALL Tsl$ParseCString(const char* text) {
    EVALUATOR* evaluator = current_evaluator();
    if (!evaluator) return nullptr;
    EvalStatus status;
    ParseTree* tree = evaluator->Parse(text ? text : "", text ? std::strlen(text) : 0, true, nullptr, status);
    if (!tree) set_position_error(status);
    return tree;
}

// A tree for as much of *text as makes an expression; *text is moved to where parsing
// stopped.
void* T60_CALL Tsl$ParseCStringR(const char** text) {
    EVALUATOR* evaluator = current_evaluator();
    if (!evaluator || !text || !*text) return nullptr;
    EvalStatus status;
    size_t used = 0;
    ParseTree* tree = evaluator->Parse(*text, std::strlen(*text), false, &used, status);
    *text += used;
    if (!tree) set_position_error(status);
    return tree;
}

// +1: the tree's value (a null tree: the empty string).
void T60_CALL Tsl$EvaluateParsed(void* tree) {
    EVALUATOR* evaluator = current_evaluator();
    if (!evaluator) {
        push_slot(thread_stack());
        return;
    }
    EvalStatus status;
    evaluator->Evaluate(static_cast<ParseTree*>(tree), status);
    if (status.code) set_position_error(status);
}

void T60_CALL Tsl$FreeParsed(void* tree) {
    if (EVALUATOR* evaluator = current_evaluator()) evaluator->FreeParsed(static_cast<ParseTree*>(tree));
}

// Internal, for the tests (declared in their support header, never to programs): the
// factory that makes the evaluators of threads that have none yet (null: the built-in
// one; returns the one replaced), and a computed typed-variable object over a tree.
void* T60_CALL t60_internal_evaluator_factory(void* factory) {
    void* previous = reinterpret_cast<void*>(EVALUATOR::factory);
    EVALUATOR::factory = reinterpret_cast<EVALUATOR* (*)()>(factory);
    return previous;
}
TslUfo* T60_CALL t60_internal_computed_ufo(void* tree) { return reinterpret_cast<TslUfo*>(make_computed_ufo(tree)); }

int T60_CALL Tsl$PrintSQL(void* tree, char* target, int size) { return print(tree, target, size, false); }
int T60_CALL Tsl$PrintSQLOrder(void* tree, char* target, int size) { return print(tree, target, size, true); }

}  // extern "C"

// value_stack_access.h - the calling thread's value stack (Windows build only).
#pragma once
#include "kernel/thread_context.h"
#include "values/stack/value_stack.h"

namespace t60 {

// Makes the thread's stack on first use; raises the runtime's fault when the thread
// has no context or the stack cannot be allocated.
ValueStack& create_thread_stack();

// The calling thread's value stack. A direct TLS read: the thread's last-error value
// is left as it was.
inline ValueStack& thread_stack() {
    ThreadContext* context = current_context();
    if (__builtin_expect(context && context->value_stack, 1)) return *context->value_stack;
    return create_thread_stack();
}

// Moves the top n values of the parent's stack, in order, onto a fresh stack of the
// child (made owned so they no longer refer to the parent's memory). Without a child
// the values are only removed. False when the child's stack cannot be made.
bool hand_over_values(ThreadContext* parent, ThreadContext* child, int count);

// Any entry's value as a new BSTR that the caller owns (null for the empty text).
wchar_t* stack_entry_to_bstr(StackEntry& entry);

// -1: the value as a BSTR into a BSTRING variable, whose old BSTR is freed (Tsl$Stack2BString).
void pop_to_bstring(ValueStack& stack, wchar_t** variable);
// -1: the value into a VARIANT, which is cleared first (Tsl$Stack2Variant).
void pop_to_variant(ValueStack& stack, void* variant);

// Whether the system's variant conversions may be given this VARIANT: false for a
// DECIMAL (by value or by reference) whose scale is above 28, which reads as a value
// that does not convert.
bool variant_is_readable(const void* variant);

}  // namespace t60

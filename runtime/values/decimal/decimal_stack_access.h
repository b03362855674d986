// decimal_stack_access.h - the calling thread's decimal stack and its checked primitives
// (Windows build only).
#pragma once
#include <cstdint>
#include "kernel/thread_context.h"
#include "values/decimal/decimal_stack.h"
#include "values/stack/stack_fault.h"

namespace t60 {

// Makes the thread's stack on first use. Raises kDecStackNoInstance when the thread has
// no context and kDecStackNoMemory when the record cannot be allocated.
DecimalStack& create_thread_decimal_stack();

// The calling thread's decimal stack. A direct TLS read: the thread's last-error value
// is left as it was.
inline DecimalStack& thread_decimal_stack() {
    ThreadContext* context = current_context();
    if (__builtin_expect(context != nullptr, 1)) {
        void* stack = thread_object(context, ThreadObject::DecimalStack);
        if (__builtin_expect(stack != nullptr, 1)) return *static_cast<DecimalStack*>(stack);
    }
    return create_thread_decimal_stack();
}

// --- checked primitives: every push, pop and peek of the exports goes through these;
// an operation on several entries first checks them all (need_entries, need_room in
// values/stack/stack_fault.h).

// +1: the new top, for the caller to fill. Raises the overflow fault on a full stack.
inline DecimalEntry& dec_push_slot(DecimalStack& stack) {
    DecimalEntry* entry = stack.push();
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackOverflow);
    return *entry;
}

// -1: the former top, valid until the next push. Raises the underflow fault on an
// empty stack.
inline DecimalEntry& dec_pop_slot(DecimalStack& stack) {
    DecimalEntry* entry = stack.pop();
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackUnderflow);
    return *entry;
}

// 0: entry i below the top (0 = the top). Raises the index fault when i >= depth.
inline DecimalEntry& dec_peek_slot(DecimalStack& stack, uint32_t i) {
    DecimalEntry* entry = stack.peek(i);
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackIndex);
    return *entry;
}

}  // namespace t60

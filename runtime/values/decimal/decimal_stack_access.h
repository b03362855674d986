// decimal_stack_access.h - the calling thread's decimal stack and its checked primitives
// (Windows build only).
#pragma once
#include <cstdint>
#include "kernel/thread_context.h"
#include "values/decimal/decimal_stack.h"

namespace t60 {

// Makes the thread's stack on first use. Raises 0x06000000 when the thread has no
// context and 0x03000000 when the record cannot be allocated.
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

// Raises the runtime exception with one of the DecimalStackFault codes.
[[noreturn]] void decimal_stack_fault(uint32_t code);

// --- checked primitives: every push, pop and peek of the exports goes through these.

// +1: the new top, for the caller to fill. Raises 0x00180000 on a full stack.
inline DecimalEntry& dec_push_slot(DecimalStack& stack) {
    DecimalEntry* entry = stack.push();
    if (__builtin_expect(entry == nullptr, 0)) decimal_stack_fault(kDecStackOverflow);
    return *entry;
}

// -1: the former top, valid until the next push. Raises 0x00300000 on an empty stack.
inline DecimalEntry& dec_pop_slot(DecimalStack& stack) {
    DecimalEntry* entry = stack.pop();
    if (__builtin_expect(entry == nullptr, 0)) decimal_stack_fault(kDecStackUnderflow);
    return *entry;
}

// 0: entry i below the top (0 = the top). Raises 0x00600000 when i >= depth.
inline DecimalEntry& dec_peek_slot(DecimalStack& stack, uint32_t i) {
    DecimalEntry* entry = stack.peek(i);
    if (__builtin_expect(entry == nullptr, 0)) decimal_stack_fault(kDecStackIndex);
    return *entry;
}

}  // namespace t60

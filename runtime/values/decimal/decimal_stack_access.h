// decimal_stack_access.h - the calling thread's decimal stack (Windows build only; its
// checked primitives are in decimal_stack.h).
#pragma once
#include <cstdint>
#include "kernel/thread_context.h"
#include "values/decimal/decimal_stack.h"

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

}  // namespace t60

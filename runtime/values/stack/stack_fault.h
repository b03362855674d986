// stack_fault.h - how misuse of the value and decimal stacks leaves the core: one raiser
// and the checked depth tests that every stack operation goes through.
#pragma once
#include <cstdint>
#include <exception>
#include "kernel/fault_codes.h"

namespace t60 {

// The Windows build installs a raiser that turns a fault into the runtime's structured
// exception (it never returns); without one the core throws this, which the native
// tests catch.
struct StackFaultError : std::exception {
    explicit StackFaultError(uint32_t code) : code(code) {}
    const char* what() const noexcept override { return describe_fault(code).text; }
    uint32_t code;
};

extern void (*g_stack_fault_raiser)(uint32_t code);

// The one raiser of both stacks' faults (kernel/fault_codes.h names them).
[[noreturn]] void stack_fault(StackFault code);

// The checked depth tests of both stacks (Stack::kFaults names the stack's own codes).
// Each is made before anything moves, so a fault leaves the stack as it was.

// An operation that works on the top n entries: with fewer it raises the underflow
// fault when the stack is empty, otherwise the index fault (an entry below the top is
// missing).
template <class Stack>
inline void need_entries(const Stack& stack, uint32_t n) {
    if (__builtin_expect(stack.depth < n, 0))
        stack_fault(stack.depth == 0 ? Stack::kFaults.underflow : Stack::kFaults.index);
}

// An operation that will push n entries: without room for them, the overflow fault.
template <class Stack>
inline void need_room(const Stack& stack, uint32_t n) {
    if (__builtin_expect(Stack::kCapacity - stack.depth < n, 0)) stack_fault(Stack::kFaults.overflow);
}

// Entry i below the top (0 = the top) must exist: else the index fault, even on an
// empty stack (a peek or a rotation names an entry, it pops nothing).
template <class Stack>
inline void need_index(const Stack& stack, uint32_t i) {
    if (__builtin_expect(i >= stack.depth, 0)) stack_fault(Stack::kFaults.index);
}

// Writes a double as the Windows C runtime's gcvt does with 15 significant digits:
// plain form, or exponent form (three exponent digits) for very large or small values.
void format_real(double value, char* text, unsigned size);

}  // namespace t60

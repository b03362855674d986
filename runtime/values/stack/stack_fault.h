// stack_fault.h - how the value stack's failures leave the core.
#pragma once
#include <cstdint>
#include <exception>

namespace t60 {

// The Windows build installs a raiser that turns a failure into the runtime's
// structured exception (it never returns); without one the core throws this, which the
// native tests catch.
struct StackFaultError : std::exception {
    explicit StackFaultError(uint32_t code) : code(code) {}
    const char* what() const noexcept override { return "value stack fault"; }
    uint32_t code;
};

extern void (*g_stack_fault_raiser)(uint32_t code);

// Writes a double as the Windows C runtime's gcvt does with 15 significant digits:
// plain form, or exponent form (three exponent digits) for very large or small values.
void format_real(double value, char* text, unsigned size);

}  // namespace t60

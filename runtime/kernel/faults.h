// faults.h - the runtime's own structured exceptions: internal faults and stack failures.
#pragma once
#include <cstdint>
#include "kernel/fault_codes.h"

namespace t60 {

extern volatile uint32_t g_fault_flags;

// Raise a runtime exception; neither returns to the code that raised it.
[[noreturn]] void raise_internal_fault(InternalFault fault);
[[noreturn]] void raise_stack_fault(StackFault fault);

// Installs the outermost handler: a runtime exception that nothing else handles is
// reported through Tsl$rterr (message box, exit code 2).
void install_fault_handler();
void remove_fault_handler();

}  // namespace t60

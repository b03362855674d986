// faults.h - the runtime's own structured exceptions: internal faults and stack failures.
#pragma once
#include <cstdint>

namespace t60 {

// Exception code under which the runtime raises its faults (RaiseException, so they
// cross module boundaries). The single parameter is the fault's 32-bit code.
constexpr uint32_t kRuntimeException = 0xE0743630u;

// Codes of the value stack's failures.
enum StackFault : uint32_t {
    kStackOverflow = 0x00100000,
    kStackUnderflow = 0x00200000,
    kStackIndex = 0x00400000,
    kStackNoMemory = 0x02000000,
    kStackNoInstance = 0x04000000,
};

// Internal faults of start-up and per-thread data; each sets its own bit in the
// fault-flags word before it is raised.
enum InternalFault : uint32_t {
    kFaultSemaphore = 0x00000001,
    kFaultMemory = 0x00000002,
    kFaultTlsIndex = 0x00000004,
    kFaultBlockMismatch = 0x00000008,
    kFaultNoModuleSlot = 0x00000010,
    kFaultNoFreeLibrary = 0x00000020,
    kFaultNotDynamic = 0x00000040,
    kFaultNoContext = 0x00000080,
    kFaultInstance = 0x00000100,
};

extern volatile uint32_t g_fault_flags;

// Raise a runtime exception; neither returns to the code that raised it.
[[noreturn]] void raise_internal_fault(InternalFault fault);
[[noreturn]] void raise_stack_fault(StackFault fault);

// The error code and the text that the outermost handler reports for a fault code.
struct FaultReport {
    int error_code;
    const char* text;
};
FaultReport describe_fault(uint32_t code);

// Installs the outermost handler: a runtime exception that nothing else handles is
// reported through Tsl$rterr (message box, exit code 2).
void install_fault_handler();
void remove_fault_handler();

}  // namespace t60

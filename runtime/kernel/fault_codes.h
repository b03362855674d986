// fault_codes.h - the runtime's fault vocabulary: every code its stacks and its start-up
// raise, and the report each code ends in. Plain C++ without Win32, so that the stacks
// of the platform-neutral core name their faults from here as the kernel does.
#pragma once
#include <cstdint>

namespace t60 {

// Exception code under which the runtime raises its faults (RaiseException, so they
// cross module boundaries). The single parameter is the fault's 32-bit code.
constexpr uint32_t kRuntimeException = 0xE0743630u;

// Misuse of the two per-thread stacks: programming errors of the generated code, which
// end in the runtime error report and never set ERRORCODE.
enum StackFault : uint32_t {
    kStackOverflow = 0x00100000,       // value stack: push on a full stack (32 entries)
    kStackUnderflow = 0x00200000,      // pop from an empty stack
    kStackIndex = 0x00400000,          // an entry below the top missing (peek, rotate)
    kStackNoMemory = 0x02000000,       // the ValueStack record could not be allocated
    kStackNoInstance = 0x04000000,     // the thread has no runtime context
    kDecStackOverflow = 0x00180000,    // decimal stack: push on a full stack (10 entries)
    kDecStackUnderflow = 0x00300000,   // pop from an empty stack
    kDecStackIndex = 0x00600000,       // an operand or swap partner missing
    kDecStackNoMemory = 0x03000000,    // the DecimalStack record could not be allocated
    kDecStackNoInstance = 0x06000000,  // the thread has no runtime context
};

// The three misuse faults of one stack, as the checked primitives raise them.
struct StackFaults {
    StackFault overflow;
    StackFault underflow;
    StackFault index;
};
inline constexpr StackFaults kValueStackFaults = {kStackOverflow, kStackUnderflow, kStackIndex};
inline constexpr StackFaults kDecimalStackFaults = {kDecStackOverflow, kDecStackUnderflow,
                                                    kDecStackIndex};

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

// What the report of a fault says: the error code whose text heads it (501-515,
// "Internal error nn"), then these words.
struct FaultReport {
    int error_code;
    const char* text;
};

constexpr FaultReport describe_fault(uint32_t code) {
    switch (code) {
    case kStackOverflow: return {501, "value stack overflow"};
    case kStackUnderflow: return {502, "value stack underflow"};
    case kStackIndex: return {503, "value stack index out of range"};
    case kStackNoMemory: return {504, "value stack could not be allocated"};
    case kStackNoInstance: return {505, "thread has no instance record"};
    case kDecStackOverflow: return {501, "decimal stack overflow"};
    case kDecStackUnderflow: return {502, "decimal stack underflow"};
    case kDecStackIndex: return {503, "decimal stack index out of range"};
    case kDecStackNoMemory: return {504, "decimal stack could not be allocated"};
    case kDecStackNoInstance: return {505, "thread has no instance record for its decimal stack"};
    case kFaultSemaphore: return {506, "process semaphore could not be created or used"};
    case kFaultMemory: return {507, "out of memory"};
    case kFaultTlsIndex: return {508, "no thread-local storage index"};
    case kFaultBlockMismatch: return {509, "process block does not match this runtime"};
    case kFaultNoModuleSlot: return {510, "no free module slot"};
    case kFaultNoFreeLibrary: return {511, "dynamically loaded module ended without FreeLibrary"};
    case kFaultNotDynamic: return {512, "library freed that was not loaded dynamically"};
    case kFaultNoContext: return {513, "thread has no runtime context"};
    case kFaultInstance: return {514, "thread instance could not be allocated"};
    default: return {515, "unknown runtime fault"};
    }
}

}  // namespace t60

// decimal_stack.h - the per-thread stack of decimal entries.
#pragma once
#include <cstdint>
#include "values/decimal/decimal_entry.h"

namespace t60 {

// Codes of the runtime exceptions that misuse of the decimal stack raises.
enum DecimalStackFault : uint32_t {
    kDecStackOverflow = 0x00180000,    // push on a full stack
    kDecStackUnderflow = 0x00300000,   // pop from an empty stack
    kDecStackIndex = 0x00600000,       // peek or swap with an index not below the depth
    kDecStackNoMemory = 0x03000000,    // the stack record could not be allocated
    kDecStackNoInstance = 0x06000000,  // the thread has no instance record
};

// One per thread, made on first use and attached to the thread's context. The slots are
// held inside the record: no allocation per operation, and entries own no memory, so a
// pop needs no release. Entry depth-1 is the top.
//
// The members here are quiet: push, pop and peek return null on misuse and leave the
// stack unchanged; the export layer turns that into the runtime exception.
struct DecimalStack {
    static constexpr uint32_t kCapacity = 10;

    DecimalEntry* entries;
    uint32_t capacity;
    uint32_t depth;
    void* owner;   // the program's ModuleRecord, the process record that made it
    DecimalEntry slots[kCapacity];

    void init(void* made_by) {
        entries = slots;
        capacity = kCapacity;
        depth = 0;
        owner = made_by;
    }

    // The new top, uninitialised: the caller fills it.
    DecimalEntry* push() { return depth < capacity ? &entries[depth++] : nullptr; }
    // The old top; it stays valid until the next push.
    DecimalEntry* pop() { return depth > 0 ? &entries[--depth] : nullptr; }
    // Entry i places below the top (0 = the top).
    DecimalEntry* peek(uint32_t i) { return i < depth ? &entries[depth - 1 - i] : nullptr; }
};

}  // namespace t60

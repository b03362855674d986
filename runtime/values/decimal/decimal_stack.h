// decimal_stack.h - the per-thread stack of decimal entries.
#pragma once
#include <cstdint>
#include "kernel/fault_codes.h"
#include "values/decimal/decimal_entry.h"
#include "values/decimal/decimal_packed.h"
#include "values/stack/stack_fault.h"

namespace t60 {

// One per thread, made on first use and attached to the thread's context. The slots are
// held inside the record: no allocation per operation, and entries own no memory, so a
// pop needs no release. Entry depth-1 is the top.
//
// The members here are quiet: push, pop and peek return null on misuse and leave the
// stack unchanged; the export layer turns that into the runtime exception. They give
// slots as held, which may be in packed form (decimal_packed.h).
struct DecimalStack {
    static constexpr uint32_t kCapacity = 10;
    static constexpr StackFaults kFaults = kDecimalStackFaults;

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

// --- checked primitives: every push, pop and peek of the exports and of the typed
// variables goes through these; an operation on several entries first checks them all
// (need_entries, need_room in values/stack/stack_fault.h).

// +1: the new top, for the caller to fill. Raises the overflow fault on a full stack.
inline DecimalEntry& dec_push_slot(DecimalStack& stack) {
    DecimalEntry* entry = stack.push();
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackOverflow);
    return *entry;
}

// -1: the former top, valid until the next push, unpacked. Raises the underflow fault
// on an empty stack.
inline DecimalEntry& dec_pop_slot(DecimalStack& stack) {
    DecimalEntry* entry = stack.pop();
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackUnderflow);
    dec_unpack(*entry);
    return *entry;
}

// 0: entry i below the top (0 = the top), unpacked. Raises the index fault when
// i >= depth.
inline DecimalEntry& dec_peek_slot(DecimalStack& stack, uint32_t i) {
    DecimalEntry* entry = stack.peek(i);
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackIndex);
    dec_unpack(*entry);
    return *entry;
}

// The same as held, perhaps packed: for the operations of decimal_packed.h only.
inline DecimalEntry& dec_pop_held_slot(DecimalStack& stack) {
    DecimalEntry* entry = stack.pop();
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackUnderflow);
    return *entry;
}

inline DecimalEntry& dec_peek_held_slot(DecimalStack& stack, uint32_t i) {
    DecimalEntry* entry = stack.peek(i);
    if (__builtin_expect(entry == nullptr, 0)) stack_fault(kDecStackIndex);
    return *entry;
}

}  // namespace t60

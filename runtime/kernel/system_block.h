// system_block.h - the process-wide block that every runtime copy in a process shares.
#pragma once
#include <windows.h>
#include <cstdint>
#include "kernel/module_record.h"
#include "kernel/thread_context.h"

namespace t60 {

// The runtime's version record: 5 bytes, version = high * 100 + low.
#pragma pack(push, 1)
struct VersionRecord {
    uint8_t low;
    uint8_t high;
    uint16_t build;
    uint8_t beta;
};
#pragma pack(pop)
static_assert(sizeof(VersionRecord) == 5);

// Thread-table page: 32 contexts. A context's index is base + its slot; the os_ids
// mirror the contexts' ids so that a context can be found by OS thread id without
// touching the contexts. Pages are whole VirtualAlloc blocks; a page that becomes
// entirely free is given back when it is the last of the list.
struct ThreadPage {
    uint32_t base;
    uint32_t free_bits;             // set = free
    ThreadPage* next;
    DWORD os_ids[32];
    ThreadContext contexts[32];
};

// One per process, 2300 bytes from the process heap, found by every runtime copy
// through a semaphore and an environment variable named after the process id (both
// guarded by that semaphore: slots, the module list, attach and detach). The thread
// table is guarded by the block's critical section.
struct SystemBlock {
    volatile LONG attach_count;
    uint32_t spare;
    DWORD tls_index;
    char signature[4];              // "RkPm"
    uint32_t layout;                // 0x44444444
    uint32_t free_slots[8];         // bit set = slot free
    ModuleRecord* slots[256];
    ModuleRecord* modules;          // list head, newest first
    volatile LONG context_count;
    ThreadPage* pages;
    const VersionRecord* version;
    MainThreadContext main;
    CRITICAL_SECTION lock;
};
static_assert(sizeof(SystemBlock) == 2300);

extern SystemBlock* g_block;
extern const VersionRecord g_version_record;

// Attaches this runtime copy (once); raises an internal fault when it cannot.
void attach_system_block();
// Detaches when the module list is empty and no copy is attached any more.
void detach_system_block();

// The process semaphore that guards slots, the module list, attach and detach.
class BlockGuard {
public:
    BlockGuard();
    ~BlockGuard();
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;
};

// Name of the semaphore and variable: the process id as 15 upper-case hex digits.
void block_name(DWORD process_id, char out[16]);
// The block's address as 7 characters of 6 bits each, most significant first,
// each 0x20 + the group; decoding stops at the first NUL.
void encode_block_address(uintptr_t address, char out[8]);
uintptr_t decode_block_address(const char* text);

}  // namespace t60

// modules.cpp - module registration, initialisation walks and per-thread instances.
#include "kernel/modules.h"
#include <cstring>
#include "kernel/faults.h"
#include "kernel/system_block.h"
#include "kernel/thread_table.h"
#include "t60runx.h"

namespace t60 {

// Gives each compiled module one of 256 slots in the shared block, runs its initialisation table
// by priority and gives each thread its own copy of the module's thread-local template. A thread's
// instance is made either by init_module_for_thread or by the first THR$GetInstance call on that
// thread. Either way the slot's bit in the context is set, one reference is taken and the thread
// walks run. term_module_for_thread undoes this, and release_reference frees a context that is not
// the main one once its count reaches zero. Tsl$INSTANCE maps a variable's address between the
// template, the caller's instance and another thread's instance.
void init_walk(const ModuleRecord* record, uint32_t flags) {
    // Each pass runs the highest priority below the previous pass, so priorities run from 255 down
    // to 1 and entries with 0 never run here. Example: priorities 5, 2, 5 run both 5s in table
    // order, then 2, and the third scan finds nothing and returns.
    int32_t below = 256;
    for (;;) {
        int32_t priority = 0;
        for (const InitEntry* e = record->init_begin; e < record->init_end; ++e)
            if (e->priority >= 1 && e->priority < below && e->priority > priority)
                priority = e->priority;
        if (priority == 0) return;
        for (const InitEntry* e = record->init_begin; e < record->init_end; ++e) {
            if (e->priority != priority) continue;
            // Within one entry the order is early-process, thread-pre, process, thread.
            if ((flags & kWalkEarlyProcess) && e->early_process_init) e->early_process_init();
            if ((flags & kWalkThreadPre) && e->thread_pre_init) e->thread_pre_init();
            if ((flags & kWalkProcess) && e->process_init) e->process_init();
            if ((flags & kWalkThread) && e->thread_init) e->thread_init();
        }
        below = priority;
    }
}

void term_walk(const ModuleRecord* record, uint32_t flags) {
    // Runs in the reverse of init_walk's order: ascending priority, with entries taken from the
    // end of the table. Priority 0 entries do run here.
    for (int32_t priority = 0; priority <= 255; ++priority) {
        for (const InitEntry* e = record->init_end; e-- > record->init_begin;) {
            if (e->priority != priority) continue;
            if ((flags & kWalkThread) && e->thread_term) e->thread_term();
            if ((flags & kWalkProcess) && e->process_term) e->process_term();
        }
    }
}

bool register_module(ModuleRecord* record) {
    auto* header = reinterpret_cast<TemplateHeader*>(record->tls_start);
    // The slot is read as unsigned, so -1 counts as unregistered, while a slot already below 256
    // means the module was registered before.
    if (header && static_cast<uint32_t>(header->slot) < 256) return false;
    int slot = -1;
    {
        BlockGuard guard;
        // Takes the lowest set bit of the first non-empty bitmap word and clears it. Example: word
        // 1, bit 3 gives slot 35.
        for (int word = 0; word < 8 && slot < 0; ++word) {
            if (g_block->free_slots[word]) {
                DWORD bit;
                _BitScanForward(&bit, g_block->free_slots[word]);
                g_block->free_slots[word] &= ~(1u << bit);
                slot = word * 32 + static_cast<int>(bit);
            }
        }
        if (slot >= 0) {
            record->next = g_block->modules;
            g_block->modules = record;
            g_block->slots[slot] = record;
        }
    }
    // Raised only after the guard's scope has closed.
    if (slot < 0) raise_internal_fault(kFaultNoModuleSlot);
    if (header) header->slot = slot;
    record->has_thread_data = header &&
        (record->tls_init_end - record->tls_start > static_cast<ptrdiff_t>(sizeof(TemplateHeader)) ||
         record->tls_end != record->tls_zero_start);
    return true;
}

void release_module_slot(ModuleRecord* record) {
    auto* header = reinterpret_cast<TemplateHeader*>(record->tls_start);
    // A slot of -1 means the module holds no slot.
    if (!header || header->slot == -1) return;
    {
        BlockGuard guard;
        int slot = header->slot;
        if (slot >= 0 && slot < 256) {
            g_block->slots[slot] = nullptr;
            g_block->free_slots[slot >> 5] |= 1u << (slot & 31);
        }
        // Walking the link pointers lets the head of the list be unlinked the same way as any
        // other record.
        for (ModuleRecord** link = &g_block->modules; *link; link = &(*link)->next) {
            if (*link == record) {
                *link = record->next;
                break;
            }
        }
        record->next = nullptr;
    }
    header->slot = -1;
}

ModuleRecord* find_module_by_instance(HINSTANCE instance) {
    if (!g_block) return nullptr;
    for (ModuleRecord* r = g_block->modules; r; r = r->next)
        if (r->instance == instance) return r;
    return nullptr;
}

ModuleRecord* find_module_by_address(const void* address) {
    if (!g_block) return nullptr;
    auto* p = static_cast<const uint8_t*>(address);
    for (ModuleRecord* r = g_block->modules; r; r = r->next)
        if (r->has_thread_data && p >= r->tls_start && p < r->tls_end) return r;
    return nullptr;
}

// A thread's copy of the module's template: the initialised part copied, the rest zero.
// Large blocks come straight from the virtual memory manager.
static uint8_t* allocate_instance(const ModuleRecord* record) {
    // Blocks over 0x20000 bytes come from VirtualAlloc, which returns zeroed pages; smaller ones
    // are zeroed by the heap. Size 0 is asked for as 1 byte so that the result is not null. Only
    // the initialised part is then copied over.
    size_t size = static_cast<size_t>(record->tls_end - record->tls_start);
    size_t initialised = static_cast<size_t>(record->tls_init_end - record->tls_start);
    uint8_t* block;
    if (size > 0x20000)
        block = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    else
        block = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1));
    if (block) std::memcpy(block, record->tls_start, initialised);
    return block;
}

static void free_instance(const ModuleRecord* record, uint8_t* block) {
    // The template itself is never freed. The size test matches allocate_instance, so each block
    // goes back to the allocator it came from.
    if (!block || block == record->tls_start) return;
    if (record->tls_end - record->tls_start > 0x20000)
        VirtualFree(block, 0, MEM_RELEASE);
    else
        HeapFree(GetProcessHeap(), 0, block);
}

static void set_bit(ThreadContext* context, int slot) {
    // Example: slot 70 is word 2, bit 6.
    context->module_bits[slot >> 5] |= 1u << (slot & 31);
}
static void clear_bit(ThreadContext* context, int slot) {
    context->module_bits[slot >> 5] &= ~(1u << (slot & 31));
}

void init_module_for_thread(ModuleRecord* record, bool process) {
    ThreadContext* context = current_context();
    // A context registered under this thread id is put back into TLS; with no context at all,
    // nothing happens.
    if (!context) {
        context = find_context_by_thread_id(GetCurrentThreadId());
        if (!context) return;
        TlsSetValue(g_tls_index, context);
    }
    int slot = module_slot(record);
    // A module already marked for this thread is skipped, so repeated calls neither take another
    // reference nor run the walks again.
    if (slot < 0 || slot >= 256 || module_initialised(context, slot)) return;
    set_bit(context, slot);
    InterlockedIncrement(&context->references);
    // The early process routines run before the instance exists, and the others run after it.
    if (process) init_walk(record, kWalkEarlyProcess);
    if (record->has_thread_data) {
        context->instances[slot] = allocate_instance(record);
        if (!context->instances[slot]) raise_internal_fault(kFaultInstance);
    }
    init_walk(record, process ? (kWalkThread | kWalkThreadPre | kWalkProcess)
                              : (kWalkThread | kWalkThreadPre));
}

void release_reference(ThreadContext* context) {
    // The main context is kept even when its count reaches zero.
    if (InterlockedDecrement(&context->references) == 0 && context != main_context())
        free_context(context);
}

void term_module_for_thread(ThreadContext* context, ModuleRecord* record, bool process) {
    int slot = module_slot(record);
    if (slot < 0 || slot >= 256 || !module_initialised(context, slot)) return;
    term_walk(record, process ? (kWalkThread | kWalkProcess) : kWalkThread);
    free_instance(record, context->instances[slot]);
    context->instances[slot] = nullptr;
    clear_bit(context, slot);
    release_reference(context);
}

namespace {
struct Collected {
    ThreadContext* contexts[1024];
    int count;
    int slot;
    ThreadContext* caller;
};
void collect_initialised(ThreadContext* context, void* data) {
    auto* c = static_cast<Collected*>(data);
    // The caller is left out so that it can be terminated last, and collection stops at 1024
    // contexts.
    if (context != c->caller && module_initialised(context, c->slot) && c->count < 1024)
        c->contexts[c->count++] = context;
}
}  // namespace

void term_module_for_all_threads(ModuleRecord* record) {
    int slot = module_slot(record);
    if (slot < 0 || slot >= 256) return;
    ThreadContext* caller = current_context();
    ThreadContext* temporary = nullptr;
    // A caller without a context gets a temporary one under its thread id, so that lookups made by
    // the termination routines resolve.
    if (!caller) {
        temporary = allocate_context();
        if (temporary) {
            register_thread_id(temporary, GetCurrentThreadId());
            TlsSetValue(g_tls_index, temporary);
        }
        caller = temporary;
    }
    auto* collected = static_cast<Collected*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Collected)));
    // If this allocation fails, other threads are skipped, but the caller is still terminated
    // below.
    if (collected) {
        collected->count = 0;
        collected->slot = slot;
        collected->caller = caller;
        for_each_context(collect_initialised, collected);
        for (int i = 0; i < collected->count; ++i) {
            ThreadContext* other = collected->contexts[i];
            // Only the bit is cleared here: no routines run, the instance is not freed and no
            // reference is dropped.
            if (other->os_thread_id == 0) {
                clear_bit(other, slot);
                continue;
            }
            // Lookups made by the routines must resolve to that thread's instances.
            TlsSetValue(g_tls_index, other);
            term_module_for_thread(other, record, false);
            TlsSetValue(g_tls_index, caller);
        }
        HeapFree(GetProcessHeap(), 0, collected);
    }
    // The caller runs last, with the process flag, so the process termination routines run on this
    // thread only.
    if (caller && module_initialised(caller, slot)) term_module_for_thread(caller, record, true);
    if (temporary) {
        // TLS is cleared first, because the release may free the temporary context.
        TlsSetValue(g_tls_index, nullptr);
        release_reference(temporary);
    }
}

}  // namespace t60

using namespace t60;

// Address of the same thread-local variable in the calling thread's instance. The hot
// path is a TLS read, a bit test and an addition; the first access on a thread makes
// the instance and runs the module's thread initialisation.
extern "C" void* T60_CALL THR$GetInstance(void* address, void* template_start) {
    if (!address) return address;
    ThreadContext* context = current_context();
    // Without a context the template address is returned, so the variable is shared.
    if (!context) return address;
    ModuleRecord* record;
    uint8_t* start = static_cast<uint8_t*>(template_start);
    if (start) {
        const auto* header = reinterpret_cast<const TemplateHeader*>(start);
        record = header->record;
        // The header must name a registered slot and a record whose template starts here and has
        // thread data; otherwise the address is returned unchanged.
        if (static_cast<uint32_t>(header->slot) >= 256 || !record ||
            record->tls_start != start || !record->has_thread_data)
            return address;
    } else {
        record = find_module_by_address(address);
        if (!record) return address;
        start = record->tls_start;
    }
    int slot = reinterpret_cast<const TemplateHeader*>(start)->slot;
    if (__builtin_expect(!module_initialised(context, slot), 0)) {
        // Allocation and the init routines may change the last error, so it is saved and restored
        // around them.
        DWORD saved_error = GetLastError();
        // Marked only once the instance exists: a failed allocation leaves the module
        // unmarked, so that a later access tries again.
        auto* instance = allocate_instance(record);
        if (!instance) {
            SetLastError(saved_error);
            return address;
        }
        set_bit(context, slot);
        InterlockedIncrement(&context->references);
        context->instances[slot] = instance;
        init_walk(record, kWalkThread | kWalkThreadPre);
        SetLastError(saved_error);
    }
    // The same offset is applied in the instance. Example: 0x1010 in a template at 0x1000 gives
    // the instance plus 0x10.
    return context->instances[slot] + (static_cast<uint8_t*>(address) - start);
}

// The address of a thread-local variable in thread n's instance (0: the template).
extern "C" void* T60_CALL Tsl$INSTANCE(void* address, int thread) {
    if (!address) return nullptr;
    ThreadContext* target = nullptr;
    if (thread != 0) {
        target = find_thread(thread);
        if (!target) return nullptr;
    }
    auto* p = static_cast<uint8_t*>(address);
    // For an address inside a template, thread 0 gets it back unchanged and any other thread gets
    // the same offset in its instance, or null if that thread has none.
    if (ModuleRecord* record = find_module_by_address(address)) {
        if (thread == 0) return address;
        uint8_t* base = target->instances[module_slot(record)];
        return base ? base + (p - record->tls_start) : nullptr;
    }
    ThreadContext* caller = current_context();
    if (thread_number(caller) == thread) return address;
    if (caller && g_block) {
        for (ModuleRecord* r = g_block->modules; r; r = r->next) {
            int slot = module_slot(r);
            if (!r->has_thread_data || slot < 0 || slot >= 256) continue;
            uint8_t* own = caller->instances[slot];
            size_t size = static_cast<size_t>(r->tls_end - r->tls_start);
            // For an address inside the caller's own instance, the offset from that instance is
            // applied to the template (thread 0) or to the target thread's instance.
            if (own && p >= own && p < own + size) {
                if (thread == 0) return r->tls_start + (p - own);
                uint8_t* base = target->instances[slot];
                return base ? base + (p - own) : nullptr;
            }
        }
    }
    return address;
}

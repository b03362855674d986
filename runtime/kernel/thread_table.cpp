// thread_table.cpp - thread contexts kept 32 to a page, found by index or OS thread id.
#include "kernel/thread_table.h"
#include <cstring>
#include "kernel/system_block.h"

namespace t60 {

namespace {

// The destructor leaves the critical section on every return path. Needs g_block to be non-null.
struct TableLock {
    TableLock() { EnterCriticalSection(&g_block->lock); }
    ~TableLock() { LeaveCriticalSection(&g_block->lock); }
};

// VirtualAlloc returns zero-filled memory, so next, os_ids and the contexts start at 0.
ThreadPage* new_page(uint32_t base) {
    auto* page = static_cast<ThreadPage*>(
        VirtualAlloc(nullptr, sizeof(ThreadPage), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!page) return nullptr;
    page->base = base;
    page->free_bits = 0xFFFFFFFFu;
    return page;
}

}  // namespace

// Takes the first page with a free slot, or appends a page. The first page's base is 1 because
// index 0 is the main context in the SystemBlock. For example, with full pages at bases 1 and 33,
// a new page gets base 65, and its slot 3 becomes index 68, which is thread number 69.
ThreadContext* allocate_context() {
    if (!g_block) return nullptr;
    TableLock lock;
    ThreadPage** link = &g_block->pages;
    uint32_t base = 1;
    while (*link && (*link)->free_bits == 0) {
        base = (*link)->base + 32;
        link = &(*link)->next;
    }
    if (!*link) {
        *link = new_page(base);
        if (!*link) return nullptr;
    }
    ThreadPage* page = *link;
    DWORD slot;
    // The loop above leaves link on a page with a non-zero free_bits, so the scan always finds a
    // bit. That bit is the lowest free slot.
    _BitScanForward(&slot, page->free_bits);
    page->free_bits &= ~(1u << slot);
    page->os_ids[slot] = 0;
    ThreadContext* context = &page->contexts[slot];
    // Wipes whatever the slot's previous thread left behind.
    std::memset(context, 0, sizeof *context);
    context->index = static_cast<int32_t>(page->base + slot);
    // The one reference stands for the thread itself.
    context->references = 1;
    InterlockedIncrement(&g_block->context_count);
    return context;
}

// Caller holds the table lock.
static ThreadPage* page_of(const ThreadContext* context, int* slot) {
    for (ThreadPage* page = g_block->pages; page; page = page->next) {
        if (context >= page->contexts && context < page->contexts + 32) {
            *slot = static_cast<int>(context - page->contexts);
            return page;
        }
    }
    return nullptr;
}

// The main context is never freed here. A slot that is already free is ignored, so a second free
// of the same context does nothing.
void free_context(ThreadContext* context) {
    if (!g_block || context == &g_block->main) return;
    TableLock lock;
    int slot;
    ThreadPage* page = page_of(context, &slot);
    if (!page || (page->free_bits & (1u << slot))) return;
    context->os_thread_id = 0;
    page->os_ids[slot] = 0;
    page->free_bits |= 1u << slot;
    InterlockedDecrement(&g_block->context_count);
    // Give back entirely free pages from the end of the list.
    for (;;) {
        ThreadPage** link = &g_block->pages;
        while (*link && (*link)->next) link = &(*link)->next;
        if (!*link || (*link)->free_bits != 0xFFFFFFFFu) break;
        VirtualFree(*link, 0, MEM_RELEASE);
        *link = nullptr;
    }
}

// The id is mirrored into os_ids so that lookups by id scan only that array.
void register_thread_id(ThreadContext* context, DWORD id) {
    if (!g_block) return;
    TableLock lock;
    context->os_thread_id = id;
    int slot;
    if (ThreadPage* page = page_of(context, &slot)) page->os_ids[slot] = id;
}

ThreadContext* find_context_by_thread_id(DWORD id) {
    // Id 0 marks unset or freed slots, so it never matches.
    if (!g_block || id == 0) return nullptr;
    // The main context is checked first, without the lock.
    if (g_block->main.os_thread_id == id) return &g_block->main;
    TableLock lock;
    for (ThreadPage* page = g_block->pages; page; page = page->next) {
        for (int i = 0; i < 32; ++i)
            if (!(page->free_bits & (1u << i)) && page->os_ids[i] == id) return &page->contexts[i];
    }
    return nullptr;
}

// Number 1 is the main context. Otherwise index = number - 1; for example, 69 gives index 68,
// which is page base 65, slot 3. A free slot gives null.
ThreadContext* find_thread(int number) {
    if (!g_block || number <= 0) return nullptr;
    if (number == 1) return &g_block->main;
    uint32_t index = static_cast<uint32_t>(number - 1);
    TableLock lock;
    for (ThreadPage* page = g_block->pages; page; page = page->next) {
        if (index >= page->base && index < page->base + 32) {
            uint32_t slot = index - page->base;
            if (page->free_bits & (1u << slot)) return nullptr;
            return &page->contexts[slot];
        }
    }
    return nullptr;
}

int thread_number(const ThreadContext* context) { return context ? context->index + 1 : 0; }

// visit runs with the table lock held.
void for_each_context(void (*visit)(ThreadContext*, void*), void* data) {
    if (!g_block) return;
    TableLock lock;
    visit(&g_block->main, data);
    for (ThreadPage* page = g_block->pages; page; page = page->next)
        for (int i = 0; i < 32; ++i)
            if (!(page->free_bits & (1u << i))) visit(&page->contexts[i], data);
}

// These take the same critical section as TableLock, which is re-entrant on one thread, so the
// lookups above can be called while it is held.
void lock_thread_table() { EnterCriticalSection(&g_block->lock); }
void unlock_thread_table() { LeaveCriticalSection(&g_block->lock); }

}  // namespace t60

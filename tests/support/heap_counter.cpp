// heap_counter.cpp - counting stand-ins for a module's allocation functions.
#include "support/heap_counter.h"
#include <cstdlib>

namespace t60test {

namespace {

// This counter is shared by every HeapCounter, and each constructor resets it to zero.
volatile LONG g_count;
// These hold the real functions. ImportRedirect fills them while it redirects the slots, and the
// counting versions call through them.
void* (__cdecl* g_malloc)(size_t);
void* (__cdecl* g_calloc)(size_t, size_t);
void* (__cdecl* g_realloc)(void*, size_t);
LPVOID(WINAPI* g_heap_alloc)(HANDLE, DWORD, SIZE_T);
LPVOID(WINAPI* g_heap_realloc)(HANDLE, DWORD, LPVOID, SIZE_T);

// Each counting version adds one, then forwards to the original with the same arguments.
void* __cdecl counting_malloc(size_t size) {
    InterlockedIncrement(&g_count);
    return g_malloc(size);
}
void* __cdecl counting_calloc(size_t count, size_t size) {
    InterlockedIncrement(&g_count);
    return g_calloc(count, size);
}
void* __cdecl counting_realloc(void* block, size_t size) {
    InterlockedIncrement(&g_count);
    return g_realloc(block, size);
}
LPVOID WINAPI counting_heap_alloc(HANDLE heap, DWORD flags, SIZE_T size) {
    InterlockedIncrement(&g_count);
    return g_heap_alloc(heap, flags, size);
}
LPVOID WINAPI counting_heap_realloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size) {
    InterlockedIncrement(&g_count);
    return g_heap_realloc(heap, flags, block, size);
}

// Each entry pairs an import name with its counting version and the place where the original goes.
ImportStandIn g_stand_ins[] = {
    {"malloc", reinterpret_cast<void*>(counting_malloc), reinterpret_cast<void**>(&g_malloc)},
    {"calloc", reinterpret_cast<void*>(counting_calloc), reinterpret_cast<void**>(&g_calloc)},
    {"realloc", reinterpret_cast<void*>(counting_realloc), reinterpret_cast<void**>(&g_realloc)},
    {"HeapAlloc", reinterpret_cast<void*>(counting_heap_alloc), reinterpret_cast<void**>(&g_heap_alloc)},
    {"HeapReAlloc", reinterpret_cast<void*>(counting_heap_realloc), reinterpret_cast<void**>(&g_heap_realloc)},
};

}  // namespace

HeapCounter::HeapCounter(const char* module_name)
    : redirect_(module_name, g_stand_ins, sizeof g_stand_ins / sizeof *g_stand_ins) {
    // The member redirect is in place before this body runs, so the count starts at zero after
    // redirection.
    g_count = 0;
}

long HeapCounter::allocations() const { return g_count; }

}  // namespace t60test

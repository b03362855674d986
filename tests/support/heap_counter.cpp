// heap_counter.cpp - import-table redirection of a module's allocation functions.
#include "support/heap_counter.h"
#include <cstdlib>
#include <cstring>

namespace t60test {

namespace {

volatile LONG g_count;
void* (__cdecl* g_malloc)(size_t);
void* (__cdecl* g_calloc)(size_t, size_t);
void* (__cdecl* g_realloc)(void*, size_t);
LPVOID(WINAPI* g_heap_alloc)(HANDLE, DWORD, SIZE_T);
LPVOID(WINAPI* g_heap_realloc)(HANDLE, DWORD, LPVOID, SIZE_T);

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

struct Redirect {
    const char* name;
    void* replacement;
    void** original;
};

Redirect g_redirects[] = {
    {"malloc", reinterpret_cast<void*>(counting_malloc), reinterpret_cast<void**>(&g_malloc)},
    {"calloc", reinterpret_cast<void*>(counting_calloc), reinterpret_cast<void**>(&g_calloc)},
    {"realloc", reinterpret_cast<void*>(counting_realloc), reinterpret_cast<void**>(&g_realloc)},
    {"HeapAlloc", reinterpret_cast<void*>(counting_heap_alloc), reinterpret_cast<void**>(&g_heap_alloc)},
    {"HeapReAlloc", reinterpret_cast<void*>(counting_heap_realloc), reinterpret_cast<void**>(&g_heap_realloc)},
};

// Visits every import slot of the module with the imported function's name.
template <class Visit>
void for_each_import(HMODULE module, Visit visit) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            visit(reinterpret_cast<const char*>(by_name->Name), reinterpret_cast<void**>(&slots->u1.Function));
        }
    }
}

void write_slot(void** slot, void* value) {
    DWORD old;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

HeapCounter::HeapCounter(const char* module_name) : module_(GetModuleHandleA(module_name)) {
    g_count = 0;
    if (!module_) return;
    for_each_import(module_, [this](const char* name, void** slot) {
        for (Redirect& r : g_redirects) {
            if (std::strcmp(name, r.name) != 0) continue;
            *r.original = *slot;
            write_slot(slot, r.replacement);
            ++hooked_;
        }
    });
}

HeapCounter::~HeapCounter() {
    if (!module_) return;
    for_each_import(module_, [](const char* name, void** slot) {
        for (Redirect& r : g_redirects)
            if (std::strcmp(name, r.name) == 0 && *slot == r.replacement) write_slot(slot, *r.original);
    });
}

long HeapCounter::allocations() const { return g_count; }

}  // namespace t60test

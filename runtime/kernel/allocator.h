// allocator.h - the runtime's heap allocator, with a failure injection for the tests.
//
// Platform-neutral and inline, so that the core built natively uses it as the DLL does.
// The blocks are C heap (malloc) blocks: texts handed over as a TempString or taken over
// by Tsl$PushTemp cross the library's boundary and are freed by whichever side holds
// them last. Every allocation of the value stack's entries, of string storage and of
// the typed-variable objects goes through here, so that one armed failure reaches any
// of them.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace t60 {

namespace allocator_detail {

// The failure injection: 0 off; n > 0 the n-th allocation from now fails, once, and
// the countdown is then off again. Shared by every thread.
inline std::atomic<int32_t> g_countdown{0};

inline bool refuse() {
    int32_t n = g_countdown.load(std::memory_order_relaxed);
    while (__builtin_expect(n > 0, 0)) {
        if (g_countdown.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return n == 1;
    }
    return false;
}

}  // namespace allocator_detail

// A block of size bytes, or null when the heap (or the failure injection) refuses.
inline void* allocate(std::size_t size) {
    if (allocator_detail::refuse()) return nullptr;
    return std::malloc(size);
}

// A block of count objects of size bytes, every byte zero; null when refused (or when
// the product overflows).
inline void* allocate_zeroed(std::size_t count, std::size_t size) {
    if (allocator_detail::refuse()) return nullptr;
    return std::calloc(count, size);
}

// A block holding a copy of size bytes of data; null when refused.
inline void* allocate_copy(const void* data, std::size_t size) {
    void* block = allocate(size);
    if (block && size) std::memcpy(block, data, size);
    return block;
}

// The block grown or shrunk to size bytes; null, with the old block untouched, when
// refused. A null block allocates.
inline void* reallocate(void* block, std::size_t size) {
    if (allocator_detail::refuse()) return nullptr;
    return std::realloc(block, size);
}

inline void release(void* block) { std::free(block); }

// An object of the runtime's own made in an allocated block; null when refused. Such an
// object is given back with release() after whatever it owns is freed: the classes made
// this way leave nothing to a destructor.
template <class T, class... Args>
T* create(Args&&... args) {
    void* block = allocate(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// --- failure injection (tests only: the core tests call it directly, the tests of the
// DLL through the internal export t60_internal_fail_allocation).

// Arms the injection: the n-th allocation from now fails (n <= 0 switches it off).
// Returns the countdown it replaces: 0 when the last armed failure has happened (or
// none was armed), otherwise how many allocations were still to come before it.
inline int32_t fail_nth_allocation(int32_t n) {
    return allocator_detail::g_countdown.exchange(n > 0 ? n : 0, std::memory_order_relaxed);
}

}  // namespace t60

// heap_counter.h - counts the heap allocations a module makes, by redirecting the
// allocation functions in its import table for as long as the counter lives.
#pragma once
#include <windows.h>

namespace t60test {

class HeapCounter {
public:
    explicit HeapCounter(const char* module_name);
    ~HeapCounter();
    HeapCounter(const HeapCounter&) = delete;
    HeapCounter& operator=(const HeapCounter&) = delete;

    long allocations() const;   // malloc, calloc, realloc, HeapAlloc, HeapReAlloc calls
    bool hooked() const { return hooked_ > 0; }

private:
    HMODULE module_;
    int hooked_ = 0;
};

}  // namespace t60test

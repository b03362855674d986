// heap_counter.h - counts the heap allocations a module makes, by redirecting the
// allocation functions in its import table for as long as the counter lives.
#pragma once
#include <windows.h>
#include "support/import_redirect.h"

namespace t60test {

class HeapCounter {
public:
    explicit HeapCounter(const char* module_name);

    long allocations() const;   // malloc, calloc, realloc, HeapAlloc, HeapReAlloc calls
    bool hooked() const { return redirect_.redirected() > 0; }

private:
    ImportRedirect redirect_;
};

}  // namespace t60test

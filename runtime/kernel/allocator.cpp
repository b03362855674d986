// allocator.cpp - the internal export through which the tests of the DLL arm the
// allocator's failure injection. Not declared to programs (t60runx.h); the tests
// declare it themselves (tests/support/allocation_failure.h).
#include "kernel/allocator.h"
#include "t60runx.h"

// The n-th allocation of the runtime from now fails (n <= 0: none). Returns the
// countdown replaced: 0 when the failure armed before has happened.
extern "C" int T60_CALL t60_internal_fail_allocation(int n) { return t60::fail_nth_allocation(n); }

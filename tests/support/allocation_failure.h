// allocation_failure.h - driving the runtime's allocation-failure injection from tests:
// the core tests arm it with t60::fail_nth_allocation (kernel/allocator.h), the tests of
// the DLL with its internal export, declared here because programs never see it.
#pragma once

#ifdef _WIN32
#include "t60runx.h"
// The n-th allocation of the runtime from now fails (n <= 0: none). Returns the
// countdown replaced: 0 when the failure armed before has happened.
extern "C" T60_API int T60_CALL t60_internal_fail_allocation(int n);
#endif

namespace t60test {

// Runs operation with its 1st, 2nd, 3rd ... allocation failing in turn (arm is the
// injection's arming function), calling check(n) after each run in which the n-th
// allocation failed, until a run makes fewer than n allocations. Returns how many runs
// had a failure.
template <class Arm, class Operation, class Check>
int with_each_allocation_failing(Arm arm, Operation operation, Check check) {
    for (int n = 1;; ++n) {
        arm(n);
        operation();
        if (arm(0) != 0) return n - 1;
        check(n);
    }
}

}  // namespace t60test

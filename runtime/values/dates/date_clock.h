// date_clock.h - the system's local clock: reading it and setting it (Windows build).
#pragma once
#include "values/dates/dates.h"

namespace t60 {

// The local date and time, to the hundredth the system gives.
LocalClock read_local_clock();

// Sets the local date and time. The right to change the system time is asked for
// first; false when the system refuses (the clock is then unchanged).
bool write_local_clock(const LocalClock& clock);

}  // namespace t60

// queue_win32.cpp - the system clock that seeds a new queue's change counter.
#include "data/queues/queue.h"
#include "values/dates/date_clock.h"

namespace t60::queues {

namespace {

uint32_t system_clock() { return static_cast<uint32_t>(clock_time_value(read_local_clock())); }

// Installed while the library loads, before any program can call it.
const bool g_installed = (g_queue_clock = system_clock, true);

}  // namespace

}  // namespace t60::queues

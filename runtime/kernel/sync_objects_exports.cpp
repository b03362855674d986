// sync_objects_exports.cpp - the process-wide synchronisation objects, whose names the
// program leaves on the value stack (popped, trailing blanks removed).
#include "kernel/sync_objects.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"

using namespace t60;

namespace {

DynStr pop_name() {
    DynStr name = pop_dynstr(thread_stack());
    name.clip();
    return name;
}

}  // namespace

extern "C" {

T60SyncObject* T60_CALL Tsl$NewProcessMutex(int initially_owned, int* error_out) {
    return new_process_mutex(pop_name().c_str(), initially_owned != 0, error_out);
}

T60SyncObject* T60_CALL Tsl$GetProcessMutex(int* error_out) {
    return open_process_mutex(pop_name().c_str(), error_out);
}

T60SyncObject* T60_CALL Tsl$NewProcessSemaphore(int initial, int maximum, int* error_out) {
    return new_process_semaphore(pop_name().c_str(), initial, maximum, error_out);
}

T60SyncObject* T60_CALL Tsl$GetProcessSemaphore(int* error_out) {
    return open_process_semaphore(pop_name().c_str(), error_out);
}

}  // extern "C"

// sync_objects.h - the process-wide synchronisation objects, opened or created by name.
#pragma once
#include "t60runx.h"

namespace t60 {

// Each gives the object, or null when the handle could not be had; error_out (may be
// null) receives the platform's last-error code after the create or open call.
T60SyncObject* new_process_mutex(const char* name, bool initially_owned, int* error_out);
T60SyncObject* open_process_mutex(const char* name, int* error_out);
T60SyncObject* new_process_semaphore(const char* name, int initial, int maximum, int* error_out);
T60SyncObject* open_process_semaphore(const char* name, int* error_out);

}  // namespace t60

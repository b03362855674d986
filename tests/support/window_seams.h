// window_seams.h - the library's internal exports for the window tests, declared here
// because programs never see them.
#pragma once
#include "t60runx.h"

extern "C" {
// The window object's kind: 0 window, 1 MDI child, 2 APPLICATION frame, 3 report.
T60_API int T60_CALL t60_internal_window_kind(TslWindow* window);
// Its structure's record offset in dumpbase; runtime error 502 when no module holds the
// structure or it is damaged.
T60_API int T60_CALL t60_internal_locate_window(TslWindow* window);
// Its USE variables bound in record order: objects[i] for i < capacity (freed by the
// caller with Tsl$FreeUfo), the count as result. Runtime error 501 when the addresses
// run out (or an object cannot be made), 502 as above.
T60_API int T60_CALL t60_internal_bind_window(TslWindow* window, TslUfo** objects, int capacity);
// The events waiting in the window's queue (numbers as the runtime
// holds them, 0xA000 + the event): numbers[i] for i < capacity, the count as result.
T60_API int T60_CALL t60_internal_window_events(TslWindow* window, int* numbers, int capacity);
// After `after` more runtime windows have been made, the next one refuses to be (its
// WM_NCCREATE fails), as if the system could not make it; -1: none refuses.
T60_API void T60_CALL t60_internal_refuse_window_creation(int after);
// The place of a property name's entry in the property table (what Wsl$GetPropType
// finds), and its number; -1 for an unknown name.
T60_API int T60_CALL t60_internal_property_entry(const char* name, int* number);
}

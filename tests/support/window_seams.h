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
}

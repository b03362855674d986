// cursor.h - cursor and icon strings; the runtime cursor: the one process-wide cursor Tsl$SETCURSOR sets, and the
// switch that freezes it.
#pragma once
#include <windows.h>
#include <cstdint>

namespace t60 {

// Loads the cursor that a cursor string names (the form window records also use for
// icons):
//   ""                     none: null;
//   FF 01 n (n a u16)      the stock cursor n - 1, except 0x7F81 (the four-way sizing
//                          cursor 0x7F86), 0x7F82 (the arrow 0x7F00), 0x7F88 (0x7F05);
//   FF 02 n                this library's own cursor resource n - 1;
//   "~name"                a cursor resource of the current resource module;
//   anything else          a cursor file name.
// Null when the cursor cannot be loaded.
HCURSOR load_cursor_string(const char* text, uint32_t length);

// The icon an icon string names, in the same forms (FF 01 n: the stock icon n - 1,
// without the cursor exceptions). *owned is set when the caller must destroy it (an
// icon loaded from a file); stock and resource icons are shared.
HICON load_icon_string(const char* text, uint32_t length, bool* owned);

// While frozen, Tsl$SETCURSOR only pops its argument (process-wide).
void set_cursor_frozen(bool frozen);
bool cursor_frozen();

}  // namespace t60

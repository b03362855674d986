// icons.h - icons and pictures named by window records: stock codes, resources of the
// current resource module, and files.
#pragma once
#include <windows.h>
#include <string_view>

namespace t60 {

// An icon named as records name them:
//   the four-byte stock code 0xFF 0x01 n: the system's icon n - 1;
//   0xFF 0x02 n: the runtime's own icon n - 1 (the system's when the runtime has none);
//   a name: the icon resource of the current resource module that
//   WslUtil$LoadNamedResource finds by it ("KITE.ICO" is KITE_ICO), else an icon file.
// Null when none can be loaded. Icons are loaded once per name and kept for the rest of
// the process (the stock ones are the system's), so windows opened again and again do
// not look for their icon file again each time: the caller never destroys them.
HICON load_named_icon(std::string_view name);

// A picture named by an IMAGE record: the bitmap resource of the current resource
// module, else a bitmap file. Null when there is none; the caller deletes it.
HBITMAP load_named_bitmap(std::string_view name);

}  // namespace t60

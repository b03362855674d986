// icons.h - icons named by window records: stock codes and files.
#pragma once
#include <windows.h>
#include <string_view>

namespace t60 {

// An icon named as records name them: the four-byte stock code 0xFF 0x01 n (the
// system's icon n - 1) or 0xFF 0x02 n (the runtime's own icon n - 1, the system's when
// the runtime has none), or an icon file. Null when none can be loaded. Stock icons are
// shared: destroy_named_icon leaves them alone.
HICON load_named_icon(std::string_view name);
void destroy_named_icon(std::string_view name, HICON icon);

}  // namespace t60

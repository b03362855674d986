// screen.cpp - the open request of a window object.
#include "window/screen.h"

namespace t60 {

PendingOpen::PendingOpen(const char* key, const char* label, va_list addresses) : key_(key ? key : "") {
    if (reinterpret_cast<uintptr_t>(label) < 0x10000) {
        direct_record_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(label));
    } else {
        label_ = label;
    }
    while (void* address = va_arg(addresses, void*)) addresses_.push_back(address);
}

}  // namespace t60

// icons.cpp - loading the icons that window records name.
#include "window/icons.h"
#include <string>
#include "kernel/process_state.h"

namespace t60 {
namespace {

bool is_stock(std::string_view name) {
    return name.size() == 4 && static_cast<unsigned char>(name[0]) == 0xFF;
}

}  // namespace

HICON load_named_icon(std::string_view name) {
    if (name.empty()) return nullptr;
    if (is_stock(name)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
        WORD number = static_cast<WORD>((bytes[2] | bytes[3] << 8) - 1);
        HICON icon = nullptr;
        if (bytes[1] == 0x02) icon = LoadIconA(g_process.library_instance, MAKEINTRESOURCEA(number));
        return icon ? icon : LoadIconA(nullptr, MAKEINTRESOURCEA(number));
    }
    std::string file(name);
    return static_cast<HICON>(LoadImageA(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

void destroy_named_icon(std::string_view name, HICON icon) {
    if (icon && !is_stock(name)) DestroyIcon(icon);
}

}  // namespace t60

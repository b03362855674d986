// icons.cpp - loading the icons and pictures that window records name.
#include "window/icons.h"
#include <map>
#include <string>
#include "kernel/process_state.h"
#include "t60runx.h"

namespace t60 {
namespace {

// A stock code is exactly four bytes with 0xFF first; the second byte picks the source and the
// last two hold the number, low byte first.
bool is_stock(std::string_view name) {
    return name.size() == 4 && static_cast<unsigned char>(name[0]) == 0xFF;
}

// The icon of an icon-group resource: the image of the group that suits the system's
// icon size.
HICON icon_from_group(const std::string& name) {
    // The group directory is found through the runtime's resource lookup;
    // LookupIconIdFromDirectoryEx with sizes 0, 0 picks the image for the system's icon size.
    void* group = WslUtil$LoadNamedResource(name.c_str(), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, nullptr);
    if (!group) return nullptr;
    int id = LookupIconIdFromDirectoryEx(static_cast<PBYTE>(group), TRUE, 0, 0, LR_DEFAULTCOLOR);
    if (!id) return nullptr;
    uint32_t size = 0;
    void* image = WslUtil$LoadNamedResource(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3) /* RT_ICON */, &size);
    if (!image) return nullptr;
    // CreateIconFromResourceEx takes 0x00030000 as the format version for icon resources.
    return CreateIconFromResourceEx(static_cast<PBYTE>(image), size, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
}

// A bitmap resource is a packed DIB: its header, its colour table, then its bits.
HBITMAP bitmap_from_resource(const std::string& name) {
    uint32_t size = 0;
    auto* info = static_cast<const BITMAPINFO*>(
        WslUtil$LoadNamedResource(name.c_str(), MAKEINTRESOURCEA(2) /* RT_BITMAP */, &size));
    // These checks keep the header read inside the resource before any of its fields are trusted.
    if (!info || size < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biSize > size) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    uint32_t colours = header.biClrUsed;
    // An 8-bit DIB with biClrUsed 0 gets 256 entries, which is 1024 bytes; BI_BITFIELDS adds three
    // DWORD masks (12 bytes), so the bits start after header plus table.
    if (!colours && header.biBitCount <= 8) colours = 1u << header.biBitCount;
    uint32_t table = colours * sizeof(RGBQUAD) + (header.biCompression == BI_BITFIELDS ? 12 : 0);
    if (header.biSize + table > size) return nullptr;
    const auto* bits = reinterpret_cast<const uint8_t*>(info) + header.biSize + table;
    HDC dc = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(dc, &header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return bitmap;
}

HICON load_icon_once(std::string_view name) {
    if (is_stock(name)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
        // The number is stored plus one: bytes 0x05 0x00 give 4.
        WORD number = static_cast<WORD>((bytes[2] | bytes[3] << 8) - 1);
        HICON icon = nullptr;
        // The runtime's own icon is tried first; when it has none by that number, the system's
        // icon with the same number is used.
        if (bytes[1] == 0x02) icon = LoadIconA(g_process.library_instance, MAKEINTRESOURCEA(number));
        return icon ? icon : LoadIconA(nullptr, MAKEINTRESOURCEA(number));
    }
    std::string text(name);
    // A resource of that name takes precedence over a file of that name.
    if (HICON icon = icon_from_group(text)) return icon;
    return static_cast<HICON>(LoadImageA(nullptr, text.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

// The icons loaded so far by name (null: none could be); process-wide, never emptied.
SRWLOCK g_icons_lock = SRWLOCK_INIT;
// Created on first use under g_icons_lock and never freed, so cached handles stay valid for the
// whole process.
std::map<std::string, HICON, std::less<>>* g_icons;

}  // namespace

HICON load_named_icon(std::string_view name) {
    if (name.empty()) return nullptr;
    AcquireSRWLockExclusive(&g_icons_lock);
    if (!g_icons) g_icons = new std::map<std::string, HICON, std::less<>>;
    auto found = g_icons->find(name);
    // A failed load is stored as null too, so a missing name is not searched for again. Loading
    // runs inside the exclusive lock, so concurrent first requests for a name load it once.
    HICON icon = found != g_icons->end() ? found->second : (*g_icons)[std::string(name)] = load_icon_once(name);
    ReleaseSRWLockExclusive(&g_icons_lock);
    return icon;
}

HBITMAP load_named_bitmap(std::string_view name) {
    // Stock codes name only icons, so they give no bitmap. Bitmaps are not cached, so each call
    // returns a new handle.
    if (name.empty() || is_stock(name)) return nullptr;
    std::string text(name);
    if (HBITMAP bitmap = bitmap_from_resource(text)) return bitmap;
    return static_cast<HBITMAP>(LoadImageA(nullptr, text.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

}  // namespace t60

// cursor.cpp - Tsl$SETCURSOR: the runtime cursor, its cursor strings and its reset.
#include "window/cursor.h"

#include <string>

#include "kernel/process_state.h"
#include "t60runx.h"
#include "values/stack/value_stack.h"
#include "values/stack/value_stack_access.h"
#include "window/window_resources.h"

using namespace t60;

namespace {

// The runtime cursor is process-wide: swapped atomically, so that two threads setting it
// at once each destroy only the cursor they replaced.
HCURSOR volatile g_runtime_cursor = nullptr;
volatile LONG g_frozen = 0;

HCURSOR swap_runtime_cursor(HCURSOR next) {
    return static_cast<HCURSOR>(InterlockedExchangePointer(
        reinterpret_cast<void* volatile*>(const_cast<HCURSOR*>(&g_runtime_cursor)), next));
}

// The stock cursor of a code n (FF 01 n): n - 1, with three codes mapped apart.
uint16_t stock_cursor_id(uint16_t n) {
    switch (n) {
    case 0x7F81: return 0x7F86;
    case 0x7F82: return 0x7F00;
    case 0x7F88: return 0x7F05;
    default: return static_cast<uint16_t>(n - 1);
    }
}

// A cursor string is at most a path long.
constexpr uint32_t kCursorStringSize = 260;

}  // namespace

namespace {

// The common part of cursor and icon strings; null when the string names nothing that
// loads. *owned: the handle came from a file and is the caller's to destroy.
HANDLE load_image_string(const char* text, uint32_t length, UINT type, bool* owned) {
    *owned = false;
    if (length == 0) return nullptr;
    const bool cursor = type == IMAGE_CURSOR;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] == 0xFF) {
        if (length < 4) return nullptr;
        uint16_t n = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
        HINSTANCE module;
        uint16_t id;
        if (bytes[1] == 0x01) {
            module = nullptr;
            id = cursor ? stock_cursor_id(n) : static_cast<uint16_t>(n - 1);
        } else if (bytes[1] == 0x02) {
            module = g_process.library_instance;
            id = static_cast<uint16_t>(n - 1);
        } else {
            return nullptr;
        }
        return cursor ? static_cast<HANDLE>(LoadCursorA(module, MAKEINTRESOURCEA(id)))
                      : static_cast<HANDLE>(LoadIconA(module, MAKEINTRESOURCEA(id)));
    }
    std::string name(text, length);
    if (name[0] == '~') {
        std::string key = resource_name(name.c_str());
        return cursor ? static_cast<HANDLE>(LoadCursorA(current_resource_module(), key.c_str()))
                      : static_cast<HANDLE>(LoadIconA(current_resource_module(), key.c_str()));
    }
    HANDLE loaded = LoadImageA(nullptr, name.c_str(), type, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    *owned = loaded != nullptr;
    return loaded;
}

}  // namespace

HCURSOR t60::load_cursor_string(const char* text, uint32_t length) {
    bool owned;
    return static_cast<HCURSOR>(load_image_string(text, length, IMAGE_CURSOR, &owned));
}

HICON t60::load_icon_string(const char* text, uint32_t length, bool* owned) {
    return static_cast<HICON>(load_image_string(text, length, IMAGE_ICON, owned));
}

void t60::set_cursor_frozen(bool frozen) { InterlockedExchange(&g_frozen, frozen ? 1 : 0); }
bool t60::cursor_frozen() { return g_frozen != 0; }

// Stack: the cursor string (-1), up to 260 bytes, trailing blanks clipped; popped
// whatever the flag. reset 0: replaces the runtime cursor with the one the string names
// (the arrow when it cannot be loaded) and makes it current. reset non-zero: when the
// runtime cursor is the current one, clears the cursor and nudges the mouse one pixel
// and back, so that the window under it sets its own; a cursor set by someone else stays.
// Either way the old runtime cursor is destroyed (stock cursors are shared and survive).
// While the cursor is frozen only the pop happens.
void T60_CALL Tsl$SETCURSOR(int reset) {
    ValueStack& stack = thread_stack();
    DynStr popped = pop_dynstr(stack);
    if (cursor_frozen()) return;
    const char* text = popped.c_str();
    uint32_t length = popped.length() < kCursorStringSize ? popped.length() : kCursorStringSize;
    // A cursor code holds bytes below the blank; only a name has trailing blanks to clip.
    if (length && static_cast<unsigned char>(text[0]) != 0xFF)
        while (length && text[length - 1] == ' ') --length;
    if (reset) {
        HCURSOR old = swap_runtime_cursor(nullptr);
        if (old && GetCursor() == old) {
            SetCursor(nullptr);
            POINT at;
            if (GetCursorPos(&at)) {
                SetCursorPos(at.x + 1, at.y + 1);
                SetCursorPos(at.x, at.y);
            }
        }
        if (old) DestroyCursor(old);
        return;
    }
    HCURSOR next = load_cursor_string(text, length);
    if (!next) next = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));   // IDC_ARROW
    HCURSOR old = swap_runtime_cursor(next);
    SetCursor(next);
    if (old && old != next) DestroyCursor(old);
}

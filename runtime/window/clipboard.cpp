// clipboard.cpp - Tsl$CLIPBOARD and Tsl$SETCLIPBOARD on the system clipboard.
//
// Neither sets an error code: a clipboard that cannot be opened (another program holds
// it) reads as an empty string and swallows a write, as compiled programs expect.
#include <windows.h>
#include <cstring>

#include "t60runx.h"
#include "values/stack/value_stack.h"
#include "values/stack/value_stack_access.h"

using namespace t60;

namespace {

// The clipboard is opened in the name of the active window (none is allowed: the
// system then records no owner).
class OpenClipboardScope {
public:
    OpenClipboardScope() : open_(OpenClipboard(GetActiveWindow()) != FALSE) {}
    ~OpenClipboardScope() { if (open_) CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool open() const { return open_; }

private:
    bool open_;
};

// Pushes the bytes of a global block: CF_TEXT up to its NUL (never past the block),
// any other format the whole allocated block. A block that cannot be locked reads as
// empty.
void push_block(ValueStack& stack, HANDLE block, bool text) {
    const char* data = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!data) {
        push_copy(stack, "", 0);
        return;
    }
    SIZE_T size = GlobalSize(block);
    if (text) {
        const void* nul = std::memchr(data, 0, size);
        if (nul) size = static_cast<const char*>(nul) - data;
    }
    push_copy(stack, data, static_cast<uint32_t>(size));
    GlobalUnlock(block);
}

}  // namespace

// Stack: pushes one value. format 0 is CF_TEXT. CF_BITMAP and CF_PALETTE push their
// handle as a LONG; CF_TEXT its text; other formats their whole data block as a string.
// A format the clipboard does not hold, or a clipboard that cannot be opened, pushes "".
void T60_CALL Tsl$CLIPBOARD(int format) {
    ValueStack& stack = thread_stack();
    UINT wanted = format == 0 ? CF_TEXT : static_cast<UINT>(format);
    if (!IsClipboardFormatAvailable(wanted)) {
        push_copy(stack, "", 0);
        return;
    }
    OpenClipboardScope clipboard;
    if (!clipboard.open()) {
        push_copy(stack, "", 0);
        return;
    }
    HANDLE data = GetClipboardData(wanted);
    if (wanted == CF_BITMAP || wanted == CF_PALETTE) {
        push_long(stack, static_cast<int32_t>(reinterpret_cast<intptr_t>(data)));
        return;
    }
    push_block(stack, data, wanted == CF_TEXT);
}

// Stack: pops the value (always). Empties the clipboard and, when the value with its
// trailing blanks clipped is not empty, puts it there as CF_TEXT; a blank value leaves
// the clipboard empty.
void T60_CALL Tsl$SETCLIPBOARD(void) {
    ValueStack& stack = thread_stack();
    DynStr text = pop_dynstr(stack);
    text.clip();
    OpenClipboardScope clipboard;
    if (!clipboard.open()) return;
    EmptyClipboard();
    uint32_t length = text.length();
    if (length == 0) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* data = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!data) {
        if (block) GlobalFree(block);
        return;
    }
    std::memcpy(data, text.c_str(), length);
    data[length] = '\0';
    GlobalUnlock(block);
    // The system owns the block once it is set; a refused block stays ours to free.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
}

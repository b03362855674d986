// cursor_test.cpp - Tsl$SETCURSOR: the cursor strings, the arrow fallback and the reset.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

#include "t60runx.h"

namespace {

HCURSOR stock(WORD id) { return LoadCursorA(nullptr, MAKEINTRESOURCEA(id)); }

void set_cursor(const std::string& text, int reset) {
    Tsl$PushString(text.data(), static_cast<int>(text.size()));
    Tsl$SETCURSOR(reset);
}

std::string code(uint8_t kind, uint16_t n) {
    return std::string{'\xFF', static_cast<char>(kind), static_cast<char>(n & 0xFF),
                       static_cast<char>(n >> 8)};
}

// Each test ends with the runtime cursor reset, so that the next starts without one.
// The reset moves the pointer, which every test process on the display shares, so the
// tests of this fixture hold a named mutex from set-up to tear-down: one reset never
// runs inside another test's before-and-after reading of the pointer.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        pointer_ = CreateMutexA(nullptr, FALSE, "t60_tests_mouse_pointer");
        ASSERT_NE(pointer_, nullptr);
        DWORD waited = WaitForSingleObject(pointer_, INFINITE);
        ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
    }
    void TearDown() override {
        set_cursor("", 1);
        ReleaseMutex(pointer_);
        CloseHandle(pointer_);
    }
    HANDLE pointer_ = nullptr;
};

TEST_F(CursorTest, WaitCursorCodeSetsTheHourglass) {
    set_cursor(std::string("\xFF\x01\x03\x7F", 4), 0);
    ASSERT_NE(stock(0x7F02), nullptr);
    EXPECT_EQ(GetCursor(), stock(0x7F02));
}

TEST_F(CursorTest, CursorStringsNameTheirCursors) {
    struct Row { std::string text; WORD expected; } rows[] = {
        {code(1, 0x7F03), 0x7F02},          // hourglass
        {code(1, 0x7F02), 0x7F01},          // I-beam
        {code(1, 0x7F04), 0x7F03},          // cross
        {code(1, 0x7F87), 0x7F86},          // four-way sizing, by n - 1
        {code(1, 0x7F81), 0x7F86},          // four-way sizing, mapped
        {code(1, 0x7F82), 0x7F00},          // arrow, mapped
        {code(1, 0x7F89), 0x7F88},          // "no"
        {"", 0x7F00},                       // none: the arrow
        {"no such cursor.cur   ", 0x7F00},  // a file that cannot be loaded: the arrow
        {"~nosuchcursor.cur", 0x7F00},      // a resource that is not there: the arrow
        {code(2, 0x7777), 0x7F00},          // not one of the library's cursors: the arrow
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SetCursor(stock(0x7F89));   // the hand: none of the rows gives it
        set_cursor(rows[i].text, 0);
        EXPECT_EQ(GetCursor(), stock(rows[i].expected))
            << "row " << i << ": expected stock cursor " << std::hex << rows[i].expected;
    }
}

TEST_F(CursorTest, ResetClearsTheRuntimeCursorWhenItIsCurrent) {
    POINT before = {};
    GetCursorPos(&before);
    set_cursor(code(1, 0x7F03), 0);
    ASSERT_EQ(GetCursor(), stock(0x7F02));
    set_cursor("ignored", 1);
    EXPECT_NE(GetCursor(), stock(0x7F02));
    POINT after = {};
    GetCursorPos(&after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

TEST_F(CursorTest, ResetLeavesAForeignCursorAlone) {
    set_cursor(code(1, 0x7F03), 0);
    SetCursor(stock(0x7F03));       // someone else's cross
    set_cursor("", 1);
    EXPECT_EQ(GetCursor(), stock(0x7F03));
    // The runtime cursor is forgotten: a second reset finds none and changes nothing.
    set_cursor("", 1);
    EXPECT_EQ(GetCursor(), stock(0x7F03));
}

// A cursor loaded from a file belongs to the runtime: replacing it or resetting frees
// it, and a cursor a program set in its place is never touched.
TEST_F(CursorTest, FileCursorIsFreedOnResetButNotACursorSetInItsPlace) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "t60_cursor_test.cur";
    // A 32 x 32 monochrome cursor: directory, entry, BITMAPINFOHEADER, two colours,
    // XOR mask, AND mask.
    std::string file(6 + 16 + 40 + 8 + 128 + 128, '\0');
    unsigned char* b = reinterpret_cast<unsigned char*>(file.data());
    b[2] = 2; b[4] = 1;                                        // type cursor, one image
    b[6] = 32; b[7] = 32; b[10] = 5; b[12] = 5;                // size, hot spot 5,5
    uint32_t bytes = 40 + 8 + 128 + 128, offset = 22;
    memcpy(b + 14, &bytes, 4); memcpy(b + 18, &offset, 4);
    unsigned char* h = b + 22;
    h[0] = 40; h[4] = 32; h[8] = 64; h[12] = 1; h[14] = 1;    // 32 x (2 x 32), 1 plane, 1 bit
    h[44] = h[45] = h[46] = 0xFF;                              // second colour white
    for (int i = 0; i < 128; ++i) h[48 + i] = (i & 4) ? 0xF0 : 0x0F;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    CloseHandle(f);
    ASSERT_EQ(written, file.size());

    set_cursor(path, 0);
    HCURSOR loaded = GetCursor();
    DeleteFileA(path.c_str());
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, stock(0x7F00)) << "the cursor file was not loaded";
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(loaded, &info));
    EXPECT_EQ(info.xHotspot, 5u);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);

    set_cursor("", 1);
    EXPECT_NE(GetCursor(), loaded);
    EXPECT_FALSE(GetIconInfo(loaded, &info)) << "the runtime's file cursor was not freed";
}

}  // namespace

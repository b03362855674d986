// clipboard_test.cpp - Tsl$CLIPBOARD and Tsl$SETCLIPBOARD on wine's real clipboard,
// checked against what the Win32 clipboard itself holds.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

// Wine keeps the clipboard in its desktop process, which ends soon after the last
// program with a window: the suite keeps a window of its own for as long as it runs.
// The clipboard is the desktop's: each test holds a named mutex from set-up to
// tear-down, which the other test programs that use it (tests/app) hold too.
class ClipboardTest : public ::testing::Test {
protected:
    // The keeper is a popup that is never shown. Every OpenClipboard call in the suite goes
    // through it, so if it can't be made, every SetUp stops at its assert.
    static void SetUpTestSuite() {
        keeper_ = CreateWindowExA(0, "STATIC", "clipboard keeper", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    static void TearDownTestSuite() {
        if (keeper_) DestroyWindow(keeper_);
        keeper_ = nullptr;
    }
    void SetUp() override {
        // CreateMutexA opens the mutex if another test program already made it. Taking it before
        // emptying the clipboard keeps those programs from changing the clipboard in the middle of
        // a test.
        clipboard_ = CreateMutexA(nullptr, FALSE, "t60_tests_clipboard");
        ASSERT_NE(clipboard_, nullptr);
        DWORD waited = WaitForSingleObject(clipboard_, INFINITE);
        // WAIT_ABANDONED still hands this thread the mutex: it means the last holder ended without
        // releasing it.
        ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
        ASSERT_NE(keeper_, nullptr);
        ASSERT_TRUE(OpenClipboard(keeper_));
        // Each test starts with a clipboard that holds no format at all, as
        // EmptyClipboardReadsAsEmptyString asserts.
        EmptyClipboard();
        CloseClipboard();
    }

    // Puts bytes on the clipboard in a format through Win32 directly.
    static void put(UINT format, const std::string& bytes) {
        ASSERT_TRUE(OpenClipboard(keeper_));
        EmptyClipboard();
        // No terminator is added, so CF_TEXT callers pass the NUL in the bytes themselves. For
        // example, "held before" is given as 12 bytes, which are 11 letters plus the NUL.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        ASSERT_NE(block, nullptr);
        memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        // Once SetClipboardData succeeds, the clipboard owns the block, so it is not freed here.
        EXPECT_NE(SetClipboardData(format, block), nullptr);
        CloseClipboard();
    }

    // The clipboard's CF_TEXT as Win32 reads it; "<none>" when it holds no text.
    static std::string system_text() {
        if (!OpenClipboard(keeper_)) return "<not opened>";
        std::string text = "<none>";
        HANDLE block = GetClipboardData(CF_TEXT);
        if (block) {
            // The copy stops at the first NUL in the block.
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }

    static std::string read_clipboard(int format) {
        // Tsl$CLIPBOARD leaves its result on the stack, and pop_text takes it off. Format 0 reads
        // the same as CF_TEXT in the tests below.
        Tsl$CLIPBOARD(format);
        return pop_text();
    }

    static void set_clipboard(const std::string& value) {
        // The length is passed explicitly, so the pushed value keeps the bytes of the string as
        // they are.
        Tsl$PushString(value.data(), static_cast<int>(value.size()));
        Tsl$SETCLIPBOARD();
    }

    void TearDown() override {
        if (clipboard_) {
            ReleaseMutex(clipboard_);
            CloseHandle(clipboard_);
        }
    }

    static HWND keeper_;
    HANDLE clipboard_ = nullptr;
};
HWND ClipboardTest::keeper_ = nullptr;

TEST_F(ClipboardTest, TextRoundTripsWithTrailingBlanksClipped) {
    // The three trailing blanks are expected to be clipped, both in what Win32 holds and in what
    // is read back.
    set_clipboard("C:\\dictations\\0412 morning.wav   ");
    EXPECT_EQ(system_text(), "C:\\dictations\\0412 morning.wav");
    EXPECT_EQ(read_clipboard(0), "C:\\dictations\\0412 morning.wav");
    EXPECT_EQ(read_clipboard(CF_TEXT), "C:\\dictations\\0412 morning.wav");
}

TEST_F(ClipboardTest, BlankOrEmptyValueEmptiesTheClipboard) {
    const char* values[] = {"    ", ""};
    for (size_t i = 0; i < 2; ++i) {
        put(CF_TEXT, std::string("held before", 12));
        ASSERT_EQ(system_text(), "held before") << "row " << i;
        set_clipboard(values[i]);
        // A blank or empty value leaves no format at all, not an empty CF_TEXT.
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "row " << i;
        EXPECT_EQ(CountClipboardFormats(), 0) << "row " << i;
        EXPECT_EQ(read_clipboard(0), "") << "row " << i;
    }
}

TEST_F(ClipboardTest, EmptyClipboardReadsAsEmptyString) {
    ASSERT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(read_clipboard(0), "");
    EXPECT_EQ(read_clipboard(CF_BITMAP), "");
    EXPECT_EQ(read_clipboard(RegisterClipboardFormatA("T60 test block")), "");
}

TEST_F(ClipboardTest, OneMegabyteTextIsReadBackWhole) {
    std::string big(1 << 20, ' ');
    // The characters cycle through 90 printable values starting at '!', so a lost or shifted run
    // of the 1048576 bytes changes the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('!' + i % 90);
    set_clipboard(big);
    std::string back = read_clipboard(0);
    ASSERT_EQ(back.size(), big.size());
    EXPECT_TRUE(back == big);
}

TEST_F(ClipboardTest, TextStopsAtItsNul) {
    // These 13 bytes end with a NUL of their own. The read is expected to stop at the first NUL,
    // after "first".
    put(CF_TEXT, std::string("first\0second", 13));
    EXPECT_EQ(read_clipboard(0), "first");
}

TEST_F(ClipboardTest, OtherFormatsReadAsTheirWholeBlock) {
    UINT format = RegisterClipboardFormatA("T60 test block");
    std::string bytes("a\0b\0c  ", 7);
    put(format, bytes);
    std::string back = read_clipboard(static_cast<int>(format));
    // The block may come back longer than the 7 bytes given, so only its first 7 bytes are
    // compared.
    ASSERT_GE(back.size(), bytes.size());
    EXPECT_EQ(back.substr(0, bytes.size()), bytes);
}

TEST_F(ClipboardTest, BitmapAndPaletteReadAsTheirHandles) {
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(OpenClipboard(keeper_));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(keeper_));
    HANDLE held = GetClipboardData(CF_BITMAP);
    CloseClipboard();
    ASSERT_NE(held, nullptr);
    Tsl$CLIPBOARD(CF_BITMAP);
    // The handle is compared at int width, the width at which Tsl$PopLong returns it.
    EXPECT_EQ(Tsl$PopLong(), static_cast<int>(reinterpret_cast<intptr_t>(held)));

    // Version 0x300 with two entries: the first entry sits in head's palPalEntry and the second
    // follows it in more.
    struct { LOGPALETTE head; PALETTEENTRY more[1]; } colours = {{0x300, 2, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}}};
    HPALETTE palette = CreatePalette(&colours.head);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(OpenClipboard(keeper_));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_PALETTE, palette), nullptr);
    // This handle is read while the clipboard is still open from the set.
    held = GetClipboardData(CF_PALETTE);
    CloseClipboard();
    Tsl$CLIPBOARD(CF_PALETTE);
    EXPECT_EQ(Tsl$PopLong(), static_cast<int>(reinterpret_cast<intptr_t>(held)));
}

// Another window (of another thread) holds the clipboard open: a read gives "" and a write is popped and
// dropped, leaving what the clipboard held.
struct Holder {
    // Both events are manual-reset, so a single SetEvent stays signalled for every wait on it.
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool held = false;
    static DWORD WINAPI run(void* p) {
        Holder* self = static_cast<Holder*>(p);
        HWND window = CreateWindowExA(0, "STATIC", "holder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        self->held = window && OpenClipboard(window) != FALSE;
        SetEvent(self->opened);
        // The 20-second bound lets the thread close the clipboard and end even if the test stops
        // before it sets release.
        WaitForSingleObject(self->release, 20000);
        if (self->held) CloseClipboard();
        if (window) DestroyWindow(window);
        return 0;
    }
};

TEST_F(ClipboardTest, ClipboardHeldElsewhereReadsEmptyAndDropsWrites) {
    // The 5 bytes include the terminating NUL.
    put(CF_TEXT, std::string("kept", 5));
    Holder holder;
    HANDLE thread = CreateThread(nullptr, 0, &Holder::run, &holder, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(holder.opened, 20000), WAIT_OBJECT_0);
    ASSERT_TRUE(holder.held);
    EXPECT_EQ(read_clipboard(0), "");
    set_clipboard("replacement");
    SetEvent(holder.release);
    // Joining the thread makes sure the clipboard has been closed before system_text opens it.
    ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(holder.opened);
    CloseHandle(holder.release);
    // The dropped write left the earlier text in place.
    EXPECT_EQ(system_text(), "kept");
}

}  // namespace

// ole_term_hook_test.cpp - Wsl$OleTermHook, the window system's hook slot exported as
// data: what a program stores there is what the runtime holds and calls.
#include <gtest/gtest.h>
#include <windows.h>
#include "t60runx.h"

namespace {

volatile LONG g_calls;
volatile DWORD g_calling_thread;
HANDLE g_called;

void T60_CALL ole_term() {
    InterlockedIncrement(&g_calls);
    g_calling_thread = GetCurrentThreadId();
    SetEvent(g_called);
}

DWORD g_worker_id;
void T60_CALL worker() { g_worker_id = GetCurrentThreadId(); }

// Puts the slot back whatever the test does.
struct SlotGuard {
    void (T60_CALL* saved)(void) = Wsl$OleTermHook;
    ~SlotGuard() { Wsl$OleTermHook = saved; }
};

}  // namespace

TEST(OleTermHook, TheExportedSlotReadsBackWhatWasStored) {
    SlotGuard guard;
    EXPECT_EQ(nullptr, Wsl$OleTermHook) << "nothing installs the hook without OLE";
    auto* slot = reinterpret_cast<void (T60_CALL**)(void)>(
        GetProcAddress(GetModuleHandleA("t60runx.dll"), "Wsl$OleTermHook"));
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(&Wsl$OleTermHook, slot) << "the import names the library's own variable";
    Wsl$OleTermHook = ole_term;
    EXPECT_EQ(ole_term, *slot);
    *slot = nullptr;
    EXPECT_EQ(nullptr, Wsl$OleTermHook);
}

TEST(OleTermHook, AnEndingThreadCallsIt) {
    SlotGuard guard;
    g_called = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_calls = 0;
    Wsl$OleTermHook = ole_term;
    int number = Tsl$START(worker, 0);
    ASSERT_GT(number, 1);
    Tsl$RESUME(number);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_called, 10000)) << "the hook was not called";
    Wsl$CloseDown();   // waits until the thread has gone
    EXPECT_EQ(1, g_calls);
    EXPECT_EQ(g_worker_id, g_calling_thread) << "called on the ending thread itself";
    CloseHandle(g_called);
}

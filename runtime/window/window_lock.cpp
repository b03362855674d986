// window_lock.cpp - the re-entrant window lock whose waiters keep answering sent
// messages.
#include "window/window_lock.h"
#include <windows.h>

namespace t60 {
namespace {

// The state (owner, depth, waiters) is guarded by `guard`; a waiter sleeps on the
// auto-reset event `released`, set by the last leave while someone waits. The guard
// itself is held only for a few instructions, never across a wait.
struct WindowLock {
    CRITICAL_SECTION guard;
    HANDLE released;
    DWORD owner;
    int depth;
    int waiters;
};

WindowLock g_lock;
INIT_ONCE g_lock_once = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK init_lock(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&g_lock.guard);
    g_lock.released = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return TRUE;
}

}  // namespace

void enter_window_lock() {
    InitOnceExecuteOnce(&g_lock_once, init_lock, nullptr, nullptr);
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        EnterCriticalSection(&g_lock.guard);
        if (g_lock.depth == 0 || g_lock.owner == self) {
            g_lock.owner = self;
            ++g_lock.depth;
            LeaveCriticalSection(&g_lock.guard);
            return;
        }
        ++g_lock.waiters;
        LeaveCriticalSection(&g_lock.guard);
        DWORD woke = MsgWaitForMultipleObjects(1, &g_lock.released, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0 + 1) {
            // Peeking delivers the messages sent to this thread's windows.
            MSG message;
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        EnterCriticalSection(&g_lock.guard);
        --g_lock.waiters;
        LeaveCriticalSection(&g_lock.guard);
    }
}

void leave_window_lock() {
    EnterCriticalSection(&g_lock.guard);
    if (g_lock.depth > 0 && g_lock.owner == GetCurrentThreadId() && --g_lock.depth == 0) {
        g_lock.owner = 0;
        if (g_lock.waiters > 0) SetEvent(g_lock.released);
    }
    LeaveCriticalSection(&g_lock.guard);
}

}  // namespace t60

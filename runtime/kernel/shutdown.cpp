// shutdown.cpp - exit routines, the exit sequence and close-down.
#include <windows.h>
#include <cstring>
#include "kernel/faults.h"
#include "kernel/process_state.h"
#include "kernel/system_block.h"
#include "kernel/thread_lifecycle.h"
#include "kernel/thread_table.h"
#include "t60runx.h"

namespace t60 {

namespace {

using Routine = void(__cdecl*)();

// Exit routines run newest first; both lists share one lock.
struct ExitLists {
    CRITICAL_SECTION lock;
    Routine exit_routines[33];
    int exit_count;
    Routine ole_routines[10];
    int ole_count;
    ExitLists() { InitializeCriticalSection(&lock); }
};

ExitLists& exit_lists() {
    static ExitLists lists;
    return lists;
}

struct ListLock {
    ListLock() { EnterCriticalSection(&exit_lists().lock); }
    ~ListLock() { LeaveCriticalSection(&exit_lists().lock); }
};

void run_exit_routines() {
    ExitLists& lists = exit_lists();
    for (;;) {
        Routine routine;
        {
            ListLock lock;
            if (lists.exit_count == 0) return;
            routine = lists.exit_routines[--lists.exit_count];
        }
        routine();
    }
}

// Copies of the handles of started threads that are still running: the threads close
// their own handles as they end, so the waiter must hold its own. A thread that SUSPEND
// stopped is resumed on the way, since it could never end: the program must be able to.
struct RunningThreads {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS - 1];
    DWORD count;
};

void collect_started(ThreadContext* context, void* data) {
    auto* running = static_cast<RunningThreads*>(data);
    if (context == main_context() || !context->owner_mark || !context->os_thread_id ||
        !context->os_thread_handle || context->os_thread_id == GetCurrentThreadId() ||
        running->count >= MAXIMUM_WAIT_OBJECTS - 1)
        return;
    if (context->state == kSuspended) resume_suspended(context, true);
    if (DuplicateHandle(GetCurrentProcess(), context->os_thread_handle, GetCurrentProcess(),
                        &running->handles[running->count], SYNCHRONIZE, FALSE, 0))
        ++running->count;
}

void wait_for_started_threads() {
    for (;;) {
        RunningThreads running = {};
        for_each_context(collect_started, &running);
        if (running.count == 0) return;
        MsgWaitForMultipleObjects(running.count, running.handles, FALSE, INFINITE, 0);
        for (DWORD i = 0; i < running.count; ++i) CloseHandle(running.handles[i]);
    }
}

}  // namespace

void close_main_thread() {
    MainThreadContext* main = main_context();
    if (!main || InterlockedExchange(reinterpret_cast<volatile LONG*>(&main->closed), 1)) return;
    if (main->close_down_routine) main->close_down_routine();
    DeleteCriticalSection(&main->lock);
}

}  // namespace t60

using namespace t60;

// A null routine is refused like a full list: stored, it would be called at address 0
// by the exit sequence, after the program can no longer report anything.
extern "C" int T60_CALL t60_atexit(Routine routine) {
    if (!routine) return 1;
    ListLock lock;
    ExitLists& lists = exit_lists();
    if (lists.exit_count >= 33) return 1;
    lists.exit_routines[lists.exit_count++] = routine;
    return 0;
}

extern "C" void T60_CALL _cancelexit(Routine routine) {
    ListLock lock;
    ExitLists& lists = exit_lists();
    for (int i = 0; i < lists.exit_count; ++i) {
        if (lists.exit_routines[i] != routine) continue;
        std::memmove(&lists.exit_routines[i], &lists.exit_routines[i + 1],
                     sizeof(Routine) * static_cast<size_t>(lists.exit_count - i - 1));
        --lists.exit_count;
        return;
    }
}

extern "C" int T60_CALL _atOleExit(Routine routine) {
    ExitLists& lists = exit_lists();
    if (routine == nullptr || routine == reinterpret_cast<Routine>(-1)) {
        Routine pending[10];
        int count;
        {
            ListLock lock;
            count = lists.ole_count;
            std::memcpy(pending, lists.ole_routines, sizeof pending);
            lists.ole_count = 0;
        }
        if (routine == nullptr)
            while (count > 0) pending[--count]();
        return 0;
    }
    ListLock lock;
    if (lists.ole_count >= 10) return 1;
    lists.ole_routines[lists.ole_count++] = routine;
    return 0;
}

extern "C" void T60_CALL t60_exit(int code) {
    if (InterlockedExchange(&g_process.exit_started, 1) == 0) {
        run_exit_routines();
        MainThreadContext* main = main_context();
        if (main && main->window_system) {
            if (g_window_hooks.close_down) g_window_hooks.close_down(main->window_system);
            if (g_window_hooks.destroy) g_window_hooks.destroy(main->window_system);
            main->window_system = nullptr;
        }
        __systerm(g_process.program_instance, g_process.program_record, reinterpret_cast<void*>(1));
        remove_fault_handler();
    }
    ExitProcess(static_cast<UINT>(code));
}

extern "C" void T60_CALL Wsl$CloseDown() {
    MainThreadContext* main = main_context();
    if (!main) return;
    if (main->window_system && g_window_hooks.close_down) g_window_hooks.close_down(main->window_system);
    release_children(main);
    wait_for_started_threads();
    InterlockedExchange(&g_process.runtime_active, 0);
    close_main_thread();
}

extern "C" void T60_CALL Tsl$SHUTDOWN(Routine routine) {
    if (MainThreadContext* main = main_context()) main->close_down_routine = routine;
}

extern "C" void T60_CALL Standard$HALT() { ExitProcess(255); }

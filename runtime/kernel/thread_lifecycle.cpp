// thread_lifecycle.cpp - START, the thread start routine, release and end of threads,
// SUSPEND, RESUME and the attachment of foreign threads.
#include "kernel/thread_lifecycle.h"
#include <windows.h>
#include <cstring>
#include "kernel/hooks.h"
#include "kernel/library_module.h"
#include "kernel/modules.h"
#include "kernel/process_state.h"
#include "kernel/system_block.h"
#include "kernel/thread_table.h"
#include "t60runx.h"

namespace t60 {

WindowSystemHooks g_window_hooks;

}  // namespace t60

// Exported as data: the window system, or a program, stores its OLE termination routine
// here; every ending thread calls it before its window-system object goes.
extern "C" {
void (T60_CALL* Wsl$OleTermHook)(void) = nullptr;
}

namespace t60 {

void (*g_commit_transaction)();

static void (*g_object_releasers[static_cast<int>(ThreadObject::Count)])(void*);
static void (*g_value_stack_releaser)(ValueStack*);

void set_thread_object_releaser(ThreadObject which, void (*release)(void*)) {
    g_object_releasers[static_cast<int>(which)] = release;
}
void set_value_stack_releaser(void (*release)(ValueStack*)) { g_value_stack_releaser = release; }

void release_thread_objects(ThreadContext* context) {
    if (context->value_stack) {
        if (g_value_stack_releaser) g_value_stack_releaser(context->value_stack);
        context->value_stack = nullptr;
    }
    for (int i = 0; i < static_cast<int>(ThreadObject::Count); ++i) {
        void*& object = context->objects[i];
        if (object && g_object_releasers[i]) g_object_releasers[i](object);
        object = nullptr;
    }
}

void release_children(ThreadContext* context) {
    ThreadContext* child = context->children;
    context->children = nullptr;
    while (child) {
        ThreadContext* next = child->sibling;
        child->sibling = nullptr;
        // A suspended child takes the message when it is resumed.
        if (child->waiting_for_release) PostThreadMessageA(child->os_thread_id, kReleaseMessage, 0, 0);
        release_children(child);
        child = next;
    }
}

void end_of_thread(ThreadContext* context) {
    InterlockedExchange(&context->state, kEnded);
    release_children(context);
    InterlockedIncrement(&context->references);
    while (context->open_transactions > 0) {
        if (g_commit_transaction) g_commit_transaction();
        --context->open_transactions;
    }
    bool main = context == main_context();
    if (!main && (context->owner_mark || context->attached_from_library) && g_process.program_record)
        __systhrterm(g_process.program_instance, g_process.program_record);
    if (Wsl$OleTermHook) Wsl$OleTermHook();
    if (context->window_system) {
        if (g_window_hooks.destroy) g_window_hooks.destroy(context->window_system);
        context->window_system = nullptr;
    }
    if (!main) DeleteCriticalSection(&context->lock);
    release_reference(context);
}

namespace {

// The text setting a thread inherits from the thread that started it: a heap copy of
// a NUL-terminated text, kept as the TextSetting per-thread object.
void release_text_setting(void* text) { HeapFree(GetProcessHeap(), 0, text); }

void copy_text_setting(ThreadContext* parent, ThreadContext* child) {
    const char* text = static_cast<const char*>(thread_object(parent, ThreadObject::TextSetting));
    if (!text) return;
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size));
    if (!copy) return;
    std::memcpy(copy, text, size);
    set_thread_object_releaser(ThreadObject::TextSetting, release_text_setting);
    thread_object(child, ThreadObject::TextSetting) = copy;
}

DWORD WINAPI thread_start(void* argument) {
    auto* context = static_cast<ThreadContext*>(argument);
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    if (!current_context()) TlsSetValue(g_tls_index, context);
    ReleaseSemaphore(context->start_semaphore, 1, nullptr);
    // Nothing of the program runs before the parent lets this thread go.
    while (GetMessageA(&message, nullptr, kReleaseMessage, kReleaseMessage) == -1) {}
    context->waiting_for_release = 0;
    // A SUSPEND that came in meanwhile keeps its state 5: the thread stops at once.
    InterlockedCompareExchange(&context->state, kRunning, kNotReleased);
    if (g_process.program_record)
        __systhrinit(g_process.program_instance, g_process.program_record);
    if (context->keyboard_layout) ActivateKeyboardLayout(context->keyboard_layout, 0);
    call_lock_thread_hook();
    context->procedure();
    call_unlock_thread_hook();
    end_of_thread(context);
    return 0;
}

}  // namespace

StartedThread start_thread(void (*procedure)(), int stack_size) {
    if (!procedure) return {};   // nothing to run, on any thread
    ThreadContext* parent = current_context();
    if (!parent || !threading_enabled()) {
        procedure();
        return {};
    }
    ThreadContext* context = allocate_context();
    if (!context) return {};
    InitializeCriticalSection(&context->lock);
    context->owner_mark = 1;
    context->state = kNotReleased;
    context->waiting_for_release = 1;
    if (stack_size < 20000) stack_size = 20000;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, static_cast<SIZE_T>(stack_size), thread_start, context,
                                 CREATE_SUSPENDED, &id);
    if (!thread) {
        // The context never ran: give it back rather than leave it in the table.
        DeleteCriticalSection(&context->lock);
        release_reference(context);
        return {true, parent, nullptr, 0};
    }
    register_thread_id(context, id);
    context->os_thread_handle = thread;
    context->procedure = procedure;
    context->start_semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    context->keyboard_layout = parent->keyboard_layout ? parent->keyboard_layout
                                                       : GetKeyboardLayout(0);
    copy_text_setting(parent, context);
    ResumeThread(thread);
    WaitForSingleObject(context->start_semaphore, INFINITE);
    CloseHandle(context->start_semaphore);
    context->start_semaphore = nullptr;
    context->sibling = parent->children;
    parent->children = context;
    return {true, parent, context, thread_number(context)};
}

}  // namespace t60

using namespace t60;

extern "C" int T60_CALL Tsl$THREAD() { return thread_number(current_context()); }

namespace t60 {

// The state is set before the thread goes on, while it cannot yet take its release
// message and change the state itself. Marked running while still unreleased, a thread
// would be passed by its parent's release and wait for ever.
void resume_suspended(ThreadContext* thread, bool all) {
    if (!thread->os_thread_handle) return;
    LONG resumed = thread->waiting_for_release ? kNotReleased : kRunning;
    InterlockedCompareExchange(&thread->state, resumed, kSuspended);
    DWORD previous;
    do previous = ResumeThread(thread->os_thread_handle);
    while (all && previous > 1 && previous != static_cast<DWORD>(-1));
}

}  // namespace t60

// The caller's own child is released, and resumed when SUSPEND stopped it before its
// release (else it would never run, and close-down would wait for it for ever).
extern "C" void T60_CALL Tsl$RESUME(int number) {
    ThreadContext* caller = current_context();
    if (caller) {
        for (ThreadContext** link = &caller->children; *link; link = &(*link)->sibling) {
            ThreadContext* child = *link;
            if (thread_number(child) != number) continue;
            *link = child->sibling;
            child->sibling = nullptr;
            if (child->waiting_for_release)
                PostThreadMessageA(child->os_thread_id, kReleaseMessage, 0, 0);
            if (child->state == kSuspended) resume_suspended(child, false);
            return;
        }
    }
    if (ThreadContext* thread = find_thread(number)) resume_suspended(thread, false);
}

extern "C" int T60_CALL Tsl$SUSPEND(int number, int quiet) {
    ThreadContext* thread = find_thread(number);
    if (!thread) return 0;
    bool allowed = thread->os_thread_handle && thread != main_context() &&
                   (!thread->window_system || !g_window_hooks.may_suspend ||
                    g_window_hooks.may_suspend(thread->window_system));
    if (allowed) {
        InterlockedExchange(&thread->state, kSuspended);
        SuspendThread(thread->os_thread_handle);
        return 1;
    }
    if (quiet) return 0;
    HWND owner = thread->window_system && g_window_hooks.live_window
        ? g_window_hooks.live_window(thread->window_system) : nullptr;
    MessageBoxA(owner, thread->os_thread_handle ? "Thread can't be suspended to avoid lockup"
                                                : "External thread can't be suspended",
                "SUSPEND Fault", MB_OK | MB_ICONEXCLAMATION);
    // Message boxes may leave the FPU in another precision: back to extended.
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control |= 0x300;
    __asm__ volatile("fldcw %0" : : "m"(control));
    return 0;
}

extern "C" void T60_CALL AttachThreadToTessel(int flag) {
    if (!g_block) return;
    DWORD id = GetCurrentThreadId();
    if (find_context_by_thread_id(id)) return;
    ThreadContext* context = allocate_context();
    if (!context) return;
    InitializeCriticalSection(&context->lock);
    register_thread_id(context, id);
    TlsSetValue(g_tls_index, context);
    if (flag) {
        context->attached_from_library =
            Wsl$GetLibInstance() != static_cast<void*>(g_process.program_instance);
        // Every registered module, oldest first, as the process registered them.
        ModuleRecord* modules[256];
        int count = 0;
        {
            BlockGuard guard;
            for (ModuleRecord* r = g_block->modules; r && count < 256; r = r->next) modules[count++] = r;
        }
        while (count > 0) init_module_for_thread(modules[--count], false);
    }
}

// thread_context.h - the per-thread runtime context and how a thread finds its own.
#pragma once
#include <windows.h>
#include <cstdint>
#include "kernel/module_record.h"

namespace t60 {

struct ValueStack;

// Per-thread objects of other subsystems, created on first use and released when the
// thread's context is freed (see set_thread_object_releaser).
enum class ThreadObject : int {
    ErrorBlock,
    DecimalStack,
    Evaluator,
    WindowPositions,
    TextSetting,
    TempBStrings,
    Spare,
    Count
};

enum ThreadState : int32_t { kRunning = 0, kNotReleased = 1, kEnded = 2, kSuspended = 5 };

// One per thread known to the runtime, zero-filled when made. The reference count holds
// one reference for the thread itself and one per module initialised on it; at 0 the
// context goes back to its page. Only the owning thread touches its stacks and objects;
// the thread table (under the SystemBlock's critical section) and other threads read
// only the id, handle and state. Layout is fixed: fields in this order, 1168 bytes.
struct ThreadContext {
    volatile LONG references;
    int32_t owner_mark;             // non-zero: made by the runtime, or the main thread
    void (*procedure)();            // what Tsl$START runs
    CRITICAL_SECTION lock;
    DWORD os_thread_id;             // 0 once the thread has gone
    HANDLE os_thread_handle;        // 0 for attached foreign threads
    HANDLE start_semaphore;
    void* window_system;
    HKL keyboard_layout;
    int32_t index;                  // 0 for the main thread; thread number = index + 1
    volatile LONG state;            // ThreadState
    ValueStack* value_stack;
    void* objects[static_cast<int>(ThreadObject::Count)];
    ThreadContext* children;        // started by this thread, not yet released
    ThreadContext* sibling;
    int32_t open_transactions;
    uint8_t attached_from_library;
    // 1 from START until the thread takes its release message (in a byte that was
    // padding): SUSPEND hides state 1, and a resumed thread must go back to it.
    volatile uint8_t waiting_for_release;
    uint32_t module_bits[8];
    uint8_t* instances[256];
};

// The main thread's context lives in the SystemBlock and carries four more fields.
struct MainThreadContext : ThreadContext {
    void (*close_down_routine)();
    int32_t closed;
    void (*idle_routine)();
    UINT_PTR idle_timer;
};

static_assert(sizeof(ThreadContext) == 1168);
static_assert(sizeof(MainThreadContext) == 1184);
static_assert(offsetof(ThreadContext, value_stack) == 64);
static_assert(offsetof(ThreadContext, module_bits) == 112);

// The TLS index under which every thread's context is stored, copied from the
// SystemBlock when this runtime copy attached.
extern DWORD g_tls_index;

// The calling thread's context, or null. A direct read of the thread's TLS slot: unlike
// TlsGetValue it never touches the thread's last-error value, and it costs no call.
// The TEB is at fs:0; its TLS slots at 0xE10, the expansion slots' pointer at 0xF94.
inline void* read_teb_word(DWORD offset) {
    void* value;
    __asm__("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset));
    return value;
}

inline ThreadContext* current_context() {
    DWORD index = g_tls_index;
    if (__builtin_expect(index < 64, 1))
        return static_cast<ThreadContext*>(read_teb_word(0xE10 + index * 4));
    if (index >= 64 + 1024) return nullptr;
    void** expansion = static_cast<void**>(read_teb_word(0xF94));
    return expansion ? static_cast<ThreadContext*>(expansion[index - 64]) : nullptr;
}

inline void*& thread_object(ThreadContext* context, ThreadObject which) {
    return context->objects[static_cast<int>(which)];
}

// Each subsystem that keeps a per-thread object names the routine that frees it when
// the thread's context is released.
void set_thread_object_releaser(ThreadObject which, void (*release)(void* object));

// Called when a context's per-thread objects are released (the value stack's owner).
void set_value_stack_releaser(void (*release)(ValueStack* stack));

inline bool module_initialised(const ThreadContext* context, int slot) {
    return (context->module_bits[slot >> 5] >> (slot & 31)) & 1u;
}

MainThreadContext* main_context();
int thread_number(const ThreadContext* context);
ThreadContext* find_thread(int number);   // null when there is no such thread

// Posts the release message to every not-yet-released thread that this context started,
// suspended ones included, recursively through their own child lists, and empties the
// list.
void release_children(ThreadContext* context);

// Undoes SUSPEND: the thread goes back to waiting for its release when its parent has
// not released it yet, else to running. All: every suspension is undone at once (for
// close-down), not only one.
void resume_suspended(ThreadContext* thread, bool all);

}  // namespace t60

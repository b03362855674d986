// decimal_stack_win32.cpp - the thread's decimal stack: made on first use and freed with
// the thread's context.
#include <windows.h>
#include "kernel/process_state.h"
#include "values/decimal/decimal_stack_access.h"

namespace t60 {

namespace {

void release_decimal_stack(void* stack) { HeapFree(GetProcessHeap(), 0, stack); }

}  // namespace

DecimalStack& create_thread_decimal_stack() {
    DWORD saved_error = GetLastError();
    ThreadContext* context = current_context();
    if (!context) stack_fault(kDecStackNoInstance);
    auto* stack = static_cast<DecimalStack*>(HeapAlloc(GetProcessHeap(), 0, sizeof(DecimalStack)));
    if (!stack) stack_fault(kDecStackNoMemory);
    stack->init(g_process.program_record);
    set_thread_object_releaser(ThreadObject::DecimalStack, release_decimal_stack);
    thread_object(context, ThreadObject::DecimalStack) = stack;
    SetLastError(saved_error);
    return *stack;
}

}  // namespace t60

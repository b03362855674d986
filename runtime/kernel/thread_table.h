// thread_table.h - allocation and lookup of thread contexts (guarded by the block's lock).
#pragma once
#include "kernel/thread_context.h"

namespace t60 {

ThreadContext* allocate_context();               // zeroed, index set, one reference; or null
void free_context(ThreadContext* context);       // back to its page
void register_thread_id(ThreadContext* context, DWORD id);
ThreadContext* find_context_by_thread_id(DWORD id);
// Visits the main context and every context in use, under the table lock.
void for_each_context(void (*visit)(ThreadContext*, void*), void* data);
void lock_thread_table();
void unlock_thread_table();

}  // namespace t60

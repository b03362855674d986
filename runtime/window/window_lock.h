// window_lock.h - the runtime's window lock: one process-wide, re-entrant lock under
// which windows are opened and closed.
#pragma once

namespace t60 {

// While a thread waits for the lock it still answers messages sent to its windows:
// the holder may be creating or destroying a window whose owner or parent belongs to
// the waiting thread, and would otherwise wait for it in turn.
void enter_window_lock();
void leave_window_lock();

class WindowLockGuard {
public:
    WindowLockGuard() { enter_window_lock(); }
    ~WindowLockGuard() { leave_window_lock(); }
    WindowLockGuard(const WindowLockGuard&) = delete;
    WindowLockGuard& operator=(const WindowLockGuard&) = delete;
};

}  // namespace t60

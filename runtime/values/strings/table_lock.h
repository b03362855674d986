// table_lock.h - the lock of a process-wide table (the ASTRING atoms, the locale
// settings), behind a seam so that the core needs no operating-system header.
#pragma once

namespace t60 {

class TableLock {
public:
    virtual void lock() = 0;
    virtual void unlock() = 0;

protected:
    ~TableLock() = default;
};

// A new lock for a process-wide table. It is never destroyed: the tables it guards
// live until the process ends. The core makes a std::mutex; the Windows build
// installs a maker of critical sections (table_lock_win32.cpp), because std::mutex of
// the mingw thread library costs far more than a critical section.
TableLock& new_table_lock();
extern TableLock& (*g_table_lock_maker)();

class TableLockGuard {
public:
    explicit TableLockGuard(TableLock& lock) : lock_(lock) { lock_.lock(); }
    ~TableLockGuard() { lock_.unlock(); }
    TableLockGuard(const TableLockGuard&) = delete;
    TableLockGuard& operator=(const TableLockGuard&) = delete;

private:
    TableLock& lock_;
};

}  // namespace t60

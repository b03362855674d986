// table_lock.cpp - the core's lock of process-wide tables: a std::mutex.
#include "values/strings/table_lock.h"

#include <mutex>

namespace t60 {

namespace {

class MutexLock final : public TableLock {
public:
    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

TableLock& new_mutex_lock() { return *new MutexLock(); }

}  // namespace

TableLock& (*g_table_lock_maker)() = new_mutex_lock;

TableLock& new_table_lock() { return g_table_lock_maker(); }

}  // namespace t60

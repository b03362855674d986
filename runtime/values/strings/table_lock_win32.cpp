// table_lock_win32.cpp - locks of process-wide tables as critical sections.
#include <windows.h>

#include "values/strings/table_lock.h"

namespace t60 {

namespace {

class CriticalSectionLock final : public TableLock {
public:
    CriticalSectionLock() { InitializeCriticalSection(&section_); }
    void lock() override { EnterCriticalSection(&section_); }
    void unlock() override { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

TableLock& new_critical_section_lock() { return *new CriticalSectionLock(); }

// Installed while the library's static objects are constructed, before any table
// exists; a table made earlier would simply keep its std::mutex.
struct InstallMaker {
    InstallMaker() { g_table_lock_maker = new_critical_section_lock; }
} install_maker;

}  // namespace

}  // namespace t60

// sync_objects.cpp - the synchronisation objects that programs create.
//
// Compiled code calls these objects through their virtual tables, so the order of the
// virtual functions in each class is part of the interface and must not change.
#include "kernel/sync_objects.h"
#include <windows.h>

namespace t60 {

// The classes have external linkage on purpose: with internal linkage the compiler may
// conclude that virtual functions this file never calls are unreachable and drop them
// from the tables that compiled code calls through.
namespace {

// Waits on a handle while still answering messages sent to this thread, so that a
// thread that owns windows never deadlocks a sender. 0 signalled, 1 timeout,
// -1 abandoned, 2 no handle, 3 failed.
int wait_pumping(HANDLE handle, DWORD milliseconds) {
    if (!handle) return 2;
    for (;;) {
        DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0) return 0;
        if (result == WAIT_TIMEOUT) return 1;
        if (result == WAIT_ABANDONED_0) return -1;
        if (result != WAIT_OBJECT_0 + 1) return 3;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
}

}  // namespace

class CriticalSection final {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    virtual void Wait() { EnterCriticalSection(&section_); }
    virtual void Release() { LeaveCriticalSection(&section_); }
    virtual void Kill() {
        DeleteCriticalSection(&section_);
        delete this;
    }

private:
    CRITICAL_SECTION section_;
};

// A mutex or a semaphore: one handle, the same six operations.
class HandleObject final {
public:
    explicit HandleObject(HANDLE handle, bool is_semaphore) : handle_(handle), semaphore_(is_semaphore) {}
    virtual void Wait() { TryWait(INFINITE); }
    virtual void Release() { ReleaseCount(1); }
    virtual void Kill() {
        if (handle_) CloseHandle(handle_);
        delete this;
    }
    virtual int TryWait(int milliseconds) { return wait_pumping(handle_, static_cast<DWORD>(milliseconds)); }
    virtual void ReleaseCount(int count) {
        if (semaphore_) {
            if (count > 0) ReleaseSemaphore(handle_, count, nullptr);
        } else {
            // The first refusal means this thread owns the mutex no more: a large count
            // would otherwise go on calling for as long as the count lasts.
            for (int i = 0; i < count; ++i)
                if (!ReleaseMutex(handle_)) break;
        }
    }
    virtual HANDLE Handle() { return handle_; }

private:
    HANDLE handle_;
    bool semaphore_;
};

// The reader and writer faces of a lock; Kill does nothing, the lock owns them.
class LockSide {
public:
    virtual void Wait() = 0;
    virtual void Release() = 0;
    virtual void Kill() {}
};

class ReadWriteLock {
public:
    virtual LockSide* Reader() = 0;
    virtual LockSide* Writer() = 0;
    virtual void Kill() = 0;
};

// Simple lock: readers share a count, the first reader in and the writer take one
// binary semaphore. A semaphore has no owner, so the last reader may release on
// another thread than the first one acquired on (a mutex would ignore that release).
class SimpleReadWriteLock final : public ReadWriteLock {
public:
    SimpleReadWriteLock() : reader_(this), writer_(this) {
        InitializeCriticalSection(&section_);
        gate_ = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    }
    LockSide* Reader() override { return &reader_; }
    LockSide* Writer() override { return &writer_; }
    void Kill() override {
        DeleteCriticalSection(&section_);
        CloseHandle(gate_);
        delete this;
    }

private:
    struct ReaderSide final : LockSide {
        explicit ReaderSide(SimpleReadWriteLock* lock) : lock(lock) {}
        void Wait() override {
            EnterCriticalSection(&lock->section_);
            if (lock->readers_ == 0) wait_pumping(lock->gate_, INFINITE);
            ++lock->readers_;
            LeaveCriticalSection(&lock->section_);
        }
        void Release() override {
            EnterCriticalSection(&lock->section_);
            if (lock->readers_ > 0 && --lock->readers_ == 0) ReleaseSemaphore(lock->gate_, 1, nullptr);
            LeaveCriticalSection(&lock->section_);
        }
        SimpleReadWriteLock* lock;
    };
    struct WriterSide final : LockSide {
        explicit WriterSide(SimpleReadWriteLock* lock) : lock(lock) {}
        void Wait() override { wait_pumping(lock->gate_, INFINITE); }
        void Release() override { ReleaseSemaphore(lock->gate_, 1, nullptr); }
        SimpleReadWriteLock* lock;
    };

    CRITICAL_SECTION section_;
    HANDLE gate_;
    int readers_ = 0;
    ReaderSide reader_;
    WriterSide writer_;
};

// Fair lock: state > 0 active readers, -1 a writer, 0 free. A reader that arrives while
// a writer waits queues behind it; a release prefers a waiting writer, else lets all
// waiting readers in at once.
class FairReadWriteLock final : public ReadWriteLock {
public:
    FairReadWriteLock() {
        InitializeCriticalSection(&section_);
        writers_gate_ = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
        readers_gate_ = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
    }
    LockSide* Reader() override {
        if (!reader_) reader_ = new ReaderSide(this);
        return reader_;
    }
    LockSide* Writer() override {
        if (!writer_) writer_ = new WriterSide(this);
        return writer_;
    }
    void Kill() override {
        delete reader_;
        delete writer_;
        DeleteCriticalSection(&section_);
        CloseHandle(writers_gate_);
        CloseHandle(readers_gate_);
        delete this;
    }

private:
    void release() {
        EnterCriticalSection(&section_);
        if (state_ > 0) --state_;
        else ++state_;
        if (state_ == 0) {
            if (waiting_writers_ > 0) {
                state_ = -1;
                --waiting_writers_;
                ReleaseSemaphore(writers_gate_, 1, nullptr);
            } else if (waiting_readers_ > 0) {
                state_ = waiting_readers_;
                int count = waiting_readers_;
                waiting_readers_ = 0;
                ReleaseSemaphore(readers_gate_, count, nullptr);
            }
        }
        LeaveCriticalSection(&section_);
    }

    struct ReaderSide final : LockSide {
        explicit ReaderSide(FairReadWriteLock* lock) : lock(lock) {}
        void Wait() override {
            EnterCriticalSection(&lock->section_);
            bool wait = lock->waiting_writers_ > 0 || lock->state_ < 0;
            if (wait) ++lock->waiting_readers_;
            else ++lock->state_;
            LeaveCriticalSection(&lock->section_);
            if (wait) wait_pumping(lock->readers_gate_, INFINITE);
        }
        void Release() override { lock->release(); }
        FairReadWriteLock* lock;
    };
    struct WriterSide final : LockSide {
        explicit WriterSide(FairReadWriteLock* lock) : lock(lock) {}
        void Wait() override {
            EnterCriticalSection(&lock->section_);
            bool wait = lock->state_ != 0;
            if (wait) ++lock->waiting_writers_;
            else lock->state_ = -1;
            LeaveCriticalSection(&lock->section_);
            if (wait) wait_pumping(lock->writers_gate_, INFINITE);
        }
        void Release() override { lock->release(); }
        FairReadWriteLock* lock;
    };

    CRITICAL_SECTION section_;
    HANDLE writers_gate_;
    HANDLE readers_gate_;
    int waiting_readers_ = 0;
    int waiting_writers_ = 0;
    int state_ = 0;
    ReaderSide* reader_ = nullptr;
    WriterSide* writer_ = nullptr;
};

namespace {

T60SyncObject* as_object(void* object) { return static_cast<T60SyncObject*>(object); }

T60SyncObject* wrap(HANDLE handle, bool semaphore, int* error_out) {
    if (error_out) *error_out = static_cast<int>(GetLastError());
    if (!handle) return nullptr;
    return as_object(new HandleObject(handle, semaphore));
}

// Semaphore counts: a negative initial count is 0; a maximum not above the initial
// count becomes the initial count, or 1 when that is below 1.
void semaphore_counts(int& initial, int& maximum) {
    if (initial < 0) initial = 0;
    if (maximum <= initial) maximum = initial < 1 ? 1 : initial;
}

}  // namespace

T60SyncObject* new_process_mutex(const char* name, bool initially_owned, int* error_out) {
    return wrap(CreateMutexA(nullptr, initially_owned, name), false, error_out);
}

T60SyncObject* open_process_mutex(const char* name, int* error_out) {
    return wrap(OpenMutexA(0x1F0001, FALSE, name), false, error_out);
}

T60SyncObject* new_process_semaphore(const char* name, int initial, int maximum, int* error_out) {
    semaphore_counts(initial, maximum);
    return wrap(CreateSemaphoreA(nullptr, initial, maximum, name), true, error_out);
}

T60SyncObject* open_process_semaphore(const char* name, int* error_out) {
    return wrap(OpenSemaphoreA(0x1F0003, FALSE, name), true, error_out);
}

}  // namespace t60

using namespace t60;

extern "C" {

T60SyncObject* T60_CALL Tsl$NewCriticalSection() { return as_object(new CriticalSection()); }

T60SyncObject* T60_CALL Tsl$NewMutex() { return wrap(CreateMutexA(nullptr, FALSE, nullptr), false, nullptr); }

T60SyncObject* T60_CALL Tsl$NewSemaphore(int initial, int maximum) {
    semaphore_counts(initial, maximum);
    return wrap(CreateSemaphoreA(nullptr, initial, maximum, nullptr), true, nullptr);
}

T60SyncObject* T60_CALL Tsl$NewReaderWriterLock(int fair) {
    if (fair) return as_object(static_cast<ReadWriteLock*>(new FairReadWriteLock()));
    return as_object(static_cast<ReadWriteLock*>(new SimpleReadWriteLock()));
}

}  // extern "C"

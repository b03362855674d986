// sync_objects_test.cpp - the synchronisation objects through their virtual tables.
#include <gtest/gtest.h>
#include <windows.h>
#include <climits>
#include <string>
#include "t60runx.h"

// The objects' virtual tables, in slot order, as compiled code calls them. Declared with
// external linkage: for types no other unit could see, the compiler is entitled to treat
// calls through objects it never constructed as unreachable.
namespace t60test {
struct HandleObject {
    virtual void Wait() = 0;
    virtual void Release() = 0;
    virtual void Kill() = 0;
    virtual int TryWait(int milliseconds) = 0;
    virtual void ReleaseCount(int count) = 0;
    virtual HANDLE Handle() = 0;
};
struct LockSide {
    virtual void Wait() = 0;
    virtual void Release() = 0;
    virtual void Kill() = 0;
};
struct ReaderWriterLock {
    virtual LockSide* Reader() = 0;
    virtual LockSide* Writer() = 0;
    virtual void Kill() = 0;
};

}  // namespace t60test

using namespace t60test;

namespace {

HandleObject* as_handle(T60SyncObject* object) { return reinterpret_cast<HandleObject*>(object); }

// How many times the semaphore can be taken without waiting, then given back.
int available(HandleObject* semaphore) {
    int count = 0;
    while (semaphore->TryWait(0) == 0) ++count;
    semaphore->ReleaseCount(count);
    return count;
}

// The semaphore's maximum: releases until the system refuses one more.
int maximum(HandleObject* semaphore) {
    int taken = available(semaphore);
    int extra = 0;
    while (extra < 100 && ReleaseSemaphore(semaphore->Handle(), 1, nullptr)) ++extra;
    for (int i = 0; i < extra; ++i) semaphore->TryWait(0);
    return taken + extra;
}

}  // namespace

TEST(SyncObjects, SemaphoreCreationRules) {
    struct Case {
        int initial, maximum, expected_initial, expected_maximum;
    };
    const Case cases[] = {
        {5, 2, 5, 5},    // maximum not above initial: the initial count
        {-1, 0, 0, 1},   // negative initial: 0; maximum then at least 1
        {0, 3, 0, 3},
        {2, 2, 2, 2},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        HandleObject* s = as_handle(Tsl$NewSemaphore(cases[i].initial, cases[i].maximum));
        ASSERT_NE(nullptr, s) << i;
        EXPECT_EQ(cases[i].expected_initial, available(s)) << "case " << i;
        EXPECT_EQ(cases[i].expected_maximum, maximum(s)) << "case " << i;
        s->Kill();
    }
}

TEST(SyncObjects, ProcessWideObjectsByName) {
    int error = -1;
    Tsl$PushCString("t60-test-semaphore   ");   // trailing blanks are not part of the name
    HandleObject* created = as_handle(Tsl$NewProcessSemaphore(0, 2, &error));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(0, error);
    Tsl$PushCString("t60-test-semaphore");
    HandleObject* opened = as_handle(Tsl$GetProcessSemaphore(&error));
    ASSERT_NE(nullptr, opened);
    created->Release();
    EXPECT_EQ(0, opened->TryWait(0));
    EXPECT_EQ(1, opened->TryWait(0));   // timeout
    opened->Kill();
    created->Kill();

    Tsl$PushCString("t60-no-such-mutex");
    EXPECT_EQ(nullptr, Tsl$GetProcessMutex(&error));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error);

    Tsl$PushCString("t60-test-mutex");
    HandleObject* mutex = as_handle(Tsl$NewProcessMutex(1, &error));
    ASSERT_NE(nullptr, mutex);
    mutex->Release();
    EXPECT_EQ(0, mutex->TryWait(0));
    mutex->Release();
    mutex->Kill();
}

namespace {

// A thread that takes one side of a lock, adds its letter to a shared record, and gives
// the side back. It owns a message-only window: a thread waiting on a lock answers
// messages sent to it, so once a message sent to that window has been answered, the
// thread has reached its wait, and has been counted as waiting by the lock.
class Contender {
public:
    Contender(LockSide* side, char letter, std::string& record, CRITICAL_SECTION& guard)
        : side_(side), letter_(letter), record_(record), guard_(guard) {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
        if (thread_) WaitForSingleObject(ready_, 10000);
    }
    ~Contender() {
        // A contender that never got in is stuck for good: end it rather than the test.
        if (thread_ && !finished()) TerminateThread(thread_, 1);
        if (thread_) CloseHandle(thread_);
        CloseHandle(ready_);
    }
    Contender(const Contender&) = delete;
    Contender& operator=(const Contender&) = delete;

    // True once the thread is inside the lock's wait (or has gone through it already).
    bool reached_wait() const {
        DWORD_PTR answer = 0;
        return window_ && SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) != 0;
    }
    bool finished() const { return thread_ && WaitForSingleObject(thread_, 10000) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI run(void* data) {
        auto* self = static_cast<Contender*>(data);
        HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        self->window_ = window;
        SetEvent(self->ready_);
        if (!window) return 1;
        self->side_->Wait();
        EnterCriticalSection(&self->guard_);
        self->record_ += self->letter_;
        LeaveCriticalSection(&self->guard_);
        self->side_->Release();
        DestroyWindow(window);
        return 0;
    }

    LockSide* side_;
    char letter_;
    std::string& record_;
    CRITICAL_SECTION& guard_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND volatile window_ = nullptr;
};

// The order in which contenders got in.
struct Entries {
    Entries() { InitializeCriticalSection(&guard); }
    ~Entries() { DeleteCriticalSection(&guard); }
    std::string text() {
        EnterCriticalSection(&guard);
        std::string copy = order;
        LeaveCriticalSection(&guard);
        return copy;
    }
    std::string order;
    CRITICAL_SECTION guard;
};

}  // namespace

TEST(SyncObjects, FairLockQueuesAReaderBehindAWaitingWriter) {
    auto* lock = reinterpret_cast<ReaderWriterLock*>(Tsl$NewReaderWriterLock(1));
    ASSERT_NE(nullptr, lock);
    EXPECT_EQ(lock->Reader(), lock->Reader());   // made once, handed out again
    lock->Reader()->Wait();                       // an active reader
    Entries entries;
    Contender writer(lock->Writer(), 'W', entries.order, entries.guard);
    ASSERT_TRUE(writer.reached_wait()) << "the writer never waited for the reader";
    Contender reader(lock->Reader(), 'R', entries.order, entries.guard);
    ASSERT_TRUE(reader.reached_wait()) << "the late reader went in past the waiting writer";
    EXPECT_EQ("", entries.text());
    lock->Reader()->Release();
    ASSERT_TRUE(writer.finished()) << "the writer never got in";
    ASSERT_TRUE(reader.finished()) << "the reader never got in";
    EXPECT_EQ("WR", entries.text());
    lock->Kill();
}

namespace {
DWORD WINAPI release_reader(void* data) {
    static_cast<LockSide*>(data)->Release();
    return 0;
}
}  // namespace

TEST(SyncObjects, SimpleLockLastReaderMayReleaseOnAnotherThread) {
    auto* lock = reinterpret_cast<ReaderWriterLock*>(Tsl$NewReaderWriterLock(0));
    ASSERT_NE(nullptr, lock);
    lock->Reader()->Wait();
    lock->Reader()->Wait();
    lock->Reader()->Release();
    Entries entries;
    Contender writer(lock->Writer(), 'W', entries.order, entries.guard);
    ASSERT_TRUE(writer.reached_wait()) << "the writer got in past a reader";
    EXPECT_EQ("", entries.text());
    HANDLE thread = CreateThread(nullptr, 0, release_reader, lock->Reader(), 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    // The last reader left on another thread than the readers came in on: the writer
    // gets in.
    ASSERT_TRUE(writer.finished()) << "the last reader's release on another thread was lost";
    EXPECT_EQ("W", entries.text());
    lock->Kill();

    auto* section = reinterpret_cast<LockSide*>(Tsl$NewCriticalSection());
    section->Wait();
    section->Wait();   // re-entrant on the owning thread
    section->Release();
    section->Release();
    section->Kill();
}

namespace {
struct MutexRun {
    HandleObject* mutex;
    int held;   // how often the thread takes the mutex before releasing INT_MAX times
};
DWORD WINAPI release_far_too_often(void* data) {
    auto* run = static_cast<MutexRun*>(data);
    for (int i = 0; i < run->held; ++i) run->mutex->Wait();
    run->mutex->ReleaseCount(INT_MAX);
    return 0;
}
}  // namespace

// Releasing a mutex more often than it is held stops where the ownership ends: a count
// of INT_MAX returns at once, and the mutex is free (not abandoned) after the thread.
TEST(SyncObjects, MutexReleaseCountStopsWhereOwnershipEnds) {
    for (int held : {0, 1, 3}) {
        MutexRun run = {as_handle(Tsl$NewMutex()), held};
        ASSERT_NE(nullptr, run.mutex);
        HANDLE thread = CreateThread(nullptr, 0, release_far_too_often, &run, 0, nullptr);
        bool ended = WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
        if (!ended) TerminateThread(thread, 1);
        CloseHandle(thread);
        ASSERT_TRUE(ended) << "held " << held << ": the release went on after the mutex was free";
        EXPECT_EQ(0, run.mutex->TryWait(0)) << "held " << held;
        run.mutex->Release();
        run.mutex->Kill();
    }
}

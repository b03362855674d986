// threads_test.cpp - started threads, thread numbers, per-thread instances, SUSPEND,
// the lock hooks and the synchronisation objects, through the real exports.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "support/dialog_answerer.h"
#include "support/program_module.h"

using t60test::DialogAnswerer;

namespace {

struct Template {
    TemplateHeader header;
    int value;
    char text[8];
};
T60_TEMPLATE Template g_template = {{-1, nullptr}, 5, "tmpl"};
ModuleRecord g_record;

// The test process registers itself as the program, so that started threads get
// their own instances of its thread-local template.
void register_program() {
    static bool done = false;
    if (done) return;
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    ASSERT_EQ(1, __sysinit(nullptr, &g_record, nullptr));
    done = true;
}

int* my_value() { return static_cast<int*>(THR$GetInstance(&g_template.value, &g_template)); }

volatile LONG g_ran;
volatile LONG g_number;
HANDLE g_done;

void T60_CALL record_thread() {
    g_number = Tsl$THREAD();
    *my_value() += 100;   // this thread's copy only
    InterlockedExchange(&g_ran, 1);
    SetEvent(g_done);
}

}  // namespace

TEST(Threads, StartedThreadWaitsForReleaseAndGetsItsOwnInstance) {
    register_program();
    EXPECT_EQ(1, Tsl$THREAD());
    int* main_copy = my_value();
    ASSERT_NE(&g_template.value, main_copy);
    EXPECT_EQ(5, *main_copy);
    *main_copy = 7;

    g_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    int number = Tsl$START(record_thread, 0);
    ASSERT_EQ(2, number);
    // Not released yet: it must not run.
    Sleep(300);
    EXPECT_EQ(0, g_ran);
    Tsl$RESUME(number);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_done, 10000));
    EXPECT_EQ(2, g_number);
    EXPECT_EQ(7, *my_value());               // the main thread's copy is untouched
    EXPECT_EQ(5, g_template.value);           // and so is the template
    Wsl$CloseDown();                          // waits for the thread to end
    CloseHandle(g_done);
}

namespace {
HANDLE g_instance_ready;
HANDLE g_instance_finish;
void T60_CALL hold_instance() {
    *my_value() = 321;
    SetEvent(g_instance_ready);
    WaitForSingleObject(g_instance_finish, 10000);
}
}  // namespace

TEST(Threads, InstanceRules) {
    register_program();
    g_instance_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_instance_finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    int number = Tsl$START(hold_instance, 50000);
    ASSERT_GT(number, 1);
    Tsl$RESUME(number);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_instance_ready, 10000));

    int local = 0;
    int* mine = my_value();
    struct Case {
        void* address;
        int thread;
        void* expected;
    };
    const Case cases[] = {
        {&g_template.value, 0, &g_template.value},       // template address for thread 0
        {&local, 0, &local},                               // not thread-local: unchanged
        {&local, number, &local},
        {nullptr, 1, nullptr},
        {&g_template.value, 999, nullptr},                // no such thread
        {&g_template.value, 1, mine},                      // the main thread's copy
        {mine, 0, &g_template.value},                      // own copy back to the template
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i)
        EXPECT_EQ(cases[i].expected, Tsl$INSTANCE(cases[i].address, cases[i].thread)) << "case " << i;
    int* theirs = static_cast<int*>(Tsl$INSTANCE(&g_template.value, number));
    ASSERT_NE(nullptr, theirs);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(321, *theirs);
    EXPECT_EQ(theirs, Tsl$INSTANCE(mine, number));    // same offset in thread n's copy

    // THR$GetInstance leaves what it does not know unchanged.
    EXPECT_EQ(&local, THR$GetInstance(&local, nullptr));
    EXPECT_EQ(nullptr, THR$GetInstance(nullptr, &g_template));
    EXPECT_EQ(mine, THR$GetInstance(&g_template.value, nullptr));

    SetEvent(g_instance_finish);
    Wsl$CloseDown();
}

namespace {
DWORD WINAPI foreign_thread(void* result) {
    auto* out = static_cast<int*>(result);
    out[0] = Tsl$THREAD();   // not known yet
    out[1] = THR$GetInstance(&g_template.value, &g_template) == &g_template.value;
    AttachThreadToTessel(1);
    out[2] = Tsl$THREAD();
    int* copy = static_cast<int*>(THR$GetInstance(&g_template.value, &g_template));
    out[3] = copy != &g_template.value && *copy == 5;
    return 0;
}
}  // namespace

TEST(Threads, ForeignThreadIsKnownAfterAttach) {
    register_program();
    int result[4] = {-1, -1, -1, -1};
    HANDLE thread = CreateThread(nullptr, 0, foreign_thread, result, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    EXPECT_EQ(0, result[0]);
    EXPECT_EQ(1, result[1]);
    EXPECT_GT(result[2], 1);
    EXPECT_EQ(1, result[3]);
}

TEST(Threads, SuspendOfTheMainThreadIsRefused) {
    EXPECT_EQ(0, Tsl$SUSPEND(1, 1));   // quiet: no box
    EXPECT_EQ(0, Tsl$SUSPEND(4711, 0));
    DialogAnswerer answer(IDOK);
    EXPECT_EQ(0, Tsl$SUSPEND(1, 0));
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ("SUSPEND Fault", answer.seen().caption);
    EXPECT_EQ("Thread can't be suspended to avoid lockup", answer.seen().text);
}

namespace {
std::vector<std::string> g_hook_calls;
void T60_CALL lock_hook() { g_hook_calls.push_back("lock"); }
void T60_CALL unlock_hook() { g_hook_calls.push_back("unlock"); }
int T60_CALL locked_hook() { return 77; }
void T60_CALL main_procedure() { g_hook_calls.push_back("main"); }
void set_hook(int property, void* routine) {
    Tsl$PushLong(property);
    Tsl$PushLong(static_cast<int>(reinterpret_cast<intptr_t>(routine)));
    Tsl$SetPropS(0, 0, -1);
}
}  // namespace

TEST(Threads, LockHooksAreCalledWhenSet) {
    EXPECT_EQ(0, Tsl$THREADLOCKED());
    Tsl$LOCKTHREAD();   // nothing set: nothing happens
    set_hook(31295, reinterpret_cast<void*>(lock_hook));
    set_hook(31294, reinterpret_cast<void*>(unlock_hook));
    set_hook(31328, reinterpret_cast<void*>(locked_hook));
    Tsl$LOCKTHREAD();
    Wsl$LOCKTHREAD();
    EXPECT_EQ(0, Wsl$UNLOCKTHREAD());
    EXPECT_EQ(77, Tsl$THREADLOCKED());
    __sysstart(main_procedure);
    std::vector<std::string> expected = {"lock", "lock", "unlock", "main", "unlock"};
    EXPECT_EQ(expected, g_hook_calls);
    set_hook(31295, nullptr);
    set_hook(31294, nullptr);
    set_hook(31328, nullptr);
}

namespace {
char g_first[16];
char g_second[16];
HANDLE g_parameters_done;
void T60_CALL take_parameters() {
    Tsl$PopCString(g_first, sizeof g_first);    // the first argument is on top
    Tsl$PopCString(g_second, sizeof g_second);
    SetEvent(g_parameters_done);
}
}  // namespace

TEST(Threads, ParametersMoveToTheNewThreadInOrder) {
    register_program();
    g_parameters_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    char borrowed[8] = "second";
    Tsl$PushCString("sentinel");
    Tsl$PushString(borrowed, 6);   // pushed last argument first
    Tsl$PushCString("first");
    int number = Tsl$START2(take_parameters, 0);
    ASSERT_GT(number, 1);
    std::memcpy(borrowed, "XXXXXX", 6);   // the thread holds its own copy
    Tsl$RESUME(number);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_parameters_done, 10000));
    EXPECT_STREQ("first", g_first);
    EXPECT_STREQ("second", g_second);
    char rest[16];
    Tsl$PopCString(rest, sizeof rest);   // only the two parameters left this stack
    EXPECT_STREQ("sentinel", rest);
    Wsl$CloseDown();
    CloseHandle(g_parameters_done);
}

namespace {
struct AttachRun {
    int flag;
    int number;
    int own_copy;   // 1 when the attached thread got its own copy of the program's data
};
DWORD WINAPI attach_and_end(void* data) {
    auto* run = static_cast<AttachRun*>(data);
    AttachThreadToTessel(run->flag);
    run->number = Tsl$THREAD();
    run->own_copy = THR$GetInstance(&g_template.value, &g_template) != &g_template.value;
    return 0;
}
int attach_in_foreign_thread(AttachRun& run) {
    HANDLE thread = CreateThread(nullptr, 0, attach_and_end, &run, 0, nullptr);
    if (!thread) return 0;
    DWORD waited = WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    return waited == WAIT_OBJECT_0;
}
}  // namespace

// An attached foreign thread gives its context back when it ends, with or without the
// modules initialised for it: the next thread gets the same number.
TEST(Threads, EndedForeignThreadsFreeTheirContext) {
    register_program();
    for (int flag : {0, 1}) {
        AttachRun first = {flag, -1, -1};
        AttachRun second = {flag, -1, -1};
        ASSERT_TRUE(attach_in_foreign_thread(first)) << "flag " << flag;
        ASSERT_TRUE(attach_in_foreign_thread(second)) << "flag " << flag;
        EXPECT_GT(first.number, 1) << "flag " << flag;
        EXPECT_EQ(first.number, second.number) << "flag " << flag;
        EXPECT_EQ(1, first.own_copy) << "flag " << flag;
        EXPECT_EQ(nullptr, Tsl$INSTANCE(&g_template.value, first.number)) << "flag " << flag;
    }
}

namespace {
struct HugeTemplate {
    TemplateHeader header;
    int value;
};
T60_TEMPLATE HugeTemplate g_huge = {{-1, nullptr}, 9};
ModuleRecord g_huge_record;
void* const kHugeHandle = reinterpret_cast<void*>(0x1001);
DWORD WINAPI register_huge_module(void* result) {
    // No context on this thread: the module is registered without an instance. The
    // handle is no image (not page aligned), so no section of this program is touched.
    *static_cast<int*>(result) = __sysinit(kHugeHandle, &g_huge_record, reinterpret_cast<void*>(1));
    return 0;
}
}  // namespace

// A thread's instance that cannot be allocated leaves the address unchanged, on the
// first access and on every later one.
TEST(Threads, InstanceThatCannotBeAllocatedLeavesTheAddress) {
    t60test::fill_record(g_huge_record, g_huge, nullptr, nullptr, 6100, false);
    // A template of nearly 2 GiB: no 32-bit process can hold a copy of it.
    g_huge_record.tls_end =
        reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(g_huge_record.tls_start) + 0x7FFF0000u);
    int registered = 0;
    HANDLE thread = CreateThread(nullptr, 0, register_huge_module, &registered, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    ASSERT_EQ(1, registered);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&g_huge.value, THR$GetInstance(&g_huge.value, &g_huge)) << "access " << i;
    __systerm(kHugeHandle, &g_huge_record, reinterpret_cast<void*>(1));
    EXPECT_EQ(-1, g_huge.header.slot);
}

namespace {
volatile LONG g_grandchild;
HANDLE g_grandchild_started;
HANDLE g_parent_may_end;
HANDLE g_grandchild_ran;
void T60_CALL grandchild() { SetEvent(g_grandchild_ran); }
void T60_CALL parent_of_grandchild() {
    InterlockedExchange(&g_grandchild, Tsl$START(grandchild, 0));
    SetEvent(g_grandchild_started);
    WaitForSingleObject(g_parent_may_end, 10000);
}   // ending releases the grandchild
}  // namespace

// RESUME of a thread that another thread started and has not released yet must not
// make its parent's release pass it by.
TEST(Threads, ResumeOfAnotherThreadsChildKeepsItWaitingForItsParent) {
    register_program();
    g_grandchild_started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_parent_may_end = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_grandchild_ran = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    int parent = Tsl$START(parent_of_grandchild, 0);
    ASSERT_GT(parent, 1);
    Tsl$RESUME(parent);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_grandchild_started, 10000));
    ASSERT_GT(g_grandchild, 1);
    Tsl$RESUME(g_grandchild);   // not this thread's child
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(g_grandchild_ran, 300));   // still held
    SetEvent(g_parent_may_end);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_grandchild_ran, 10000));
    Wsl$CloseDown();
}

TEST(Threads, StartWithoutProcedureStartsNothing) {
    register_program();
    EXPECT_EQ(0, Tsl$START(nullptr, 0));
    EXPECT_EQ(0, Tsl$START1(nullptr, 0));
    EXPECT_EQ(1, Tsl$THREAD());
}

// SUSPEND of a thread, released or not, never keeps it from running once it is resumed,
// nor the program from ending: each scenario is a program that must end by itself.
TEST(Threads, SuspendedThreadsRunWhenResumedAndNeverBlockTheEnd) {
    struct Case {
        const char* scenario;
        const char* written;
    };
    const Case cases[] = {
        {"parent", "suspend 1;ran;closed;"},    // resumed by its parent before its release
        {"other", "suspend 1;ran;closed;"},     // resumed by another thread, released later
        {"waiting", "suspend 1;ran;closed;"},   // never resumed, never released
        {"running", "suspend 1;ran;closed;"},   // running, never resumed
    };
    std::string program = t60test::executable_folder() + "suspend_program.exe";
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        std::string out = t60test::temp_file(std::string("suspend_") + cases[i].scenario + ".txt");
        int code = t60test::run_program("\"" + program + "\" " + cases[i].scenario + " \"" + out + "\"", 30000);
        EXPECT_EQ(0, code) << "row " << i << " (" << cases[i].scenario << "): -1 means it never ended";
        EXPECT_EQ(cases[i].written, t60test::file_text(out)) << "row " << i << " (" << cases[i].scenario << ")";
        DeleteFileA(out.c_str());
    }
}

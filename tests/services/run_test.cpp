// run_test.cpp - RUN and RUNCODE with a real child program (run_recorder.exe).
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "services/scratch.h"
#include "support/dialog_answerer.h"
#include "t60runx.h"

using namespace svctest;

namespace {

// The recorder is expected to sit next to the test executable.
std::string recorder() { return t60test::executable_folder() + "run_recorder.exe"; }

// RUN must take the one command-line text and push nothing, which the sentinel check shows.
void run(const std::string& command_line, int wait) {
    push_sentinel();
    push_text(command_line);
    Tsl$RUN(wait);
    EXPECT_TRUE(sentinel_on_top()) << command_line;
}

// Waits up to ten seconds for the child's record to appear.
std::string await_record(const std::string& path) {
    // 200 tries of 50 ms each make ten seconds. If the child never writes the record, read_file
    // returns "<missing>".
    for (int i = 0; i < 200 && !exists(path); ++i) Sleep(50);
    return read_file(path);
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The hooks append to this list, so a test can check both which hooks ran and in what order.
std::vector<std::string> g_hook_calls;
void T60_CALL lock_hook() { g_hook_calls.push_back("lock"); }
void T60_CALL unlock_hook() { g_hook_calls.push_back("unlock"); }

// The property number and the routine's address are pushed as two longs before SetPropS. A null
// routine is pushed the same way when a test removes its hook.
void set_hook(int property, void (T60_CALL *routine)()) {
    Tsl$PushLong(property);
    Tsl$PushLong(static_cast<int>(reinterpret_cast<intptr_t>(routine)));
    Tsl$SetPropS(0, 0, -1);
}

}  // namespace

TEST(Run, WithoutWaitingStartsTheProgramAndReturnsAtOnce) {
    ScratchFolder scratch;
    std::string record = scratch / "record.txt";
    Tsl$seterror(99);
    // The recorder's arguments are the record file, the exit code, a delay in milliseconds, and
    // any further arguments, which it writes into the record.
    run(recorder() + " " + record + " 7 1500 C:\\dTemp\\Job12.wav", 0);
    // Without waiting there is no exit code yet, and RUNCODE reads 0. The error state set to 99 is
    // cleared by the successful start.
    EXPECT_EQ(0, Tsl$RUNCODE());
    EXPECT_EQ(0, Tsl$ERRORCODE());
    // The child delays 1500 ms, so the missing record shows that RUN returned without waiting for
    // it.
    EXPECT_FALSE(exists(record));   // the child is still in its delay
    EXPECT_TRUE(ends_with(await_record(record), " 7 1500 C:\\dTemp\\Job12.wav"));
}

TEST(Run, WaitingGivesTheExitCode) {
    ScratchFolder scratch;
    struct Case {
        int exit_code;
        bool error_set;
    };
    // The error state is set exactly when the exit code is nonzero. Before each row it is set to
    // 99, so rows with exit code 0 show that it is cleared.
    const Case cases[] = {{3, true}, {0, false}, {255, true}, {0, false}};
    int index = 0;
    for (const Case& c : cases) {
        std::string record = scratch / ("record" + std::to_string(index) + ".txt");
        Tsl$seterror(99);
        run(recorder() + " " + record + " " + std::to_string(c.exit_code) + " 300 arg", 1);
        // The child writes the record only after its 300 ms delay, so finding it right away shows
        // that RUN waited.
        EXPECT_TRUE(exists(record)) << "row " << index << ": RUN returned before the program ended";
        EXPECT_EQ(c.exit_code, Tsl$RUNCODE()) << "row " << index;
        EXPECT_EQ(c.error_set, Tsl$ERRORCODE() != 0) << "row " << index << ": " << Tsl$ERRORCODE();
        ++index;
    }
}

namespace {
// The system's own code for a command line it cannot start.
int system_start_error(std::string command_line) {
    // CreateProcessA is called directly for the platform's own code. It takes a writable buffer,
    // so the by-value copy is passed. A start that succeeds returns 0.
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return 0;
    return static_cast<int>(GetLastError());
}
}  // namespace

TEST(Run, AFailedStartGivesMinusFourAndTheSystemsCode) {
    ScratchFolder scratch;
    const std::string missing_program = scratch / "nosuch.exe arg";
    // A missing folder is 3 on Windows; wine's search for the program reports 2.
    const std::string missing_folder = scratch / "nofolder\\nosuch.exe";
    ASSERT_EQ(2, system_start_error(missing_program));
    const int folder_error = system_start_error(missing_folder);
    EXPECT_TRUE(folder_error == 2 || folder_error == 3) << folder_error;
    struct Case {
        std::string command_line;
        int error;
    };
    // Each failing line is tried both waiting and not waiting. Every try gives RUNCODE -4 and the
    // system's code as the error.
    const Case cases[] = {{missing_program, 2}, {missing_folder, folder_error}};
    int index = 0;
    for (const Case& c : cases) {
        for (int wait = 0; wait <= 1; ++wait) {
            Tsl$seterror(99);
            run(c.command_line, wait);
            EXPECT_EQ(-4, Tsl$RUNCODE()) << "row " << index << " wait " << wait;
            EXPECT_EQ(c.error, Tsl$ERRORCODE()) << "row " << index << " wait " << wait;
        }
        ++index;
    }
    // An empty command line fails the same way, with some nonzero code.
    run("", 1);
    EXPECT_EQ(-4, Tsl$RUNCODE());
    EXPECT_NE(0, Tsl$ERRORCODE());
}

// The application starts its helper by an unquoted path that holds blanks.
TEST(Run, UnquotedProgramPathWithBlanks) {
    ScratchFolder scratch;
    std::string folder = scratch / "Program Files (x86)";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string program = folder + "\\run recorder.exe";
    ASSERT_TRUE(CopyFileA(recorder().c_str(), program.c_str(), FALSE));
    // The runtime DLL is also copied beside the renamed program.
    ASSERT_TRUE(CopyFileA((t60test::executable_folder() + "t60runx.dll").c_str(),
                          (folder + "\\t60runx.dll").c_str(), FALSE));
    std::string record = scratch / "record.txt";
    // An exit code of 4 and the last argument in the record show that RUN found the program even
    // though its path has unquoted blanks.
    run(program + " " + record + " 4 0 C:\\dTemp\\Job12.wav", 1);
    EXPECT_EQ(4, Tsl$RUNCODE());
    EXPECT_TRUE(ends_with(read_file(record), "C:\\dTemp\\Job12.wav"));
}

TEST(Run, LockHooksAreReleasedAroundTheWaitOnly) {
    ScratchFolder scratch;
    set_hook(31295, lock_hook);
    set_hook(31294, unlock_hook);
    run(recorder() + " " + (scratch / "a.txt") + " 0 0", 1);
    // The unlock hook runs before the wait and the lock hook after it, each once.
    EXPECT_EQ((std::vector<std::string>{"unlock", "lock"}), g_hook_calls);
    g_hook_calls.clear();
    run(recorder() + " " + (scratch / "b.txt") + " 0 0", 0);
    // Neither a run without waiting nor a failed start calls any hook.
    run(scratch / "nosuch.exe", 1);
    EXPECT_TRUE(g_hook_calls.empty());
    set_hook(31295, nullptr);
    set_hook(31294, nullptr);
    // This waits for the child still running from the no-wait run, so its record exists before
    // ScratchFolder removes the folder.
    await_record(scratch / "b.txt");
}

namespace {
// It reads RUNCODE on a thread that never ran anything, and that thread must see 0.
DWORD WINAPI other_thread_runcode(void* out) {
    *static_cast<int*>(out) = Tsl$RUNCODE();
    return 0;
}
}  // namespace

TEST(Run, RunCodeIsPerThread) {
    ScratchFolder scratch;
    run(recorder() + " " + (scratch / "a.txt") + " 6 0", 1);
    ASSERT_EQ(6, Tsl$RUNCODE());
    int other = -1;
    HANDLE thread = CreateThread(nullptr, 0, other_thread_runcode, &other, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(0, other);
    EXPECT_EQ(6, Tsl$RUNCODE());
}

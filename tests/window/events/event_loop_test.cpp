// The loop body as a continuation, driven as compiled code drives it: each body is
//     start;  do { body } while (!Tsl$EndEventLoop(result));
// with pumps of the test's own (delivering passes directly, or from inside a window
// procedure), nested loops, and bodies left by msvcrt's _longjmp then cleaned up by
// Tsl$EndEventLoops.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <setjmp.h>
#include <string>
#include <vector>
#include "support/program_module.h"
#include "t60runx.h"
#include "support/process_counts.h"

typedef void(T60_CALL* TestPump)(void* run, void* argument);
extern "C" T60_API int T60_CALL t60_internal_start_loop(TestPump pump, void* argument);
extern "C" T60_API int T60_CALL t60_internal_deliver_pass(void* run, int* abandoned);

namespace {

// What happened, in order: "d1" the pump delivers pass 1, "b1" the body runs pass 1,
// "r1=5" the pump got result 5 for pass 1, "end" the pump returned, and so on.
std::vector<std::string> g_trace;
void note(const std::string& what) { g_trace.push_back(what); }

// A pump that delivers `passes` passes numbered from `first`; the body reads the number
// from g_pass. It notes whether it saw its delivery abandoned, and always notes its end,
// so that an abandoned pump that never unwinds shows.
struct PassPump {
    int first;
    int passes;
    bool abandoned = false;
};
int g_pass = 0;

void T60_CALL pass_pump(void* run, void* argument) {
    auto* pump = static_cast<PassPump*>(argument);
    for (int i = 0; i < pump->passes; ++i) {
        int number = pump->first + i;
        g_pass = number;
        note("d" + std::to_string(number));
        int abandoned = 0;
        int result = t60_internal_deliver_pass(run, &abandoned);
        if (abandoned) {
            pump->abandoned = true;
            note("abandoned" + std::to_string(number));
            break;
        }
        note("r" + std::to_string(number) + "=" + std::to_string(result));
    }
    note("end" + std::to_string(pump->first));
}

// The body of a simple procedure: notes each pass and gives the pass number as result.
int run_plain_loop(PassPump& pump) {
    int passes = 0;
    if (t60_internal_start_loop(pass_pump, &pump) != 1) return 0;
    int result;
    do {
        ++passes;
        note("b" + std::to_string(g_pass));
        result = g_pass;
    } while (!Tsl$EndEventLoop(result));
    return passes;
}

class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace.clear(); }
};

using Trace = std::vector<std::string>;

TEST_F(EventLoopTest, BodyRunsOncePerPassAndTheEndIsSeenOnce) {
    PassPump pump{1, 3};
    EXPECT_EQ(run_plain_loop(pump), 3);
    EXPECT_EQ(g_trace, (Trace{"d1", "b1", "r1=1", "d2", "b2", "r2=2", "d3", "b3", "r3=3", "end1"}));
    // After the end, ending a pass again neither blocks nor resumes anything.
    EXPECT_NE(Tsl$EndEventLoop(0), 0);
    Tsl$EndEventLoops(0);
}

TEST_F(EventLoopTest, ALoopWithoutPassesReturnsAtOnce) {
    PassPump pump{1, 0};
    EXPECT_EQ(t60_internal_start_loop(pass_pump, &pump), 0);
    EXPECT_EQ(g_trace, (Trace{"end1"}));
}

// Passes delivered from inside a window procedure (as Selecting and LoseFocus are): the
// pump dispatches a sent and a posted message; the procedure delivers a pass on its
// fiber and returns the body's result as the message's result.
LRESULT CALLBACK delivering_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_APP) {
        g_pass = static_cast<int>(wparam);
        note("proc" + std::to_string(g_pass));
        int abandoned = 0;
        int result = t60_internal_deliver_pass(reinterpret_cast<void*>(lparam), &abandoned);
        note("proc-r" + std::to_string(result));
        return result;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void T60_CALL window_pump(void* run, void* argument) {
    HWND window = *static_cast<HWND*>(argument);
    note("sent=" + std::to_string(SendMessageA(window, WM_APP, 1, reinterpret_cast<LPARAM>(run))));
    PostMessageA(window, WM_APP, 2, reinterpret_cast<LPARAM>(run));
    MSG message;
    if (GetMessageA(&message, window, 0, 0) > 0) DispatchMessageA(&message);
    note("end");
}

TEST_F(EventLoopTest, PassesAreDeliveredFromInsideAWindowProcedure) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = delivering_procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "EventLoopTestDelivering";
    RegisterClassA(&window_class);
    HWND window = CreateWindowA("EventLoopTestDelivering", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                window_class.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(t60_internal_start_loop(window_pump, &window), 1);
    do {
        note("b" + std::to_string(g_pass));
    } while (!Tsl$EndEventLoop(g_pass * 10));
    EXPECT_EQ(g_trace, (Trace{"proc1", "b1", "proc-r10", "sent=10", "proc2", "b2", "proc-r20", "end"}));
    DestroyWindow(window);
}

// A procedure opens another loop during a pass of the outer one: the inner loop runs to
// its end inside that pass, and the outer loop goes on afterwards.
TEST_F(EventLoopTest, AnInnerLoopRunsDuringAnOuterPass) {
    PassPump outer{1, 2};
    PassPump inner{10, 2};
    ASSERT_EQ(t60_internal_start_loop(pass_pump, &outer), 1);
    do {
        int pass = g_pass;
        note("b" + std::to_string(pass));
        if (pass == 1) note("inner passes " + std::to_string(run_plain_loop(inner)));
        g_pass = pass;
    } while (!Tsl$EndEventLoop(0));
    EXPECT_EQ(g_trace, (Trace{"d1", "b1", "d10", "b10", "r10=10", "d11", "b11", "r11=11", "end10",
                              "inner passes 2", "r1=0", "d2", "b2", "r2=0", "end1"}));
}

// A procedure as compiled code writes it: an exit point set with _setjmp, its loop, and
// on the exit path Tsl$EndEventLoops(0). The body leaves by _longjmp in pass `leave_at`.
struct Procedure {
    PassPump pump;
    int leave_at;
    int passes = 0;
};

__attribute__((noinline)) void run_procedure(Procedure& procedure) {
    jmp_buf exit_point;
    if (setjmp(exit_point) == 0) {
        if (t60_internal_start_loop(pass_pump, &procedure.pump) == 1) {
            do {
                ++procedure.passes;
                note("b" + std::to_string(g_pass));
                if (g_pass == procedure.leave_at) longjmp(exit_point, 1);
            } while (!Tsl$EndEventLoop(0));
        }
    }
    Tsl$EndEventLoops(0);
}

TEST_F(EventLoopTest, LeavingAPassByLongjmpUnwindsItsPump) {
    Procedure procedure{{1, 5}, 2};
    run_procedure(procedure);
    EXPECT_EQ(procedure.passes, 2);
    EXPECT_TRUE(procedure.pump.abandoned);
    EXPECT_EQ(g_trace, (Trace{"d1", "b1", "r1=0", "d2", "b2", "abandoned2", "end1"}));
    // The thread runs another loop as before.
    g_trace.clear();
    PassPump again{7, 2};
    EXPECT_EQ(run_plain_loop(again), 2);
    EXPECT_EQ(g_trace, (Trace{"d7", "b7", "r7=7", "d8", "b8", "r8=8", "end7"}));
}

// An inner procedure leaves its own loop by _longjmp; only its loop is abandoned, and
// the outer loop, whose pass is still in progress below, goes on.
TEST_F(EventLoopTest, AnAbandonedInnerLoopLeavesTheOuterLoopRunning) {
    PassPump outer{1, 2};
    ASSERT_EQ(t60_internal_start_loop(pass_pump, &outer), 1);
    do {
        int pass = g_pass;
        note("b" + std::to_string(pass));
        if (pass == 1) {
            Procedure inner{{10, 3}, 11};
            run_procedure(inner);
            note("inner left after " + std::to_string(inner.passes));
        }
    } while (!Tsl$EndEventLoop(0));
    EXPECT_FALSE(outer.abandoned);
    EXPECT_EQ(g_trace, (Trace{"d1", "b1", "d10", "b10", "r10=0", "d11", "b11", "abandoned11", "end10",
                              "inner left after 2", "r1=0", "d2", "b2", "r2=0", "end1"}));
}

using t60test::committed_bytes;
using t60test::handle_count;

// A thousand loops left by _longjmp keep memory and handles flat: abandoned pumps
// unwind and their fibers are reused.
TEST_F(EventLoopTest, AThousandAbandonedLoopsKeepMemoryAndHandlesFlat) {
    auto leave_loops = [](int count) {
        for (int i = 0; i < count; ++i) {
            Procedure procedure{{1, 3}, 2};
            run_procedure(procedure);
            ASSERT_TRUE(procedure.pump.abandoned) << i;
            g_trace.clear();
        }
    };
    leave_loops(50);
    SIZE_T memory = committed_bytes();
    DWORD handles = handle_count();
    leave_loops(1000);
    EXPECT_EQ(handle_count(), handles);
    EXPECT_LT(committed_bytes(), memory + 64 * 1024) << "grew by " << committed_bytes() - memory;
}

// Threads that the loop's thread started wait for their release until it processes
// events: the first pass releases them.
struct Template {
    TemplateHeader header;
    int value;
};
T60_TEMPLATE Template g_template = {{-1, nullptr}, 1};
ModuleRecord g_record;
HANDLE g_child_ran;

void T60_CALL started_thread() { SetEvent(g_child_ran); }

TEST_F(EventLoopTest, TheFirstPassReleasesStartedThreads) {
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    ASSERT_EQ(1, __sysinit(nullptr, &g_record, nullptr));
    g_child_ran = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_GT(Tsl$START(started_thread, 0), 1);
    EXPECT_EQ(WaitForSingleObject(g_child_ran, 200), static_cast<DWORD>(WAIT_TIMEOUT)) << "ran before its release";
    PassPump pump{1, 1};
    ASSERT_EQ(t60_internal_start_loop(pass_pump, &pump), 1);
    DWORD waited;
    do {
        waited = WaitForSingleObject(g_child_ran, 10000);
    } while (!Tsl$EndEventLoop(0));
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(g_child_ran);
}

}  // namespace

// ACCEPT loops on real windows under wine: a procedure written as compiled code writes
// one (its window from events.wnd, opened with its USE variables, a loop whose body asks
// EVENT and FIELD), driven by posted mouse and keyboard messages and by posted events.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <setjmp.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "t60runx.h"
#include "support/process_counts.h"
#include "support/allocation_failure.h"

namespace {

constexpr const char* kKey = "EventTests$Sample";
constexpr int kControlIdBase = 0x4000;

// One pass of a body as it saw it.
struct Pass {
    int event;
    int feq;
    int error;   // Tsl$ERRORCODE at the top of the pass
    bool operator==(const Pass& other) const {
        return event == other.event && feq == other.feq && error == other.error;
    }
};

std::string show(const std::vector<Pass>& passes) {
    std::string text;
    for (const Pass& p : passes)
        text += "(" + std::to_string(p.event) + "," + std::to_string(p.feq) + "," + std::to_string(p.error) + ") ";
    return text;
}

// Ends a loop that waits for events that never come: after the time given, the window is
// told to close (CloseWindow reaches the body) and the test fails on `expired`.
class Watchdog {
public:
    Watchdog(HWND window, DWORD milliseconds) : window_(window), milliseconds_(milliseconds) {
        done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
    }
    ~Watchdog() {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    bool expired() const { return expired_ != 0; }

private:
    static DWORD WINAPI watch(void* self) {
        auto* dog = static_cast<Watchdog*>(self);
        if (WaitForSingleObject(dog->done_, dog->milliseconds_) == WAIT_TIMEOUT) {
            InterlockedExchange(&dog->expired_, 1);
            // Repeated, in case the body keeps the window open.
            while (WaitForSingleObject(dog->done_, 500) == WAIT_TIMEOUT) PostMessageA(dog->window_, WM_CLOSE, 0, 0);
        }
        return 0;
    }
    HWND window_;
    DWORD milliseconds_;
    HANDLE done_;
    HANDLE thread_;
    volatile LONG expired_ = 0;
};

// The procedure's state: its window, its USE variables, what its body saw.
struct Sample {
    TslWindow* window = nullptr;
    char name[20];
    int32_t amount = 0;
    HWND hwnd = nullptr;
    std::vector<Pass> passes;
    int event_before_loop = -1;
    int event_after_loop = -1;
    bool window_alive_after_loop = true;
    bool expired = false;
    HWND control(int feq) const { return GetDlgItem(hwnd, kControlIdBase + feq); }
};

// What a body does in a pass: its result (0 normally).
using Body = std::function<int(Sample&, int event, int feq)>;

// The procedure: opens P1$SAMPLE, runs its ACCEPT loop, closes and frees the window.
// Every pass records the event, its field and ERRORCODE, then leaves an error behind
// that the next pass must not see.
__attribute__((noinline)) void run_sample(Sample& sample, const Body& body, const char* label = "P1$SAMPLE",
                                          DWORD patience = 20000) {
    std::memset(sample.name, ' ', sizeof sample.name);
    Tsl$pwopen(&sample.window, kKey, label, sample.name, &sample.amount, nullptr);
    Tsl$OPENwindow(sample.window);
    sample.hwnd = static_cast<HWND>(Wsl$Screen2Hwnd(sample.window));
    sample.event_before_loop = Tsl$EVENT();
    {
        Watchdog watchdog(sample.hwnd, patience);
        Tsl$StartEventLoop();
        int result;
        do {
            int event = Tsl$EVENT();
            int feq = Tsl$FIELD();
            sample.passes.push_back({event, feq, Tsl$ERRORCODE()});
            result = body(sample, event, feq);
            Tsl$seterror(77);
        } while (!Tsl$EndEventLoop(result));
        sample.expired = watchdog.expired();
    }
    sample.window_alive_after_loop = IsWindow(sample.hwnd) != 0;
    sample.event_after_loop = Tsl$EVENT();
    Tsl$CLOSEwindow(sample.window);
    Tsl$freewindow(sample.window);
}

// The passes without the focus events (their number depends on how the system moves the
// focus) and with the errors left out.
std::vector<Pass> without_focus(const std::vector<Pass>& passes) {
    std::vector<Pass> kept;
    for (Pass p : passes) {
        if (p.event == 257 || p.event == 258 || p.event == 517 || p.event == 518) continue;
        p.error = 0;
        kept.push_back(p);
    }
    return kept;
}

// A click as the mouse makes it, posted to the control.
void post_click(HWND control) {
    RECT area;
    GetClientRect(control, &area);
    LPARAM at = MAKELPARAM(area.right / 2, area.bottom / 2);
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(control, WM_LBUTTONUP, 0, at);
}

TEST(WindowLoop, OpenWindowSizedGainFocusThenAClickedButtonAndPostedClose) {
    Sample sample;
    bool clicked = false;
    run_sample(sample, [&](Sample& s, int event, int feq) {
        if (event == 518 && !clicked) {
            clicked = true;
            post_click(s.control(4));
        } else if (event == 1 && feq == 4) {
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    ASSERT_GE(sample.passes.size(), 5u) << show(sample.passes);
    EXPECT_EQ(std::vector<Pass>(sample.passes.begin(), sample.passes.begin() + 3),
              (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {518, 0, 0}}))
        << show(sample.passes);
    // The click is Accepted for the button; the close posted in that pass comes next, and
    // ERRORCODE was 0 at the top of every pass although each pass left 77.
    std::vector<Pass> rest = without_focus(sample.passes);
    EXPECT_EQ(rest, (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1, 4, 0}, {513, 0, 0}})) << show(sample.passes);
    for (const Pass& p : sample.passes) EXPECT_EQ(p.error, 0) << show(sample.passes);
    EXPECT_EQ(sample.event_before_loop, 0);
    EXPECT_EQ(sample.event_after_loop, 0);
    EXPECT_FALSE(sample.window_alive_after_loop) << "the pump closes a window whose CloseWindow was accepted";
}

TEST(WindowLoop, RepeatedSizedAndNewSelectionMergeAsTheRulesSay) {
    Sample sample;
    run_sample(sample, [](Sample&, int event, int) {
        if (event == 515) {
            // Sized is already waiting from the open; NewSelection merges per control.
            Tsl$POST(561, 0, 0, 0);
            Tsl$POST(2, 5, 0, 0);
            Tsl$POST(2, 6, 0, 0);
            Tsl$POST(2, 6, 0, 0);
            Tsl$POST(561, 0, 0, 0);
            Tsl$POST(1023, 0, 0, 0);
        } else if (event == 1023) {
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired);
    EXPECT_EQ(without_focus(sample.passes),
              (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {2, 5, 0}, {2, 6, 0}, {1023, 0, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

TEST(WindowLoop, ANonZeroResultForCloseWindowKeepsTheWindowOpen) {
    Sample sample;
    int closes = 0;
    run_sample(sample, [&](Sample&, int event, int) {
        if (event == 515) {
            Tsl$POST(513, 0, 0, 0);
            Tsl$POST(1023, 0, 0, 0);
        }
        if (event == 1023) Tsl$POST(513, 0, 0, 0);
        if (event != 513) return 0;
        // The first close is refused; the window stays and its loop goes on.
        return ++closes == 1 ? 1 : 0;
    });
    ASSERT_FALSE(sample.expired);
    EXPECT_EQ(without_focus(sample.passes),
              (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {513, 0, 0}, {1023, 0, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

// The close box, Esc and the system's WM_CLOSE all arrive as CloseWindow.
TEST(WindowLoop, EscapeAndTheCloseMessageQueueCloseWindow) {
    struct Row {
        const char* how;
        UINT message;
        WPARAM wparam;
    };
    const Row rows[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"IDCANCEL", WM_COMMAND, IDCANCEL}};
    for (size_t i = 0; i < sizeof rows / sizeof *rows; ++i) {
        Sample sample;
        run_sample(sample, [&](Sample& s, int event, int) {
            if (event == 515) PostMessageA(s.hwnd, rows[i].message, rows[i].wparam, 0);
            return 0;
        });
        EXPECT_FALSE(sample.expired) << rows[i].how;
        EXPECT_EQ(without_focus(sample.passes), (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {513, 0, 0}}))
            << rows[i].how << ": " << show(sample.passes);
    }
}

// A procedure opens a second window during a pass of the first and runs its loop; the
// first window's events wait until the inner loop is over.
TEST(WindowLoop, ANestedLoopRunsWhileTheOuterWindowsEventsWait) {
    std::vector<std::string> order;
    Sample outer;
    run_sample(outer, [&](Sample&, int event, int) {
        if (event != 517 && event != 518 && event != 257 && event != 258) order.push_back("outer " + std::to_string(event));
        if (event == 515) {
            Tsl$POST(1023, 0, 0, 0);   // waits in the outer queue
            Sample inner;
            run_sample(inner, [&](Sample&, int inner_event, int) {
                if (inner_event != 517 && inner_event != 518 && inner_event != 257 && inner_event != 258)
                    order.push_back("inner " + std::to_string(inner_event));
                if (inner_event == 515) Tsl$POST(513, 0, 0, 0);
                return 0;
            }, "P1$INNER");
            order.push_back(inner.window_alive_after_loop ? "inner still open" : "inner closed");
        } else if (event == 1023) {
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(outer.expired);
    EXPECT_EQ(order, (std::vector<std::string>{"outer 515", "inner 515", "inner 513", "inner closed",
                                                "outer 561", "outer 1023", "outer 513"}));
}

// The procedure of compiled code that leaves its loop from inside a pass: its exit point
// set by msvcrt's _setjmp, a _longjmp in the pass, Tsl$EndEventLoops(0) on the exit path.
__attribute__((noinline)) int leave_by_longjmp(bool close_first) {
    TslWindow* window = nullptr;
    char name[20];
    int32_t amount = 0;
    volatile int passes = 0;   // read after the _longjmp
    jmp_buf exit_point;
    std::memset(name, ' ', sizeof name);
    Tsl$pwopen(&window, kKey, "P1$SAMPLE", name, &amount, nullptr);
    if (setjmp(exit_point) == 0) {
        Tsl$OPENwindow(window);
        Tsl$StartEventLoop();
        do {
            passes = passes + 1;
            if (close_first) Tsl$CLOSEwindow(window);
            longjmp(exit_point, 1);
        } while (!Tsl$EndEventLoop(0));
    }
    Tsl$EndEventLoops(0);
    Tsl$freewindow(window);
    return passes;
}

TEST(WindowLoop, AfterALongjmpOutOfAPassTheThreadRunsAnotherWindow) {
    for (bool close_first : {false, true}) {
        EXPECT_EQ(leave_by_longjmp(close_first), 1) << close_first;
        EXPECT_EQ(Tsl$EVENT(), 0);
        Sample sample;
        run_sample(sample, [](Sample&, int event, int) {
            if (event == 515) Tsl$POST(513, 0, 0, 0);
            return 0;
        });
        EXPECT_FALSE(sample.expired) << close_first;
        EXPECT_EQ(without_focus(sample.passes), (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {513, 0, 0}}))
            << close_first << ": " << show(sample.passes);
    }
}

struct Poster {
    int thread;
    HANDLE done;
};

DWORD WINAPI post_from_thread(void* argument) {
    auto* poster = static_cast<Poster*>(argument);
    AttachThreadToTessel(1);
    Tsl$POST(1024, 0, poster->thread, 9);
    SetEvent(poster->done);
    AttachThreadToTessel(0);
    return 0;
}

TEST(WindowLoop, ASecondThreadPostsAnEventToTheFirstThreadsWindow) {
    Sample sample;
    Poster poster{Tsl$THREAD(), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = nullptr;
    run_sample(sample, [&](Sample&, int event, int) {
        if (event == 515) thread = CreateThread(nullptr, 0, post_from_thread, &poster, 0, nullptr);
        if (event == 1024) Tsl$POST(513, 0, 0, 0);
        return 0;
    });
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
    CloseHandle(poster.done);
    EXPECT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(without_focus(sample.passes), (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1024, 0, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

std::string text_of(HWND window) {
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// DISPLAY writes the USE variables into the controls through their pictures; SELECT
// gives a control the focus.
TEST(WindowLoop, DisplayShowsTheUseVariablesAndSelectMovesTheFocus) {
    Sample sample;
    std::string name_shown, amount_shown;
    bool focused = false;
    run_sample(sample, [&](Sample& s, int event, int) {
        if (event == 515) {
            std::memcpy(s.name, "Ann", 3);
            s.amount = 4217;
            Tsl$DISPLAY(0, 0);
            Tsl$SELECT(3, 0, 0);
            Tsl$POST(1023, 0, 0, 0);
        } else if (event == 1023) {
            name_shown = text_of(s.control(2));
            amount_shown = text_of(s.control(3));
            focused = GetFocus() == s.control(3);
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired);
    EXPECT_EQ(name_shown, "Ann");
    EXPECT_EQ(amount_shown, "4,217");
    EXPECT_TRUE(focused);
}

// Keys typed into an entry, then a click elsewhere: the entry is completed (its USE
// variable takes the text) and Accepted for it carries the last key; then the button's.
TEST(WindowLoop, TypingIntoAnEntryAndLeavingItAcceptsIt) {
    Sample sample;
    bool typed = false;
    std::string name_taken;
    int key_code = -1, key_code_after_set = -1;
    run_sample(sample, [&](Sample& s, int event, int feq) {
        if (event == 518 && !typed) {
            typed = true;
            Tsl$SELECT(2, 0, 0);
            HWND entry = s.control(2);
            PostMessageA(entry, WM_KEYDOWN, 'B', 1);
            PostMessageA(entry, WM_CHAR, 'B', 1);
            PostMessageA(entry, WM_KEYUP, 'B', 0xC0000001);
            post_click(s.control(7));
        } else if (event == 1 && feq == 2) {
            name_taken.assign(s.name, sizeof s.name);
            key_code = Tsl$KEYCODE();
            Tsl$SETKEYCODE(0x170);
            key_code_after_set = Tsl$KEYCODE();
        } else if (event == 1 && feq == 7) {
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(name_taken, "B                   ");
    EXPECT_EQ(key_code, 'B');
    EXPECT_EQ(key_code_after_set, 0x170);
    std::vector<Pass> rest = without_focus(sample.passes);
    EXPECT_EQ(rest, (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1, 2, 0}, {1, 7, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

// The passes without activation events.
std::vector<Pass> without_activation(const std::vector<Pass>& passes) {
    std::vector<Pass> kept;
    for (const Pass& p : passes)
        if (p.event != 517 && p.event != 518) kept.push_back(p);
    return kept;
}

// SELECT(0) walks the entries with Accepted in field order, then queues Completed.
TEST(WindowLoop, TheAcceptAllWalkEndsInCompleted) {
    Sample sample;
    run_sample(sample, [](Sample&, int event, int) {
        if (event == 515) Tsl$SELECT(0, 0, 0);
        if (event == 549) Tsl$POST(513, 0, 0, 0);
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(without_focus(sample.passes),
              (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1, 2, 0}, {1, 3, 0}, {549, 0, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

// The walk stops at the amount entry, whose numeric picture refuses "12x": no Completed,
// the entry is selected (Selecting, then Selected) and has the focus.
TEST(WindowLoop, TheAcceptAllWalkStopsAtAControlThatRefusesItsValue) {
    Sample sample;
    bool focused = false;
    run_sample(sample, [&](Sample& s, int event, int feq) {
        if (event == 515) {
            SetWindowTextA(s.control(3), "12x");
            Tsl$SELECT(0, 0, 0);
        } else if (event == 1 && feq == 2) {
            Tsl$POST(1023, 0, 0, 0);   // the walk waits while events are queued
        } else if (event == 257) {
            focused = GetFocus() == s.control(3);
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(without_activation(sample.passes),
              (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1, 2, 0}, {1023, 0, 0}, {258, 3, 0}, {257, 3, 0}, {513, 0, 0}}))
        << show(sample.passes);
    EXPECT_TRUE(focused);
    EXPECT_EQ(sample.amount, 0) << "a refused value stays out of the USE variable";
}

// A key that no number has, typed into the amount entry: leaving it gives Rejected with
// its reason, and the USE variable keeps its value.
TEST(WindowLoop, AnEntryWhoseValueThePictureRefusesIsRejected) {
    Sample sample;
    bool typed = false;
    int reject_code = -1, accepted_then = -1;
    run_sample(sample, [&](Sample& s, int event, int feq) {
        if (event == 518 && !typed) {
            typed = true;
            Tsl$SELECT(3, 0, 0);
            PostMessageA(s.control(3), WM_CHAR, 'x', 1);
            post_click(s.control(7));
        } else if (event == 26) {
            reject_code = Tsl$REJECTCODE();
            accepted_then = Tsl$ACCEPTED();
        } else if (event == 1 && feq == 7) {
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(without_focus(sample.passes),
              (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {26, 3, 0}, {1, 7, 0}, {513, 0, 0}}))
        << show(sample.passes);
    EXPECT_EQ(reject_code, 1);
    EXPECT_EQ(accepted_then, 0);
    EXPECT_EQ(sample.amount, 0);
}

std::string pop_text() {
    char text[32];
    Tsl$PopString(text, sizeof text);
    std::string value(text, sizeof text);
    return value.substr(0, value.find_last_not_of(' ') + 1);
}

// The query and transfer functions of the event table, each in the pass that shows it.
TEST(WindowLoop, QueryAndTransferFunctions) {
    Sample sample;
    struct Seen {
        int first = -1, last = -1, choice = -1, choice_of_event = -1, accepted = -1, selected = -1;
        int accepted_in_other = -1, focus = -1;
        std::string field_name, no_field_name, changed_text;
        int32_t updated_amount = -1;
    } seen;
    run_sample(sample, [&](Sample& s, int event, int feq) {
        if (event == 515) {
            seen.first = Tsl$FIRSTFIELD();
            seen.last = Tsl$LASTFIELD();
            Tsl$FIELDNAME(2);
            seen.field_name = pop_text();
            Tsl$FIELDNAME(99);
            seen.no_field_name = pop_text();
            Tsl$PushString("Bob", 3);
            Tsl$CHANGE(2);
            seen.changed_text = text_of(s.control(2));
            SetWindowTextA(s.control(3), "55");
            Tsl$UPDATE(3, 0);
            seen.updated_amount = s.amount;
            for (const char* row : {"one", "two", "three"})
                SendMessageA(s.control(5), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
            SendMessageA(s.control(5), LB_SETCURSEL, 1, 0);
            seen.choice = Tsl$CHOICE(5);
            seen.accepted_in_other = Tsl$ACCEPTED();
            Tsl$SELECT(3, 0, 0);
            Tsl$POST(1, 5, 0, 0);
        } else if (event == 1 && feq == 5) {
            seen.accepted = Tsl$ACCEPTED();
            seen.selected = Tsl$SELECTED();
            seen.choice_of_event = Tsl$CHOICE(0);
            seen.focus = Tsl$FOCUS();
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(seen.first, 1);
    EXPECT_EQ(seen.last, 7);
    EXPECT_EQ(seen.field_name, "?LOC:NAME");
    EXPECT_EQ(seen.no_field_name, "");
    EXPECT_EQ(std::string(sample.name, 3), "Bob");
    EXPECT_EQ(seen.changed_text, "Bob");
    EXPECT_EQ(seen.updated_amount, 55);
    EXPECT_EQ(seen.choice, 2);
    EXPECT_EQ(seen.choice_of_event, 2);
    EXPECT_EQ(seen.accepted_in_other, 0);
    EXPECT_EQ(seen.accepted, 5);
    EXPECT_EQ(seen.selected, 0);
    EXPECT_EQ(seen.focus, 3);
}

// Events waiting for a control that is deleted go without reaching the body.
TEST(WindowLoop, EventsOfADeletedControlNeverReachTheBody) {
    Sample sample;
    run_sample(sample, [](Sample& s, int event, int) {
        if (event == 515) {
            Tsl$POST(1, 5, 0, 0);
            Tsl$POST(2, 5, 0, 0);
            Tsl$POST(1, 6, 0, 0);
            auto* list = reinterpret_cast<TslControl*>(
                SendMessageA(s.control(5), RegisterWindowMessageA("TW_QUERY_PFIELD"), 0, 0));
            Wsl$DeleteControl(list);
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired);
    EXPECT_EQ(without_focus(sample.passes), (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1, 6, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

// A queue that cannot grow drops the event that needed the room and sets "Insufficient
// Memory"; the events before and after it arrive.
TEST(WindowLoop, AnEventTheQueueCannotGrowForIsDroppedWithError8) {
    Sample sample;
    int error_after_posts = -1;
    int failures_left = -1;
    run_sample(sample, [&](Sample&, int event, int) {
        if (event == 515) {
            t60_internal_fail_allocation(1);
            for (int i = 0; i < 40; ++i) Tsl$POST(1023, 0, 0, 0);
            failures_left = t60_internal_fail_allocation(0);
            error_after_posts = Tsl$ERRORCODE();
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired);
    EXPECT_EQ(0, failures_left) << "the queue's growth was the allocation that failed";
    EXPECT_EQ(8, error_after_posts);
    int delivered = 0;
    for (const Pass& p : sample.passes) delivered += p.event == 1023;
    EXPECT_EQ(39, delivered);
    EXPECT_EQ(513, sample.passes.back().event);
}

TEST(WindowLoop, PrintEventNamesEvents) {
    const struct {
        int number;
        const char* name;
    } rows[] = {{1, "EVENT:Accepted"}, {30, "EVENT:ColumnResize"}, {258, "EVENT:Selecting"},
                {549, "EVENT:Completed"}, {578, "EVENT:BuildDone"}, {519, "EVENT:519"}, {1023, "EVENT:1023"}};
    for (size_t i = 0; i < sizeof rows / sizeof *rows; ++i)
        EXPECT_STREQ(WslDebug$PrintEvent(rows[i].number), rows[i].name) << "row " << i;
}

// Keys: an alert key of the window arrives as AlertKey with its code and character; an
// alias makes another key stand for it; SETKEYCHAR, KEYBOARD and ASK.
TEST(WindowLoop, AlertKeysAliasesAndTheKeyFunctions) {
    Sample sample;
    std::vector<int> alert_codes, alert_chars;
    int waiting = -1, asked_code = -1, set_char = -1;
    run_sample(sample, [&](Sample& s, int event, int) {
        if (event == 515) {
            Tsl$ALERT('Q', 0);
            Tsl$ALIAS('R', 'Q');
            Tsl$SELECT(2, 0, 0);
            Tsl$PRESSKEY('Q');
            Tsl$PRESSKEY('R');
        } else if (event == 15) {
            alert_codes.push_back(Tsl$KEYCODE());
            alert_chars.push_back(Tsl$KEYCHAR());
            if (alert_codes.size() == 2) {
                Tsl$SETKEYCHAR('z');
                set_char = Tsl$KEYCHAR();
                PostMessageA(s.control(2), WM_KEYDOWN, VK_F2, 1);
                waiting = Tsl$KEYBOARD();
                Tsl$ASK();
                asked_code = Tsl$KEYCODE();
                Tsl$POST(513, 0, 0, 0);
            }
        }
        return 0;
    });
    Tsl$ALIAS('R', 'R');
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(alert_codes, (std::vector<int>{'Q', 'Q'}));
    EXPECT_EQ(alert_chars, (std::vector<int>{'q', 'q'}));
    EXPECT_EQ(set_char, 'z');
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(asked_code, VK_F2);
    EXPECT_EQ(sample.name[0], ' ') << "alert keys go no further";
}

int g_idle_calls = 0;
void T60_CALL idle_routine() {
    if (++g_idle_calls == 1) Tsl$POST(1023, 0, 0, 0);
}

// The idle routine runs when the main thread's loop has nothing to do.
TEST(WindowLoop, TheIdleRoutineRunsWhenTheLoopIsIdle) {
    Sample sample;
    void* previous = reinterpret_cast<void*>(1);
    void* replaced = nullptr;
    g_idle_calls = 0;
    run_sample(sample, [&](Sample&, int event, int) {
        if (event == 515) previous = Tsl$IDLE(reinterpret_cast<void*>(idle_routine), 1);
        if (event == 1023) {
            replaced = Tsl$IDLE(nullptr, 0);
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(replaced, reinterpret_cast<void*>(idle_routine));
    EXPECT_GE(g_idle_calls, 1);
}

// --- robustness

// Four threads post 25,000 events each to one window: every event reaches the body once,
// in order per thread. Each poster waits for the body to take its batch of 500 before it
// posts the next, so the queue stays short of its 4096 limit. Event number 100000 * (t + 1)
// + i is poster t's event i.
struct Flood {
    static constexpr int kThreads = 4;
    static constexpr int kPerThread = 25000;
    static constexpr int kBatch = 500;
    int target_thread = 0;
    HANDLE batch_taken[kThreads] = {};
    volatile LONG poster_failures = 0;
};

struct FloodPoster {
    Flood* flood;
    int index;
};

DWORD WINAPI flood_from_thread(void* argument) {
    auto* poster = static_cast<FloodPoster*>(argument);
    Flood& flood = *poster->flood;
    AttachThreadToTessel(1);
    for (int i = 0; i < Flood::kPerThread; ++i) {
        Tsl$POST(100000 * (poster->index + 1) + i, 0, flood.target_thread, 0);
        if (i % Flood::kBatch == Flood::kBatch - 1 &&
            WaitForSingleObject(flood.batch_taken[poster->index], 30000) != WAIT_OBJECT_0) {
            InterlockedIncrement(&flood.poster_failures);
            break;
        }
    }
    AttachThreadToTessel(0);
    return 0;
}

TEST(WindowLoop, AHundredThousandEventsFromFourThreadsArriveOnceInOrder) {
    Flood flood;
    const DWORD started = GetTickCount();
    flood.target_thread = Tsl$THREAD();
    for (HANDLE& taken : flood.batch_taken) taken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    FloodPoster posters[Flood::kThreads];
    HANDLE threads[Flood::kThreads] = {};
    int next[Flood::kThreads] = {};
    int out_of_order = 0, foreign = 0, received = 0;
    Sample sample;
    run_sample(sample, [&](Sample&, int event, int) {
        if (event == 515) {
            for (int t = 0; t < Flood::kThreads; ++t) {
                posters[t] = {&flood, t};
                threads[t] = CreateThread(nullptr, 0, flood_from_thread, &posters[t], 0, nullptr);
            }
        } else if (event >= 100000) {
            int t = event / 100000 - 1, i = event % 100000;
            if (t < 0 || t >= Flood::kThreads) {
                ++foreign;
            } else {
                if (i != next[t]) ++out_of_order;
                next[t] = i + 1;
                if (i % Flood::kBatch == Flood::kBatch - 1) SetEvent(flood.batch_taken[t]);
            }
            if (++received == Flood::kThreads * Flood::kPerThread) Tsl$POST(513, 0, 0, 0);
        }
        // The passes are not kept: only their count matters here.
        if (sample.passes.size() > 1000) sample.passes.clear();
        return 0;
    }, "P1$SAMPLE", 100000);
    for (HANDLE thread : threads) {
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(thread);
    }
    for (HANDLE taken : flood.batch_taken) CloseHandle(taken);
    EXPECT_FALSE(sample.expired) << "received " << received;
    std::printf("%d events in %lu ms\n", received, static_cast<unsigned long>(GetTickCount() - started));
    EXPECT_EQ(flood.poster_failures, 0);
    EXPECT_EQ(received, Flood::kThreads * Flood::kPerThread);
    EXPECT_EQ(out_of_order, 0);
    EXPECT_EQ(foreign, 0);
    for (int t = 0; t < Flood::kThreads; ++t) EXPECT_EQ(next[t], Flood::kPerThread) << "thread " << t;
}

using t60test::committed_bytes;
using t60test::handle_count;

// A procedure whose window stays open while it leaves `count` loops on it, each by a
// _longjmp out of the loop's first pass (an event it posts itself before the loop).
__attribute__((noinline)) void leave_loops_on_one_window(int count) {
    TslWindow* window = nullptr;
    char name[20];
    int32_t amount = 0;
    std::memset(name, ' ', sizeof name);
    Tsl$pwopen(&window, kKey, "P1$SAMPLE", name, &amount, nullptr);
    Tsl$OPENwindow(window);
    for (int i = 0; i < count; ++i) {   // not changed between a setjmp and its longjmp
        jmp_buf exit_point;
        if (setjmp(exit_point) == 0) {
            Tsl$POST(1023, 0, 0, 0);
            Tsl$StartEventLoop();
            do {
                longjmp(exit_point, 1);
            } while (!Tsl$EndEventLoop(0));
        }
        Tsl$EndEventLoops(0);
    }
    Tsl$freewindow(window);
}

// Leaving a thousand loops by _longjmp keeps the process's memory and handles flat:
// abandoned pumps unwind, their passes' events go, nothing is held for them. (Each
// window opened keeps its copy of the window structure in the dump base, so the window
// is opened once here.)
TEST(WindowLoop, AThousandLoopsLeftByLongjmpKeepMemoryAndHandlesFlat) {
    leave_loops_on_one_window(100);
    SIZE_T memory = committed_bytes();
    DWORD handles = handle_count();
    DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    leave_loops_on_one_window(1000);
    EXPECT_EQ(handle_count(), handles);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
    EXPECT_LT(committed_bytes(), memory + 64 * 1024) << "grew by " << committed_bytes() - memory;
    // Both ways out (window closed first or not) leave the thread as it was.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(leave_by_longjmp(i % 2 == 0), 1) << i;
        EXPECT_EQ(Tsl$EVENT(), 0);
    }
}

// Enter in a changed entry completes it, then presses the default button.
TEST(WindowLoop, EnterInAChangedEntryAcceptsItThenTheDefaultButton) {
    Sample sample;
    bool typed = false;
    std::string name_taken;
    run_sample(sample, [&](Sample& s, int event, int feq) {
        if (event == 518 && !typed) {
            typed = true;
            Tsl$SELECT(2, 0, 0);
            HWND entry = s.control(2);
            PostMessageA(entry, WM_CHAR, 'C', 1);
            PostMessageA(entry, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageA(entry, WM_KEYUP, VK_RETURN, 0xC0000001);
        } else if (event == 1 && feq == 2) {
            name_taken.assign(s.name, 1);
        } else if (event == 1 && feq == 4) {
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_EQ(name_taken, "C");
    EXPECT_EQ(without_focus(sample.passes), (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1, 2, 0}, {1, 4, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

// Tab moves the focus to the next control, completing the changed entry it leaves.
TEST(WindowLoop, TabLeavesAChangedEntryForTheNextControl) {
    Sample sample;
    bool typed = false;
    bool next_focused = false;
    run_sample(sample, [&](Sample& s, int event, int feq) {
        if (event == 518 && !typed) {
            typed = true;
            Tsl$SELECT(2, 0, 0);
            HWND entry = s.control(2);
            PostMessageA(entry, WM_CHAR, 'D', 1);
            PostMessageA(entry, WM_KEYDOWN, VK_TAB, 1);
            PostMessageA(entry, WM_KEYUP, VK_TAB, 0xC0000001);
        } else if (event == 1 && feq == 2) {
            next_focused = GetFocus() == s.control(3);
            Tsl$POST(513, 0, 0, 0);
        }
        return 0;
    });
    ASSERT_FALSE(sample.expired) << show(sample.passes);
    EXPECT_TRUE(next_focused);
    EXPECT_EQ(sample.name[0], 'D');
    EXPECT_EQ(without_focus(sample.passes), (std::vector<Pass>{{515, 0, 0}, {561, 0, 0}, {1, 2, 0}, {513, 0, 0}}))
        << show(sample.passes);
}

TEST(WindowLoop, EventAndFieldOutsideAnyLoopAreZero) {
    EXPECT_EQ(Tsl$EVENT(), 0);
    EXPECT_EQ(Tsl$FIELD(), 0);
}

}  // namespace

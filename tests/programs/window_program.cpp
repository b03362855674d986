// window_program.cpp - window opens that must end in a runtime error or the "System
// Error" box; the scenario is the first argument:
//   reopen              a window opened twice (535)
//   owner-closed        an owner that is not open (510)
//   owner-report        a report as the owner (510)
//   refuse-window       the window's Win32 window cannot be made (529)
//   refuse-control      a control's Win32 window cannot be made ("System Error")
//   second-application  a second APPLICATION frame (526)
//   refuse-application  the frame's Win32 window cannot be made (528)
//   mdi-alone           an MDI child with no APPLICATION open (530)
//   mdi-frame-thread    an MDI child on the APPLICATION's own thread (532)
//   refuse-mdi          the MDI child's Win32 window cannot be made (533)
//   property-unopened   a property of a window that was made but never opened (536)
//   property-no-target  a property of the target window with no window open (536)
//   property-closed     a property of a window that was opened and closed (536)
//   property-freed      a property of a window that was opened and freed; the freed
//                       window's close and free again first (ignored) (536)
//   property-foreign    a property of a number that was never a window (536)
//   loop-no-window      an ACCEPT loop with no window open (537)
//   post-report-control an event posted to a control of a report (522)
// Each prints "reached" when the runtime let it go on past the failing call.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "support/program_module.h"
#include "window/window_fixture.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;
const char* g_scenario = "";
const char kKey[] = "WinTests$Layouts";

TslWindow* make(void (T60_CALL *maker)(TslWindow**, const char*, const char*, ...), const char* label) {
    TslWindow* window = nullptr;
    maker(&window, kKey, label, nullptr);
    return window;
}

bool is(const char* name) { return std::strcmp(g_scenario, name) == 0; }

TslWindow* g_child;
DWORD WINAPI open_child(void*) {
    AttachThreadToTessel(1);
    t60_internal_refuse_window_creation(0);
    Tsl$OPENwindow(g_child);
    return 0;
}

void T60_CALL program_main() {
    if (is("reopen")) {
        TslWindow* window = make(Tsl$pwopen, "STACK:1");
        Tsl$OPENwindow(window);
        Tsl$OPENwindow(window);
    } else if (is("owner-closed")) {
        TslWindow* owner = make(Tsl$pwopen, "STACK:1");
        Tsl$OPENowned(make(Tsl$pwopen, "STACK:2"), owner);
    } else if (is("owner-report")) {
        TslWindow* report = make(Tsl$propen, "REPORT");
        Tsl$OPENwindow(report);
        Tsl$OPENowned(make(Tsl$pwopen, "STACK:2"), report);
    } else if (is("refuse-window")) {
        t60_internal_refuse_window_creation(0);
        Tsl$OPENwindow(make(Tsl$pwopen, "STACK:1"));
    } else if (is("refuse-control")) {
        t60_internal_refuse_window_creation(1);
        Tsl$OPENwindow(make(Tsl$pwopen, "STACK:1"));
    } else if (is("second-application")) {
        Tsl$OPENwindow(make(Tsl$paopen, "MDI:FRAME"));
        Tsl$OPENwindow(make(Tsl$paopen, "MDI:FRAME"));
    } else if (is("refuse-application")) {
        t60_internal_refuse_window_creation(0);
        Tsl$OPENwindow(make(Tsl$paopen, "MDI:FRAME"));
    } else if (is("mdi-alone")) {
        Tsl$OPENwindow(make(Tsl$pmopen, "MDI:CHILD"));
    } else if (is("mdi-frame-thread")) {
        Tsl$OPENwindow(make(Tsl$paopen, "MDI:FRAME"));
        Tsl$OPENwindow(make(Tsl$pmopen, "MDI:CHILD"));
    } else if (is("refuse-mdi")) {
        Tsl$OPENwindow(make(Tsl$paopen, "MDI:FRAME"));
        g_child = make(Tsl$pmopen, "MDI:CHILD");
        HANDLE thread = CreateThread(nullptr, 0, open_child, nullptr, 0, nullptr);
        // The child's creation talks to the frame's client on this thread.
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        }
    } else if (is("loop-no-window")) {
        Tsl$StartEventLoop();
    } else if (is("post-report-control")) {
        TslWindow* report = make(Tsl$propen, "REPORT");
        Tsl$OPENwindow(report);
        Tsl$SETTARGET(report, 0);
        Tsl$POST(1, 1, 0, 0);
    } else if (is("property-unopened") || is("property-no-target") || is("property-closed") ||
               is("property-freed") || is("property-foreign")) {
        TslWindow* window = make(Tsl$pwopen, "STACK:1");
        if (is("property-closed") || is("property-freed")) {
            Tsl$OPENwindow(window);
            Tsl$CLOSEwindow(window);
        }
        if (is("property-freed")) {
            Tsl$freewindow(window);
            // The program's WINDOW variable still holds the freed object's address.
            Tsl$CLOSEwindow(window);
            Tsl$freewindow(window);
        }
        static char not_a_window[512];
        if (is("property-foreign")) window = reinterpret_cast<TslWindow*>(not_a_window);
        Tsl$PushLong(31744);   // Text
        Tsl$GetPropS(0, 0, is("property-no-target") ? 0 : static_cast<int>(reinterpret_cast<intptr_t>(window)));
    }
    std::printf("reached\n");
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    g_scenario = argc > 1 ? argv[1] : "";
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    if (__sysinit(nullptr, &g_record, nullptr)) {
        __sysstart(program_main);
        Wsl$CloseDown();
    }
    _exit(0);
}

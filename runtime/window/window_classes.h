// window_classes.h - the runtime's Win32 window classes, and how each of their windows
// names its object.
#pragma once
#include <windows.h>
#include <cstdint>

namespace t60 {

class screen;
class control;

// Every Win32 window of a window or a control carries its object three ways: in its
// window extra bytes (at the class's object offset; what the runtime's own procedures
// read on every message), as the window property "tsl_pfield" (for other code), and as
// the answer to the registered message "TW_QUERY_PSCREEN" (window objects) or
// "TW_QUERY_PFIELD" (control objects). The object pointer is also the creation
// parameter of CreateWindowEx; the window's procedure stores it at WM_NCCREATE.
extern const char kObjectProperty[];
UINT query_screen_message();
UINT query_field_message();

// One Win32 class of the runtime, registered once per process by init().
//   Superclassed (base given): the base class's style, cursor, brush and procedure are
//   kept; the extra bytes grow by one pointer, the object's, placed after the base's.
//   Own (no base): the class style and brush given here, DefWindowProcA behind it.
//   Generated (name null): registered as "TslWin" + the hexadecimal address of this
//   record + "_" + a process-wide serial number, so each registration has its own name.
struct classinfo {
    const char* name;
    const char* base;
    WNDPROC procedure;
    UINT own_style;
    int own_brush;               // system colour + 1 for own classes, 0 for none
    // Set by init():
    INIT_ONCE once;
    ATOM atom;                   // 0 until registered
    WNDPROC base_procedure;
    int object_offset;
    char generated_name[40];

    bool init();
    bool registered() const { return atom != 0; }
    const char* class_name() const { return name ? name : generated_name; }
};

// The control classes, one per control kind's class name.
enum class ControlClass : int {
    Prompt, Button, Check, Radio, Option, Group, Text, Progress,
    Edit, Drop, List, String, Graphic, Region, Sheet, Tab, RichText, Count
};
classinfo& control_class(ControlClass which);

// The top-level classes: plain windows, MDI children, APPLICATION frames.
enum class FrameClass : int { Window, MdiChild, Application, Count };
classinfo& frame_class(FrameClass which);

// The runtime's other classes ("TslAslNonMDIClient", "TslTimerWinClass",
// "TslDDEWinClass", "TslPopup", "TslReportClass"), registered together once.
enum class RuntimeClass : int { NonMdiClient, Timer, Dde, Popup, Report, Count };
classinfo& runtime_class(RuntimeClass which);
bool register_runtime_classes();

// The object a runtime window carries (null for other windows, or before WM_NCCREATE).
control* control_of(HWND window);
screen* screen_of(HWND window);

// The serial number of the last generated registration (0 before the first).
long last_class_serial();

// Test seam: after `after` more runtime windows have been created, the next one refuses
// to be (its WM_NCCREATE fails), as if the system could not make it; -1: none refuses.
void refuse_window_creation(int after);
bool take_creation_refusal();

}  // namespace t60

// window_classes.cpp - registering the runtime's window classes, and the procedures
// that hand each message to the window's object.
#include "window/window_classes.h"
#include <commctrl.h>
#include <cstdio>
#include "kernel/process_state.h"
#include "window/control.h"
#include "window/screen.h"
#include "window/window_events.h"

namespace t60 {

// The window property under which store_object also keeps each object, beside the extra bytes.
const char kObjectProperty[] = "tsl_pfield";

namespace {

constexpr UINT kControlStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
constexpr int kFace = COLOR_BTNFACE + 1;

// Registered message numbers, 0 until register_messages has run. The procedures also test them for
// nonzero, so message 0 is never taken for a query.
UINT g_query_screen;
UINT g_query_field;
INIT_ONCE g_messages_once = INIT_ONCE_STATIC_INIT;
volatile LONG g_class_serial;
// Creations left before one is refused; negative means none is refused.
volatile LONG g_creations_before_refusal = -1;

BOOL CALLBACK register_messages(PINIT_ONCE, PVOID, PVOID*) {
    g_query_screen = RegisterWindowMessageA("TW_QUERY_PSCREEN");
    g_query_field = RegisterWindowMessageA("TW_QUERY_PFIELD");
    return TRUE;
}

// Reads the pointer in the window's extra bytes at the class's offset. It is 0 until WM_NCCREATE
// stores one, since extra bytes start zeroed.
void* object_in(HWND window, const classinfo& info) {
    return reinterpret_cast<void*>(GetWindowLongPtrA(window, info.object_offset));
}

void store_object(HWND window, const classinfo& info, void* object) {
    SetWindowLongPtrA(window, info.object_offset, reinterpret_cast<LONG_PTR>(object));
    SetPropA(window, kObjectProperty, object);
}

// One procedure per class, so that a message that arrives before the object is known
// still reaches the right base procedure.
template <ControlClass Which>
LRESULT CALLBACK control_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
template <FrameClass Which>
LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK runtime_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}


// Superclassed entries give 0 style and brush, which register_class does not use. The last five
// fields are filled by init().
#define T60_CONTROL_CLASS(id, name, base, style, brush) \
    {name, base, control_procedure<ControlClass::id>, style, brush, INIT_ONCE_STATIC_INIT, 0, nullptr, 0, {}}

// Kinds with a system class superclass it; the others are the runtime's own, painted
// by their objects. ENTRY and SPIN edit through the system's edit control, LIST
// through its list box, COMBO and DROPLIST through its combo box and SHEET through
// its tab control, and the rich-text control through the system's rich edit control:
// their objects add the runtime's behaviour on top.
classinfo g_control_classes[] = {
    T60_CONTROL_CLASS(Prompt, "TslPrompt", "Static", 0, 0),
    T60_CONTROL_CLASS(Button, "TslButton", "button", 0, 0),
    T60_CONTROL_CLASS(Check, "TslCheck", "button", 0, 0),
    T60_CONTROL_CLASS(Radio, "TslRadio", "button", 0, 0),
    T60_CONTROL_CLASS(Option, "TslOption", "Button", 0, 0),
    T60_CONTROL_CLASS(Group, "TslGroup", "Button", 0, 0),
    T60_CONTROL_CLASS(Text, "TslText", "edit", 0, 0),
    T60_CONTROL_CLASS(Progress, "TslProgress", PROGRESS_CLASSA, 0, 0),
    T60_CONTROL_CLASS(Edit, "TslEdit", "Edit", 0, 0),
    T60_CONTROL_CLASS(Drop, "TslDrop", "ComboBox", 0, 0),
    T60_CONTROL_CLASS(List, "TslList", "ListBox", 0, 0),
    T60_CONTROL_CLASS(String, "TslString", nullptr, kControlStyle, kFace),
    T60_CONTROL_CLASS(Graphic, "TslGraphic", nullptr, kControlStyle, kFace),
    T60_CONTROL_CLASS(Region, "TslRegion", nullptr, kControlStyle, 0),
    T60_CONTROL_CLASS(Sheet, "TslSheet", WC_TABCONTROLA, 0, 0),
    T60_CONTROL_CLASS(Tab, "TslTab", nullptr, kControlStyle, 0),
    T60_CONTROL_CLASS(RichText, "TslRTF", "RichEdit20A", 0, 0),
};
// control_procedure indexes this table by its enum value, so the entries must stay in ControlClass
// order.
static_assert(sizeof g_control_classes / sizeof *g_control_classes ==
              static_cast<int>(ControlClass::Count));

#define T60_FRAME_CLASS(id) \
    {nullptr, nullptr, frame_procedure<FrameClass::id>, CS_DBLCLKS, kFace, INIT_ONCE_STATIC_INIT, 0, nullptr, 0, {}}

// Frame classes have no name and no base. Each gets a generated name, CS_DBLCLKS and the face
// brush.
classinfo g_frame_classes[] = {
    T60_FRAME_CLASS(Window),
    T60_FRAME_CLASS(MdiChild),
    T60_FRAME_CLASS(Application),
};

#define T60_RUNTIME_CLASS(name, brush) \
    {name, nullptr, runtime_procedure, 0, brush, INIT_ONCE_STATIC_INIT, 0, nullptr, 0, {}}

// These use runtime_procedure, which stores no object and hands every message to DefWindowProcA.
classinfo g_runtime_classes[] = {
    T60_RUNTIME_CLASS("TslAslNonMDIClient", COLOR_APPWORKSPACE + 1),
    T60_RUNTIME_CLASS("TslTimerWinClass", 0),
    T60_RUNTIME_CLASS("TslDDEWinClass", 0),
    T60_RUNTIME_CLASS("TslPopup", kFace),
    T60_RUNTIME_CLASS("TslReportClass", COLOR_WINDOW + 1),
};

template <ControlClass Which>
LRESULT CALLBACK control_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    classinfo& info = g_control_classes[static_cast<int>(Which)];
    auto* object = static_cast<control*>(object_in(window, info));
    if (message == WM_NCCREATE) {
        // A refusal makes WM_NCCREATE fail, so CreateWindowEx returns null and the object is never
        // stored or attached.
        if (take_creation_refusal()) return FALSE;
        // The object comes from CreateWindowEx's creation parameter. With none, the window runs on
        // its base procedure alone.
        object = static_cast<control*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
        if (object) {
            store_object(window, info, object);
            object->attach(window);
        }
    } else if (message == g_query_field && g_query_field) {
        return reinterpret_cast<LRESULT>(object);
    }
    LRESULT result;
    // A message the object's route takes returns its result without reaching the base procedure.
    if (object && object->route(message, wparam, lparam, result)) return result;
    result = CallWindowProcA(info.base_procedure, window, message, wparam, lparam);
    // Only after the base procedure has seen WM_NCDESTROY is the slot cleared, so no later message
    // reaches the object. The object is then told it has lost its window.
    if (message == WM_NCDESTROY && object) {
        SetWindowLongPtrA(window, info.object_offset, 0);
        object->detach();
    }
    // A control that takes the focus reports that it is being selected.
    if (message == WM_SETFOCUS && object && object->window && object->window->hwnd)
        SendMessageA(object->window->hwnd, kSelectingMessage, 0, reinterpret_cast<LPARAM>(object));
    return result;
}

template <FrameClass Which>
LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    classinfo& info = g_frame_classes[static_cast<int>(Which)];
    auto* object = static_cast<screen*>(object_in(window, info));
    if (message == WM_NCCREATE) {
        if (take_creation_refusal()) return FALSE;
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
        void* parameter = create->lpCreateParams;
        // An MDI child's creation parameter is the MDICREATESTRUCT that carries it.
        if (create->dwExStyle & WS_EX_MDICHILD)
            parameter = parameter ? reinterpret_cast<void*>(
                                        static_cast<MDICREATESTRUCTA*>(parameter)->lParam)
                                  : nullptr;
        // A plain window's object is lpCreateParams itself. An MDI child's object is the lParam of
        // the MDICREATESTRUCT, or null when that is missing.
        object = static_cast<screen*>(parameter);
        if (object) {
            store_object(window, info, object);
            object->attach(window);
        }
    } else if (message == g_query_screen && g_query_screen) {
        return reinterpret_cast<LRESULT>(object);
    }
    LRESULT result;
    // Without an object, an MDI child must fall back on DefMDIChildProcA rather than
    // DefWindowProcA.
    if (object) {
        if (object->route(message, wparam, lparam, result)) return result;
        // Unrouted messages go to the window object's own default procedure, not to
        // base_procedure.
        result = object->default_procedure(window, message, wparam, lparam);
    } else if (Which == FrameClass::MdiChild) {
        result = DefMDIChildProcA(window, message, wparam, lparam);
    } else {
        result = DefWindowProcA(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY && object) {
        SetWindowLongPtrA(window, info.object_offset, 0);
        object->detach();
    }
    return result;
}

// The common controls' classes exist once comctl32 has been asked for them.
INIT_ONCE g_common_controls_once = INIT_ONCE_STATIC_INIT;
// Asks comctl32 for the progress, tab and up-down classes. It always returns TRUE, so it runs once
// whether or not it succeeds.
BOOL CALLBACK init_common_controls(PINIT_ONCE, PVOID, PVOID*) {
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_PROGRESS_CLASS | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    return TRUE;
}

BOOL CALLBACK register_class(PINIT_ONCE, PVOID parameter, PVOID*) {
    // The procedures answer the query messages from their first window on.
    InitOnceExecuteOnce(&g_messages_once, register_messages, nullptr, nullptr);
    auto* info = static_cast<classinfo*>(parameter);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    if (info->base) {
        // A base class that cannot be found leaves atom 0 while the once block still completes, so
        // init() reports false from then on without retrying.
        if (!GetClassInfoExA(nullptr, info->base, &wc)) return TRUE;
        info->base_procedure = wc.lpfnWndProc;
        // Dropping CS_GLOBALCLASS registers the superclass under the library instance set below
        // instead of globally.
        wc.style &= ~CS_GLOBALCLASS;
    } else {
        info->base_procedure = DefWindowProcA;
        wc.style = info->own_style;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(info->own_brush));
    }
    // The object pointer goes after the base class's own extra bytes, which the base procedure
    // keeps using.
    info->object_offset = wc.cbWndExtra;
    wc.cbWndExtra += sizeof(void*);
    wc.lpfnWndProc = info->procedure;
    wc.hInstance = g_process.library_instance;
    if (!info->name) {
        // The first generated name is "TslWin", then this record's address in hexadecimal, then
        // "_1".
        long serial = InterlockedIncrement(&g_class_serial);
        std::snprintf(info->generated_name, sizeof info->generated_name, "TslWin%lX_%ld",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info)), serial);
    }
    wc.lpszClassName = info->class_name();
    // RegisterClassExA gives 0 on failure, which registered() then reports.
    info->atom = RegisterClassExA(&wc);
    return TRUE;
}

}  // namespace

bool classinfo::init() {
    // The progress and tab classes must exist before GetClassInfoExA in register_class can find
    // them.
    if (base && (lstrcmpA(base, PROGRESS_CLASSA) == 0 || lstrcmpA(base, WC_TABCONTROLA) == 0))
        InitOnceExecuteOnce(&g_common_controls_once, init_common_controls, nullptr, nullptr);
    // The rich edit control's class exists once its library is loaded (for the process).
    if (base && lstrcmpA(base, "RichEdit20A") == 0 && !GetModuleHandleA("riched20.dll"))
        LoadLibraryA("riched20.dll");
    // Passes this record to register_class. Concurrent callers wait, and later calls return the
    // first result.
    InitOnceExecuteOnce(&once, register_class, this, nullptr);
    return registered();
}

UINT query_screen_message() {
    InitOnceExecuteOnce(&g_messages_once, register_messages, nullptr, nullptr);
    return g_query_screen;
}

UINT query_field_message() {
    InitOnceExecuteOnce(&g_messages_once, register_messages, nullptr, nullptr);
    return g_query_field;
}

classinfo& control_class(ControlClass which) { return g_control_classes[static_cast<int>(which)]; }
classinfo& frame_class(FrameClass which) { return g_frame_classes[static_cast<int>(which)]; }
classinfo& runtime_class(RuntimeClass which) { return g_runtime_classes[static_cast<int>(which)]; }

bool register_runtime_classes() {
    bool all = true;
    // init() is called before the && so every class is tried even after one fails. The result is
    // true only if all of them registered.
    for (classinfo& info : g_runtime_classes) all = info.init() && all;
    return all;
}

control* control_of(HWND window) {
    // Windows are matched by class atom, so only windows of the control classes give an object.
    // Atom 0 is excluded first because unregistered entries hold 0.
    ATOM atom = window ? static_cast<ATOM>(GetClassWord(window, GCW_ATOM)) : 0;
    if (!atom) return nullptr;
    for (classinfo& info : g_control_classes)
        if (info.atom == atom) return static_cast<control*>(object_in(window, info));
    return nullptr;
}

// Works as control_of does, over the frame classes.
screen* screen_of(HWND window) {
    ATOM atom = window ? static_cast<ATOM>(GetClassWord(window, GCW_ATOM)) : 0;
    if (!atom) return nullptr;
    for (classinfo& info : g_frame_classes)
        if (info.atom == atom) return static_cast<screen*>(object_in(window, info));
    return nullptr;
}

long last_class_serial() { return g_class_serial; }

// Sets the count outright. A negative value turns refusal off.
void refuse_window_creation(int after) { InterlockedExchange(&g_creations_before_refusal, after); }

// Each creation decrements the count with a compare-exchange, retrying if another thread changed
// it, and only the one that finds 0 is refused. With after = 2, the steps 2 to 1 and 1 to 0 pass,
// 0 to -1 refuses, and from -1 on nothing is refused.
bool take_creation_refusal() {
    for (;;) {
        LONG left = g_creations_before_refusal;
        if (left < 0) return false;
        if (InterlockedCompareExchange(&g_creations_before_refusal, left - 1, left) == left) return left == 0;
    }
}

}  // namespace t60

// faults.cpp - raising the runtime's exceptions and reporting the unhandled ones.
#include "kernel/faults.h"
#include <windows.h>
#include "t60runx.h"

namespace t60 {

volatile uint32_t g_fault_flags;

[[noreturn]] static void raise_runtime_exception(uint32_t code) {
    ULONG_PTR argument = code;
    RaiseException(kRuntimeException, EXCEPTION_NONCONTINUABLE, 1, &argument);
    // A non-continuable exception cannot come back here; if a handler tries, end.
    ExitProcess(2);
}

void raise_internal_fault(InternalFault fault) {
    InterlockedOr(reinterpret_cast<volatile LONG*>(&g_fault_flags), static_cast<LONG>(fault));
    raise_runtime_exception(fault);
}

void raise_stack_fault(StackFault fault) { raise_runtime_exception(fault); }

static LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter;
static volatile LONG g_reporting;

// A fault raised while a fault is being reported (inside a FatalErrorHook, say) never
// reaches the outermost handler: the system ends the process with the raw exception
// code instead. The report is under way by then, so such a fault ends it with code 2.
static LONG WINAPI fault_while_reporting(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode == kRuntimeException) ExitProcess(2);
    return EXCEPTION_CONTINUE_SEARCH;
}

static LONG WINAPI outermost_handler(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != kRuntimeException || record->NumberParameters < 1)
        return g_previous_filter ? g_previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
    uint32_t code = static_cast<uint32_t>(record->ExceptionInformation[0]);
    FaultReport report = describe_fault(code);
    char text[160];
    wsprintfA(text, "%s (fault 0x%08lX)", report.text, static_cast<unsigned long>(code));
    OutputDebugStringA(text);
    if (InterlockedExchange(&g_reporting, 1) == 0) {
        AddVectoredExceptionHandler(1, fault_while_reporting);
        Tsl$rterr(report.error_code, text);
    }
    ExitProcess(2);
}

void install_fault_handler() {
    LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(outermost_handler);
    if (previous != outermost_handler) g_previous_filter = previous;
}

void remove_fault_handler() { SetUnhandledExceptionFilter(g_previous_filter); }

}  // namespace t60

// window_sample.cpp - opens the sample window (one control of each kind, from
// samples/window_sample.wnd) and shows it, for the README's screenshot.
//
//   window_sample.exe [SECONDS]
//
// Starts through __sysinit and __sysstart, opens the window with Tsl$pwopen and
// Tsl$OPENwindow, shows it, and prints "ready X Y WIDTH HEIGHT" (the window's place on
// the screen) once everything is painted; then keeps answering messages for SECONDS
// (10 by default) and closes it again through Tsl$CLOSEwindow and Tsl$freewindow.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "t60runx.h"

namespace {

struct Template {
    TemplateHeader header;
    int unused;
};
__attribute__((section(".twtls"))) Template g_template = {{-1, nullptr}, 0};
ModuleRecord g_record;
int g_seconds = 10;

// The window's USE variables, in record order.
char g_name[30];
uint8_t g_paid = 1;
double g_amount = 12.5;
int32_t g_count = 1234;
char g_delivery[10] = "Courier";
char g_note[100];
char g_list[10];
char g_combo[10];
char g_colour[10];
char g_shade[10];
uint16_t g_progress = 60;
int32_t g_page = 1;

void fill(char* field, size_t size, const char* text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text, std::strlen(text));
}

void pump_until(DWORD deadline) {
    for (;;) {
        DWORD now = GetTickCount();
        if (static_cast<LONG>(deadline - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline - now, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

void T60_CALL sample_main() {
    fill(g_name, sizeof g_name, "Ada Lovelace");
    fill(g_note, sizeof g_note, "Shown through its USE variable");
    fill(g_list, sizeof g_list, "Second");
    fill(g_combo, sizeof g_combo, "Typed");
    fill(g_colour, sizeof g_colour, "Red");
    fill(g_shade, sizeof g_shade, "Blue");
    TslWindow* window = nullptr;
    Tsl$pwopen(&window, "WindowSample$Sample01", "SAMPLE", g_name, &g_paid, &g_amount, &g_count, g_delivery, g_note,
               g_list, g_combo, g_colour, g_shade, &g_progress, &g_page, nullptr);
    Tsl$OPENwindow(window);
    HWND hwnd = static_cast<HWND>(Wsl$Screen2Hwnd(window));
    // The window's event loop would show it; this sample has none.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump_until(GetTickCount() + 200);
    GdiFlush();
    RECT place;
    GetWindowRect(hwnd, &place);
    std::printf("ready %ld %ld %ld %ld\n", place.left, place.top, place.right - place.left,
                place.bottom - place.top);
    std::fflush(stdout);
    pump_until(GetTickCount() + static_cast<DWORD>(g_seconds) * 1000);
    Tsl$CLOSEwindow(window);
    Tsl$freewindow(window);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_seconds = std::atoi(argv[1]);
    g_record = ModuleRecord{};
    auto* start = reinterpret_cast<uint8_t*>(&g_template);
    g_record.tls_start = start;
    g_record.tls_init_end = g_record.tls_zero_start = g_record.tls_end = start + sizeof g_template;
    g_record.is_program = 1;
    g_record.version = 6100;
    g_template.header.record = &g_record;
    if (__sysinit(nullptr, &g_record, nullptr)) {
        __sysstart(sample_main);
        Wsl$CloseDown();
    }
    _exit(0);
}

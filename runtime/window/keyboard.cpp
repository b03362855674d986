// keyboard.cpp - the keyboard state that events carry, the process-wide key aliases and
// the idle routine, with their exports: KEYCHAR, SETKEYCHAR, KEYSTATE, KEYBOARD, ASK,
// ALIAS, PRESSKEY, YIELD and IDLE.
#include <windows.h>
#include <mutex>
#include <unordered_map>
#include "kernel/hooks.h"
#include "kernel/thread_context.h"
#include "t60runx.h"
#include "window/window_events.h"

namespace t60 {

namespace {

// YIELD forwards each timer message to its window as this message.
constexpr UINT kTimerForWindowMessage = 0xB016;

// Key aliases: a key code (with its shift bits) stands for another. Process-wide.
std::mutex g_alias_lock;
// Keys are kept to 11 bits: the low byte is the virtual key, and 0x100, 0x200 and 0x400 are shift,
// control and alt, as character_of reads them.
std::unordered_map<uint32_t, uint32_t> g_aliases;

}  // namespace

// Only the low 11 bits are looked up and replaced; higher bits pass through, so with 0x170 aliased
// to 0x171, code 0x1170 becomes 0x1171. An empty table returns the code unchanged.
uint32_t key_alias(uint32_t code) {
    std::lock_guard<std::mutex> lock(g_alias_lock);
    if (g_aliases.empty()) return code;
    auto found = g_aliases.find(code & 0x7FF);
    return found == g_aliases.end() ? code : (code & ~0x7FFu) | (found->second & 0x7FF);
}

// The idle routine runs only on the main thread's own context; the result says whether it ran.
bool call_idle_routine() {
    MainThreadContext* main = main_context();
    if (!main || current_context() != main || !main->idle_routine) return false;
    main->idle_routine();
    return true;
}

}  // namespace t60

using namespace t60;

namespace {

// The character a key code gives with its shift bits (0 when none).
uint8_t character_of(uint32_t code) {
    // The keyboard state is built from the code's shift bits alone, so the live keyboard does not
    // affect the result. Output that is not exactly one character, such as a dead key, gives 0.
    BYTE state[256] = {};
    if (code & 0x100) state[VK_SHIFT] = 0x80;
    if (code & 0x200) state[VK_CONTROL] = 0x80;
    if (code & 0x400) state[VK_MENU] = 0x80;
    UINT key = code & 0xFF;
    WORD out[2] = {0, 0};
    int made = ToAscii(key, MapVirtualKeyA(key, MAPVK_VK_TO_VSC), state, out, 0);
    return made == 1 ? static_cast<uint8_t>(out[0]) : 0;
}

}  // namespace

extern "C" {

// The current event's captured key is used first, else the thread's state. A character already set
// wins over translating the key code.
int T60_CALL Tsl$KEYCHAR(void) {
    Event* event = current_event();
    uint8_t character = event ? event->key_char : thread_keys().character;
    if (character) return character;
    return character_of(event ? event->key_code : thread_keys().code);
}

// Both the thread state and the current event are set, so KEYCHAR returns this character whichever
// source it reads.
void T60_CALL Tsl$SETKEYCHAR(int character) {
    thread_keys().character = static_cast<uint8_t>(character);
    if (Event* event = current_event()) event->key_char = static_cast<uint8_t>(character);
}

int T60_CALL Tsl$KEYSTATE(void) {
    Event* event = current_event();
    uint32_t code = event ? event->key_code : thread_keys().code;
    // Only bit 0x800 comes from the stored code; the shift bits come from the live key state (high
    // bit: held down), and the lock bits come from its toggle bit.
    int state = static_cast<int>(code & 0x800);
    if (GetKeyState(VK_SHIFT) < 0) state |= 0x100;
    if (GetKeyState(VK_CONTROL) < 0) state |= 0x200;
    if (GetKeyState(VK_MENU) < 0) state |= 0x400;
    if (GetKeyState(VK_CAPITAL) & 1) state |= 0x1000;
    if (GetKeyState(VK_NUMLOCK) & 1) state |= 0x2000;
    if (GetKeyState(VK_SCROLL) & 1) state |= 0x4000;
    if (GetKeyState(VK_INSERT) & 1) state |= 0x8000;
    return state;
}

// The queue is only peeked and nothing is removed; a key down for the current window or any of its
// children counts.
int T60_CALL Tsl$KEYBOARD(void) {
    screen* window = current_window();
    if (!window || !window->hwnd) return 0;
    MSG message;
    for (UINT kind : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_SYSKEYDOWN)}) {
        if (PeekMessageA(&message, nullptr, kind, kind, PM_NOREMOVE | PM_NOYIELD) &&
            (message.hwnd == window->hwnd || IsChild(window->hwnd, message.hwnd)))
            return 1;
    }
    return 0;
}

// The pump runs until a key down arrives. That key is not dispatched; it is translated, and its
// WM_CHAR is pulled at once and given to pre_dispatch. On WM_QUIT the quit is posted again so an
// outer loop still sees it, and on -1 the function returns as well.
void T60_CALL Tsl$ASK(void) {
    MSG message;
    for (;;) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (pre_dispatch(message)) continue;
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
            TranslateMessage(&message);
            MSG typed;
            if (PeekMessageA(&typed, message.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE)) pre_dispatch(typed);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The key just read is copied into the current event so KEYCHAR and KEYSTATE report it.
    if (Event* event = current_event()) {
        const KeyState& keys = thread_keys();
        event->key_code = keys.code;
        event->key_char = keys.character;
        event->key_state = keys.state;
    }
}

void T60_CALL Tsl$ALIAS(int key, int new_key) {
    std::lock_guard<std::mutex> lock(g_alias_lock);
    // Both keys are masked to 11 bits; a second call for the same key replaces its alias.
    g_aliases[static_cast<uint32_t>(key) & 0x7FF] = static_cast<uint32_t>(new_key) & 0x7FF;
}

// The key goes to the control with the focus as the keyboard would send it: key down and
// key up; the pump's translation makes its character, unless the key is taken as an
// alert key.
void T60_CALL Tsl$PRESSKEY(int key) {
    // When no control has the focus, the key goes to the current window.
    HWND target = GetFocus();
    if (!target) {
        screen* window = current_window();
        target = window ? window->hwnd : nullptr;
    }
    if (!target) return;
    UINT vk = static_cast<UINT>(key) & 0xFF;
    // The scan code goes in lParam bits 16-23 with a repeat count of 1; the key up also sets bits
    // 30 and 31 (previous state down, key being released).
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(target, WM_KEYDOWN, vk, scan | 1);
    PostMessageA(target, WM_KEYUP, vk, scan | 0xC0000001);
}

// Releasing and retaking the runtime lock lets other runtime threads run; a thread without a
// context only gives up its time slice.
void T60_CALL Tsl$YIELD(void) {
    if (current_context()) {
        call_unlock_thread_hook();
        call_lock_thread_hook();
    } else {
        Sleep(0);
    }
    MSG message;
    // Timer messages without a window, such as the idle timer set with a null window, are removed
    // here without being forwarded; the idle routine is then called directly.
    while (PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (message.hwnd) SendMessageA(message.hwnd, kTimerForWindowMessage, message.wParam, message.lParam);
    call_idle_routine();
}

// The previous routine is returned so a caller can restore it. Seconds below 1 become 1, so 0
// gives a 1000 ms timer; a null procedure just stops the old timer.
void* T60_CALL Tsl$IDLE(void* procedure, int seconds) {
    MainThreadContext* main = main_context();
    if (!main) return nullptr;
    void* previous = reinterpret_cast<void*>(main->idle_routine);
    if (main->idle_timer) KillTimer(nullptr, main->idle_timer);
    main->idle_timer = 0;
    main->idle_routine = reinterpret_cast<void (*)()>(procedure);
    if (procedure) main->idle_timer = SetTimer(nullptr, 0, static_cast<UINT>(seconds > 0 ? seconds : 1) * 1000, nullptr);
    return previous;
}

}  // extern "C"

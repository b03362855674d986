// system_properties.cpp - the SYSTEM object's runtime-wide properties: the hook routines
// and the Threading switch. Window and control properties join this table later.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "kernel/hooks.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"

namespace t60 {
namespace {

constexpr int kSystemWindow = -1;
constexpr int kThreading = 31243;

struct HookProperty {
    int number;
    Hook hook;
};

const HookProperty kHookProperties[] = {
    {31284, Hook::Halt},        {31286, Hook::Stop},         {31287, Hook::Assert},
    {31288, Hook::FatalError},  {31292, Hook::Assert2},      {31294, Hook::UnlockThread},
    {31295, Hook::LockThread},  {31328, Hook::ThreadLocked},
};

const HookProperty* hook_property(int number) {
    for (const HookProperty& p : kHookProperties)
        if (p.number == number) return &p;
    return nullptr;
}

// A routine's address given as its decimal text (clipped); anything else is no routine.
void* routine_from_text(const DynStr& text) {
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

}  // namespace
}  // namespace t60

using namespace t60;

extern "C" {

void T60_CALL Tsl$SetPropS(int feq, int index, int window) {
    ValueStack& stack = thread_stack();
    DynStr value = pop_dynstr(stack);
    value.clip();
    int property = Tsl$PopLong();
    if (window != kSystemWindow) return;
    if (const HookProperty* p = hook_property(property)) {
        set_system_hook(p->hook, routine_from_text(value));
    } else if (property == kThreading) {
        set_threading_enabled(std::atoi(value.c_str()) != 0);
    }
}

void T60_CALL Tsl$GetPropS(int feq, int index, int window) {
    int property = Tsl$PopLong();
    ValueStack& stack = thread_stack();
    if (window == kSystemWindow) {
        if (const HookProperty* p = hook_property(property)) {
            void* routine = system_hook(p->hook);
            if (routine) {
                char text[16];
                std::snprintf(text, sizeof text, "%lu",
                              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(routine)));
                push_copy(stack, text, static_cast<uint32_t>(std::strlen(text)));
                return;
            }
        } else if (property == kThreading) {
            push_long(stack, threading_enabled() ? 1 : 0);
            return;
        }
    }
    push_slot(stack);
}

}  // extern "C"

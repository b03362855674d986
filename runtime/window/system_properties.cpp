// system_properties.cpp - the SYSTEM object (window argument -1 of the property
// functions): the hook routines, the Threading switch, the thread's target and the
// runtime-wide values read from the system.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include "kernel/hooks.h"
#include "t60runx.h"
#include "window/property.h"
#include "window/screen.h"

namespace t60 {
namespace {

struct HookProperty {
    int number;
    Hook hook;
};

// The hook routines by property number. LibHook,1 to LibHook,16 reach 0x7A30 to 0x7A3F
// and LibHook,18 reaches FileDialogAHook; ThreadLockedHook has only its own number.
const HookProperty kHookProperties[] = {
    {kPropColorDialogHook, Hook::ColorDialog},     {kPropFileDialogHook, Hook::FileDialog},
    {kPropFontDialogHook, Hook::FontDialog},       {kPropPrinterDialogHook, Hook::PrinterDialog},
    {kPropHaltHook, Hook::Halt},                   {kPropMessageHook, Hook::Message},
    {kPropStopHook, Hook::Stop},                   {kPropAssertHook, Hook::Assert},
    {kPropFatalErrorHook, Hook::FatalError},       {kPropSystemPropHook, Hook::SystemProp},
    {kPropAssertHook2, Hook::Assert2},             {kPropInitAStringHook, Hook::InitAString},
    {kPropUnlockThreadHook, Hook::UnlockThread},   {kPropLockThreadHook, Hook::LockThread},
    {kPropThreadLockedHook, Hook::ThreadLocked},   {kPropFileDialogAHook, Hook::FileDialogA},
};

const HookProperty* hook_property(int number) {
    for (const HookProperty& p : kHookProperties)
        if (p.number == number) return &p;
    return nullptr;
}

// A routine is given as its address, a whole number (compiled code pushes it with
// Tsl$PushLong); anything else, and 0, is no routine.
void* routine_from_text(const std::string& text) {
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

// One object for the process: what it keeps is guarded by its lock (the hooks are
// single words, read without it).
class SystemObject final : public property {
public:
    void GetProperty(int number) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (const HookProperty* p = hook_property(number)) {
            // Addresses read back as unsigned numbers, as they were given.
            if (void* routine = system_hook(p->hook)) {
                char text[16];
                std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(routine)));
                push_property_text(text);
            }
            return;
        }
        switch (number) {
        case kPropThreading: return push_property_flag(threading_enabled());
        case kPropTarget: {
            WindowBlock* block = existing_window_block();
            return push_property_number(static_cast<long>(reinterpret_cast<uintptr_t>(block ? block->target : nullptr)));
        }
        case kPropAppInstance:
            return push_property_number(static_cast<long>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr))));
        case kPropTempPath:
            if (!kept(kept_key(number, -1))) {
                char path[MAX_PATH + 1] = "";
                GetTempPathA(sizeof path, path);
                return push_property_text(path);
            }
            break;
        case kPropDataPath:
            if (!kept(kept_key(number, -1))) {
                char path[MAX_PATH + 1] = "";
                GetCurrentDirectoryA(sizeof path, path);
                return push_property_text(path);
            }
            break;
        case kPropWindowsVersion: {
            OSVERSIONINFOA version = {};
            version.dwOSVersionInfoSize = sizeof version;
            GetVersionExA(&version);
            char text[64];
            std::snprintf(text, sizeof text, "%s %lu.%lu",
                          version.dwPlatformId == VER_PLATFORM_WIN32_NT ? "Windows NT" : "Windows",
                          version.dwMajorVersion, version.dwMinorVersion);
            return push_property_text(text);
        }
        default: break;
        }
        property::GetProperty(number);
    }

    bool SetProperty(int number, const PropertyValue& value) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (const HookProperty* p = hook_property(number)) {
            set_system_hook(p->hook, routine_from_text(value.text));
            return true;
        }
        switch (number) {
        case kPropThreading: set_threading_enabled(value.on()); return true;
        case kPropTarget:
            Tsl$SETTARGET(reinterpret_cast<TslWindow*>(static_cast<uintptr_t>(static_cast<uint32_t>(value.number()))), 0);
            return true;
        case kPropAppInstance:
        case kPropWindowsVersion:
            return false;   // read only
        default: return property::SetProperty(number, value);
        }
    }
    void GetIndexProperty(int number, int element) override {
        std::lock_guard<std::mutex> hold(lock_);
        property::GetIndexProperty(number, element);
    }
    bool SetIndexProperty(int number, int element, const PropertyValue& value) override {
        std::lock_guard<std::mutex> hold(lock_);
        return property::SetIndexProperty(number, element, value);
    }

private:
    std::mutex lock_;
};

}  // namespace

property& system_object() {
    // Made on first use and kept for the life of the process, as the hooks it sets are.
    static SystemObject* object = new SystemObject();
    return *object;
}

}  // namespace t60

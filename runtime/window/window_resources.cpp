// window_resources.cpp - the search for window structures across the process's modules,
// the dump base, and resources of the current resource module.
#include "window/window_resources.h"

#include <string>
#include <vector>

#include "kernel/allocator.h"
#include "kernel/faults.h"
#include "kernel/process_state.h"
#include "kernel/system_block.h"
#include "t60runx.h"

// The dump base: the block into which the last search copied a module's image. Every
// offset of a window record is an offset from it. A new search replaces it without
// freeing the block it named, which the windows made from it may still read.
extern "C" {
T60_API uint8_t* dumpbase = nullptr;
}

namespace t60 {
namespace {

// Guards the dump base, its size and the current resource module, from loading a
// candidate resource until its copy is made and walked.
class ResourceLock {
public:
    ResourceLock() { InitializeCriticalSection(&section_); }
    void enter() { EnterCriticalSection(&section_); }
    void leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};
ResourceLock g_resource_lock;

struct Held {
    Held() { g_resource_lock.enter(); }
    ~Held() { g_resource_lock.leave(); }
};

uint32_t g_dump_size = 0;
HMODULE g_resource_module = nullptr;

HMODULE application_module() { return static_cast<HMODULE>(Wsl$GetAppInstance()); }

// A handle that names a loaded image: registered records may carry any handle.
bool is_loaded_module(HMODULE module) {
    HMODULE found = nullptr;
    return module && GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                            GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                        reinterpret_cast<LPCSTR>(module), &found) &&
           found == module;
}

// The application's module, then the registered modules oldest first, each once.
std::vector<HMODULE> candidate_modules() {
    std::vector<HMODULE> modules{application_module()};
    std::vector<HMODULE> registered;
    if (g_block) {
        BlockGuard guard;
        for (ModuleRecord* r = g_block->modules; r; r = r->next) registered.push_back(static_cast<HMODULE>(r->instance));
    }
    for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
        bool known = false;
        for (HMODULE m : modules) known |= m == *it;
        if (!known && is_loaded_module(*it)) modules.push_back(*it);
    }
    return modules;
}

// Replaces the dump base with a copy of the resource's image.
void install_dump_base(const uint8_t* data, uint32_t size, uint32_t base_size) {
    auto* base = static_cast<uint8_t*>(allocate(base_size));
    if (!base) raise_internal_fault(kFaultMemory);
    fill_dump_base(base, base_size, data, size);
    dumpbase = base;
    g_dump_size = base_size;
}

void discard_dump_base() {
    release(dumpbase);
    dumpbase = nullptr;
    g_dump_size = 0;
}

}  // namespace

ImageStatus find_window_structure(std::string_view key, std::string_view label, WindowStructure* found) {
    const size_t dollar = key.find('$');
    const std::string name = std::string(dollar == std::string_view::npos ? key : key.substr(dollar + 1)) + "_RSC";
    for (HMODULE module : candidate_modules()) {
        HRSRC resource = FindResourceA(module, name.c_str(), "DABDUMP");
        if (!resource) continue;
        Held held;
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
        const DWORD size = SizeofResource(module, resource);
        std::string_view resource_key_text;
        uint32_t base_size = 0;
        if (!data || !resource_key(data, size, &resource_key_text, &base_size) || resource_key_text != key) continue;
        install_dump_base(data, size, base_size);
        const ResourceImage image(dumpbase, g_dump_size);
        uint32_t record = 0;
        ImageStatus status = find_top_level(image, label, &record);
        if (status == ImageStatus::ok) status = check_structure(image, record);
        if (status != ImageStatus::ok) {
            discard_dump_base();
            if (status == ImageStatus::corrupt) return status;
            continue;
        }
        g_resource_module = module;
        *found = {dumpbase, g_dump_size, record, module};
        return ImageStatus::ok;
    }
    return ImageStatus::not_found;
}

ImageStatus window_structure_at(uint32_t record, WindowStructure* found) {
    Held held;
    if (!dumpbase) return ImageStatus::not_found;
    const ImageStatus status = check_structure(ResourceImage(dumpbase, g_dump_size), record);
    if (status == ImageStatus::ok) *found = {dumpbase, g_dump_size, record, g_resource_module};
    return status;
}

HMODULE current_resource_module() {
    Held held;
    return g_resource_module ? g_resource_module : application_module();
}

std::string resource_name(const char* name) {
    std::string looked_up = name[0] == '~' ? name + 1 : name;
    for (char& c : looked_up)
        if (c == '.') c = '_';
    if (!looked_up.empty()) CharUpperBuffA(looked_up.data(), static_cast<DWORD>(looked_up.size()));
    return looked_up;
}

}  // namespace t60

using namespace t60;

extern "C" {

// The program's own module; the process's main module when no program has registered.
void* T60_CALL Wsl$GetAppInstance() {
    return g_process.program_instance ? static_cast<void*>(g_process.program_instance)
                                      : static_cast<void*>(GetModuleHandleA(nullptr));
}


// A name given as a number (below 0x10000) is passed on as it is; a text is looked up
// by its resource_name.
void* T60_CALL WslUtil$LoadNamedResource(const char* name, const char* type, uint32_t* size) {
    if (size) *size = 0;
    if (!name) return nullptr;
    std::string looked_up;
    const char* key = name;
    if (!IS_INTRESOURCE(name)) {
        looked_up = resource_name(name);
        key = looked_up.c_str();
    }
    const HMODULE module = current_resource_module();
    HRSRC resource = FindResourceA(module, key, type);
    if (!resource) return nullptr;
    void* data = LockResource(LoadResource(module, resource));
    if (data && size) *size = SizeofResource(module, resource);
    return data;
}

// Locked resources belong to their module and need no release on Win32.
void T60_CALL WslUtil$FreeResourcePtr(void* data) {}

}  // extern "C"

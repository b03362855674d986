// import_redirect.cpp - rewriting a module's import address table.
#include "support/import_redirect.h"
#include <cstring>

namespace t60test {

namespace {

// Visits every import slot of the module with the imported function's name.
template <class Visit>
void for_each_import(HMODULE module, Visit visit) {
    // The import directory is found from the DOS header's e_lfanew, through the NT headers. A
    // module without an import directory is left unvisited.
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    // The descriptors end at one whose Name is 0. OriginalFirstThunk lists the names, and
    // FirstThunk holds the matching slots in the same order.
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Imports by ordinal have no name to match, so they are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            visit(reinterpret_cast<const char*>(by_name->Name), reinterpret_cast<void**>(&slots->u1.Function));
        }
    }
}

void write_slot(void** slot, void* value) {
    DWORD old;
    // The slot's page is made writable for the store, then set back to its old protection.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

ImportRedirect::ImportRedirect(const char* module_name, ImportStandIn* stand_ins, size_t count)
    : module_(GetModuleHandleA(module_name)), stand_ins_(stand_ins), count_(count) {
    // If the module is not loaded, nothing is redirected and redirected() stays 0.
    if (!module_) return;
    for_each_import(module_, [this](const char* name, void** slot) {
        for (size_t i = 0; i < count_; ++i) {
            if (std::strcmp(name, stand_ins_[i].name) != 0) continue;
            *stand_ins_[i].original = *slot;
            write_slot(slot, stand_ins_[i].stand_in);
            ++redirected_;
        }
    });
}

ImportRedirect::~ImportRedirect() {
    if (!module_) return;
    for_each_import(module_, [this](const char* name, void** slot) {
        for (size_t i = 0; i < count_; ++i)
            if (std::strcmp(name, stand_ins_[i].name) == 0 && *slot == stand_ins_[i].stand_in)
                write_slot(slot, *stand_ins_[i].original);
    });
}

}  // namespace t60test

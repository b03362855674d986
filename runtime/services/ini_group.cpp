// ini_group.cpp - reading and writing every field of a GROUP as entries of one INI
// section, and the exports. A field is named as WHO names it; element j of an array
// field uses the entry "name_j".
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "kernel/error_state.h"
#include "services/ini.h"
#include "services/stack_args.h"
#include "values/typed_variables/typed_variables.h"
#include "values/stack/value_stack_access.h"
#include "t60runx.h"

namespace t60 {

namespace {

// One field or array element: its object and its entry name.
using EntryVisitor = void (*)(Ufo& variable, const char* entry, void* context);

// Visits the group's fields from index 0 until WHAT yields no field. A field without a
// name is skipped; an array field is visited element by element (1 to its count), each
// through an object of its own that is released after the visit.
void for_each_entry(void* group, const GroupDescriptor* descriptor, EntryVisitor visit,
                    void* context) {
    ValueStack& stack = thread_stack();
    for (int index = 0;; ++index) {
        TslUfo* handle = Tsl$WHAT(group, descriptor, index);
        if (!handle) break;
        Ufo* field = reinterpret_cast<Ufo*>(handle);
        Tsl$WHO(group, descriptor, index);
        DynStr name = pop_dynstr(stack);
        if (!name.empty()) {
            unsigned count = field->Max();
            if (count == 0) {
                visit(*field, name.c_str(), context);
            } else {
                DynStr entry;
                for (unsigned j = 1; j <= count; ++j) {
                    char suffix[16];   // "_" and up to ten digits
                    int length = std::snprintf(suffix, sizeof suffix, "_%u", j);
                    entry.assign(name.c_str(), name.length());
                    entry.append(suffix, static_cast<uint32_t>(length));
                    Ufo* element = field->Designate(j);
                    if (!element) continue;
                    visit(*element, entry.c_str(), context);
                    release_ufo(element);
                }
            }
        }
        Tsl$FreeUfo(handle);
    }
}

struct Transfer {
    const char* section;
    const char* file;   // null: refused, nothing is read
    int found;          // reading: an entry read back non-empty
};

void read_entry(Ufo& variable, const char* entry, void* context) {
    Transfer& transfer = *static_cast<Transfer*>(context);
    char value[kIniValueSize];
    value[0] = 0;
    read_ini_entry(transfer.section, entry, transfer.file, value);
    if (value[0]) transfer.found = 1;
    Tsl$PushCString(value);
    variable.Pop();
}

// Collects the entry and its value: not clipped, a STRING field keeps its trailing
// blanks up to the cut. A value that holds a NUL byte is noted as unsafe: the file
// would hold it cut there.
struct Collected {
    IniEntryList entries;
    bool cut = false;
};

void collect_entry(Ufo& variable, const char* entry, void* context) {
    Collected& collected = *static_cast<Collected*>(context);
    variable.Push();
    DynStr text = pop_dynstr(thread_stack());
    uint32_t length = text.length() < kIniValueSize - 1 ? text.length() : kIniValueSize - 1;
    if (std::memchr(text.c_str(), 0, length)) collected.cut = true;
    collected.entries.add(entry, text.c_str(), length);
}

// Stack: section (top), file name (-2).
Transfer pop_section_and_file(DynStr& section, DynStr& file) {
    ValueStack& stack = thread_stack();
    section = pop_clipped(stack);
    file = pop_clipped(stack);
    return Transfer{section.c_str(), path_argument(file), 0};
}

// The code a group write refuses with (every entry is checked before anything is
// written), or 0.
int group_refusal(const DynStr& section, const Collected& collected, const char* file) {
    if (collected.entries.failed()) return kIniNoMemory;
    if (collected.cut || !path_argument(section)) return kIniUnsafeText;
    int refusal = ini_text_refusal(section.c_str(), nullptr, nullptr);
    if (!refusal) {
        collected.entries.each([&](const char* name, const char* value) {
            refusal = ini_text_refusal(section.c_str(), name, value);
            return refusal == 0;
        });
    }
    return refusal ? refusal : ini_file_refusal(file);
}

}  // namespace

}  // namespace t60

using namespace t60;

extern "C" {

int T60_CALL TSL$GETINIGROUP(void* group, const GroupDescriptor* descriptor) {
    DynStr section, file;
    Transfer transfer = pop_section_and_file(section, file);
    for_each_entry(group, descriptor, read_entry, &transfer);
    return transfer.found;
}

// Stack: section (top), file name (-2). Clears the error state. Every field is written
// or, when one name or value would write other entries, the file is read-only or its
// name does not fit, none is (the refusal's code is set).
void T60_CALL TSL$PUTINIGROUP(void* group, const GroupDescriptor* descriptor) {
    DynStr section, file;
    Transfer transfer = pop_section_and_file(section, file);
    clear_error();
    Collected collected;
    for_each_entry(group, descriptor, collect_entry, &collected);
    int refusal = group_refusal(section, collected, transfer.file);
    if (!refusal && !write_ini_entries(transfer.section, collected.entries, transfer.file)) refusal = kIniNoMemory;
    if (refusal) set_error(refusal);
}

}  // extern "C"

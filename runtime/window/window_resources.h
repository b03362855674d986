// window_resources.h - finding a window structure in the modules' "DABDUMP" resources,
// the dump base it is read from, and the current resource module.
#pragma once
#include <windows.h>
#include <string>
#include <string_view>
#include "window/resources/resource_image.h"

namespace t60 {

// A structure found: the dump base it was found in (which stays allocated for the rest
// of the process, as every dump base does, so controls may keep pointers into it), and
// the offset of its window or report record there.
struct WindowStructure {
    const uint8_t* base;
    uint32_t size;
    uint32_t record;
    HMODULE module;
    ResourceImage image() const { return ResourceImage(base, size); }
};

// Looks for the structure labelled `label` in the resource of `key`: the resource name
// is the key's part after its first "$" (all of it without one) with "_RSC" appended;
// the application's module is tried first, then every registered module of the process,
// oldest first. A resource whose leading key differs is passed over; in the first whose
// key matches, the image is copied to a new dump base and its top-level chain walked.
// ok: the dump base and the current resource module are now the structure's. not_found:
// no module holds it (the dump base is cleared when a copy was made for nothing).
// corrupt: the resource of the key is damaged (see ResourceImage); the search stops
// there. The resource lock is held from loading a candidate until its copy is made and
// walked.
ImageStatus find_window_structure(std::string_view key, std::string_view label, WindowStructure* found);

// A record named by its offset in the current dump base, checked as a found one is.
ImageStatus window_structure_at(uint32_t record, WindowStructure* found);

// The module in which the last structure was found (the application's before any).
HMODULE current_resource_module();

// The resource name of a name in a window record or a program's text: a leading "~"
// dropped, "." made "_", every other character upper-cased ("~kite.ico" is KITE_ICO).
std::string resource_name(const char* name);

}  // namespace t60

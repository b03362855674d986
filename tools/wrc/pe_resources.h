// pe_resources.h - the "DABDUMP" resources of a PE module (an .exe or .dll file), read
// from the file on any machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wrc {

struct ModuleResource {
    std::string name;               // as the resource directory spells it
    std::vector<uint8_t> data;
};

// Every resource of type "DABDUMP" in the file (the first language of each name).
// Throws Failure when the file is not a PE module or its resource directory is damaged.
std::vector<ModuleResource> window_resources_of_module(const std::vector<uint8_t>& file);

}  // namespace wrc

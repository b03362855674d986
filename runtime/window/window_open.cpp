// window_open.cpp - locating a window object's structure and binding its variables.
#include "window/window_open.h"

#include "t60runx.h"

namespace t60 {

// The request is rewound before either lookup runs. Any status other than ok, whether not_found or
// corrupt, ends in error 502.
bool locate_window(screen& window, WindowStructure* found) {
    PendingOpen& request = window.request();
    request.rewind();
    const ImageStatus status = request.direct_record() ? window_structure_at(request.direct_record(), found)
                                                       : find_window_structure(request.key(), request.label(), found);
    if (status == ImageStatus::ok) return true;
    Tsl$rterr(502, nullptr);
    return false;
}

// When use_slots fails, objects is left unchanged. When a binding fails, every entry in objects is
// released and the vector is emptied, including any entries the caller placed there before the
// call.
bool bind_use_variables(screen& window, const WindowStructure& structure, std::vector<Ufo*>* objects) {
    std::vector<UseSlot> slots;
    if (use_slots(structure.image(), structure.record, &slots) != ImageStatus::ok) {
        Tsl$rterr(502, nullptr);
        return false;
    }
    for (const UseSlot& slot : slots) {
        Ufo* object = bind_use_variable(slot, window.request());
        if (!object) {
            for (Ufo* made : *objects) release_ufo(made);
            objects->clear();
            return false;
        }
        objects->push_back(object);
    }
    return true;
}

}  // namespace t60

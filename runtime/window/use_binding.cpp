// use_binding.cpp - USE descriptors made into typed variable objects.
#include "window/use_binding.h"

#include "t60runx.h"

namespace t60 {

Ufo* bind_use_variable(const UseSlot& slot, PendingOpen& request) {
    // Each call takes the next entry of the request's address list, so bindings must be made in
    // the order of the slots.
    void* address = request.next_address();
    if (!address) {
        Tsl$rterr(501, nullptr);
        return nullptr;
    }
    Ufo* object = nullptr;
    switch (slot.type) {
    case kTypeDecimal:
    case kTypePdecimal: {
        int places = static_cast<int>(slot.extra);
        // Places from the address list take a second entry, right after the variable's, holding
        // the address of a 32-bit count.
        if (slot.extra == kExtraFromAddressList) {
            const void* places_variable = request.next_address();
            if (!places_variable) {
                Tsl$rterr(501, nullptr);
                return nullptr;
            }
            places = *static_cast<const int32_t*>(places_variable);
        }
        object = make_ufo(slot.type, address, slot.size, places, 0);
        break;
    }
    case kUseIndirectString:
        // The entry holds the address of a char pointer. The pointer is read now, so the object is
        // over the string it names at binding time.
        object = make_ufo(kTypeString, *static_cast<char**>(address), slot.size, 0, 0);
        break;
    default:
        // The picture text ends with its NUL inside the dump base.
        object = slot.has_picture ? make_picture_ufo(slot.picture.data(), address)
                                  : make_ufo(slot.type, address, slot.size, 0, 0);
        break;
    }
    // Any case that reaches here without an object raises 501 with this text and returns null.
    if (!object) Tsl$rterr(501, "Make UFO Error");
    return object;
}

}  // namespace t60

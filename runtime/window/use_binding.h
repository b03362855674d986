// use_binding.h - binding a window's USE variables to the records that name them.
#pragma once
#include "values/typed_variables/typed_variables.h"
#include "window/resources/resource_image.h"
#include "window/screen.h"

namespace t60 {

// The typed variable object for one USE descriptor, over the next address of the open
// request (records take addresses in the order use_slots lists them):
//   - STRING, CSTRING, PSTRING with a picture: a picture object over the variable;
//   - DECIMAL and PDECIMAL: the extra word is the number of places; when it is
//     kExtraFromAddressList, the next address is that of a LONG holding them;
//   - code 21: a STRING whose address-list entry holds the address of a pointer to it;
//   - code 22, a GROUP: its bytes as one string of the descriptor's size (the record
//     does not describe its fields);
//   - any other code: the plain object of that type (Tsl$Mem2Ufo).
// An exhausted list raises runtime error 501; a type code without an object, or a
// picture that does not compile, raises 501 "Make UFO Error". Null after either (when a
// FatalErrorHook lets the program go on).
Ufo* bind_use_variable(const UseSlot& slot, PendingOpen& request);

}  // namespace t60

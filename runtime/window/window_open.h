// window_open.h - the first steps of opening a window object: finding its structure and
// binding its USE variables.
#pragma once
#include <vector>
#include "window/screen.h"
#include "window/use_binding.h"
#include "window/window_resources.h"

namespace t60 {

// Finds the structure the window object asks for (its record offset in the current
// dump base, or its key and label) and rewinds its address list. A structure that no
// module holds, or one that is damaged, raises runtime error 502 ("Internal error 02");
// false then.
bool locate_window(screen& window, WindowStructure* found);

// Binds every USE variable of a located structure, in record order (use_slots). False,
// with the objects made so far released, when a runtime error was raised.
bool bind_use_variables(screen& window, const WindowStructure& structure, std::vector<Ufo*>* objects);

}  // namespace t60

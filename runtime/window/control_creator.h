// control_creator.h - making a window's controls from its records.
#pragma once
#include <cstdint>
#include "window/window_resources.h"

namespace t60 {

class control;
class screen;

// The creator: walks the window record's control chain in record order, containers before
// the controls of their own chains, binds each USE variable to the next address the
// window was given, and creates every control (control::create). Then the controls
// that paint a background are put below the others. Runtime error 501 when the
// addresses run out.
void create_controls(screen& window, const WindowStructure& structure);

// Wsl$CreateControl: one control made at run time from a record of the window's dump
// base, created hidden; its feq is the record's unless the window has that one
// already, then one above the highest. Null when the record makes no control.
control* create_control_at_run_time(screen& window, const uint8_t* record);

}  // namespace t60

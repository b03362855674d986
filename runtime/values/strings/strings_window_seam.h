// strings_window_seam.h - the window system's side of PRESS, TYPE and CONTENTS.
//
// The string operations reach the window system only through these hooks, which the
// window system installs when it starts. Without them there is no window and no
// keyboard buffer: PRESS and TYPE only pop their text, CONTENTS pushes the empty
// string.
#pragma once
#include <cstdint>

namespace t60 {

// Inserts a text into the keyboard buffer (PRESS).
extern void (*g_press_text)(const char* text, uint32_t length);
// Hands a text to the current target of the window system (TYPE); the text is popped
// afterwards whether or not there is a target.
extern void (*g_type_text)(const char* text, uint32_t length);
// Pushes the contents of the USE variable of control feq of the target window and
// returns true; returns false, having pushed nothing, when there is no target window
// or no such control.
extern bool (*g_push_use_contents)(int32_t feq);

}  // namespace t60

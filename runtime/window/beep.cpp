// beep.cpp - Tsl$BEEP: the system sounds.
#include <windows.h>

#include "t60runx.h"

// Either number 0 is silence; 150 is the simple beep; any other sound is a MessageBeep
// type (16 the stop sound, 48 the exclamation ...).
void T60_CALL Tsl$BEEP(int sound, int second) {
    if (sound == 0 || second == 0) return;
    MessageBeep(sound == 150 ? 0xFFFFFFFFu : static_cast<UINT>(sound));
}

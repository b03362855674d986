// real_format_posix.cpp - the native side of the real-number text seam.
#include <cstdlib>
#include <cstring>
#include "values/stack_fault.h"

namespace t60 {

void format_real(double value, char* text, unsigned size) {
    char buffer[64];
    gcvt(value, 15, buffer);
    std::strncpy(text, buffer, size - 1);
    text[size - 1] = 0;
}

}  // namespace t60

// stack_text.h - reading the value stack's top in tests.
#pragma once
#include <string>
#include "t60runx.h"

namespace t60test {

// Pops the top of the thread's value stack as its whole text.
inline std::string pop_text() {
    TempString out = {};
    Tsl$PopTemp(&out);
    std::string text(out.text ? out.text : "", out.length);
    Tsl$freestr(&out);
    return text;
}

}  // namespace t60test

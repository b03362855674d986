// stack_args.h - how the services take their string arguments from the value stack.
#pragma once
#include <cstring>
#include "values/stack/value_stack.h"

namespace t60 {

// Pops the top as text with its trailing blanks removed (stack effect -1; raises the
// underflow fault on an empty stack). No length limit: each service applies its own.
inline DynStr pop_clipped(ValueStack& stack) {
    DynStr text = pop_dynstr(stack);
    text.clip();
    return text;
}

// The text of a popped name (a path, file, key or value name), or null when it holds a
// NUL byte: the system would take such a name cut at the NUL, which names another
// object.
inline const char* path_argument(const DynStr& text) {
    const char* c = text.c_str();
    return std::strlen(c) == text.length() ? c : nullptr;
}

}  // namespace t60

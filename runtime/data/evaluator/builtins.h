// builtins.h - the built-in functions of the evaluator: names, argument counts, result
// classes, and the call of each (the runtime function compiled code calls for it).
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

enum class BuiltinId : uint8_t {
    Abs, Acos, Age, All, Asin, Atan, Band, Bor, Bshift, Bxor, Center, Choose, Chr, Clip,
    Clock, Cos, Date, Day, Deformat, Format, Getini, Inlist, Inrange, Instring, Int, Left,
    Len, Log10, Loge, Longpath, Lower, Match, Memory, Month, Null, Numeric, Path, Quote,
    Random, Right, Round, Shortpath, Sin, Sql, Sqrt, Strpos, Sub, Tan, Today, Unquote,
    Upper, Val, Year,
};

// One built-in. max_args 25 stands for "any number" (CHOOSE and INLIST); value_type is
// the symbol's (1 integer, 2 real, 4 string). kinds gives, argument by argument, how
// the call takes it: "n" a number, "t" a text on the value stack (an empty one when
// left out), "o" a text that is not pushed when left out, "*" the kind before it for
// all further arguments, "v" any value (CHOOSE, INRANGE and NULL decide themselves).
// Arguments are evaluated from the last to the first, so that the first ends on top of
// the stack as the runtime functions take it.
struct Builtin {
    const char* name;
    BuiltinId id;
    uint8_t min_args;
    uint8_t max_args;
    uint8_t value_type;
    const char* kinds;
};

extern const Builtin kBuiltins[];
extern const size_t kBuiltinCount;

// What the built-ins need of the system, installed by the Windows build (the runtime
// functions of the same names). Natively none is installed: TODAY and CLOCK give 0,
// MEMORY 0, and GETINI, PATH, SHORTPATH and LONGPATH give the empty string (GETINI its
// default).
struct ValueStack;
struct EvalSystem {
    int32_t (*today)();
    int32_t (*clock)();
    int32_t (*memory)(int32_t which);
    // The stack forms: GETINI pops section (top), entry, default and file and pushes
    // the value; SHORTPATH and LONGPATH replace the top by its form.
    void (*getini)(ValueStack& stack);
    void (*shortpath)(ValueStack& stack);
    void (*longpath)(ValueStack& stack);
};
extern EvalSystem g_eval_system;

}  // namespace t60

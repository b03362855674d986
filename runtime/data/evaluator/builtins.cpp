// builtins.cpp - the table of built-in functions.
#include "data/evaluator/builtins.h"
#include "data/evaluator/symbols.h"

namespace t60 {

// Zero-initialized at namespace scope, so every pointer stays null until a build installs one.
// call() in eval.cpp tests each pointer and falls back when it is null: 0 for TODAY, CLOCK and
// MEMORY, and GETINI's default.
EvalSystem g_eval_system;

namespace {
// These are shorthands for the result classes written in each row's value_type column.
constexpr uint8_t I = kValueInteger, R = kValueReal, S = kValueString;
// call_builtin reads a max_args equal to kMaxArguments as "as many as the call gives".
constexpr uint8_t kAny = kMaxArguments;
}  // namespace

// Each kinds string must cover max_args characters or end in "*". For an argument past the
// string's end, call_builtin takes the character just before the last one. For example, INLIST
// "t*" with four arguments reads argument 3 as kinds[0], 't'.
const Builtin kBuiltins[] = {
    {"ABS", BuiltinId::Abs, 1, 1, R, "n"},
    {"ACOS", BuiltinId::Acos, 1, 1, R, "n"},
    {"AGE", BuiltinId::Age, 1, 2, S, "nn"},
    {"ALL", BuiltinId::All, 1, 2, S, "tn"},
    {"ASIN", BuiltinId::Asin, 1, 1, R, "n"},
    {"ATAN", BuiltinId::Atan, 1, 1, R, "n"},
    {"BAND", BuiltinId::Band, 2, 2, I, "nn"},
    {"BOR", BuiltinId::Bor, 2, 2, I, "nn"},
    {"BSHIFT", BuiltinId::Bshift, 2, 2, I, "nn"},
    {"BXOR", BuiltinId::Bxor, 2, 2, I, "nn"},
    {"CENTER", BuiltinId::Center, 1, 2, S, "tn"},
    {"CHOOSE", BuiltinId::Choose, 1, kAny, S, "v*"},
    {"CHR", BuiltinId::Chr, 1, 1, S, "n"},
    {"CLIP", BuiltinId::Clip, 1, 1, S, "t"},
    {"CLOCK", BuiltinId::Clock, 0, 0, I, ""},
    {"COS", BuiltinId::Cos, 1, 1, R, "n"},
    {"DATE", BuiltinId::Date, 3, 3, I, "nnn"},
    {"DAY", BuiltinId::Day, 1, 1, I, "n"},
    {"DEFORMAT", BuiltinId::Deformat, 1, 2, S, "to"},
    {"FORMAT", BuiltinId::Format, 2, 2, S, "tt"},
    {"GETINI", BuiltinId::Getini, 2, 4, S, "tttt"},
    {"INLIST", BuiltinId::Inlist, 2, kAny, I, "t*"},
    {"INRANGE", BuiltinId::Inrange, 3, 3, I, "vvv"},
    {"INSTRING", BuiltinId::Instring, 2, 4, I, "ttnn"},
    {"INT", BuiltinId::Int, 1, 1, I, "n"},
    {"LEFT", BuiltinId::Left, 1, 2, S, "tn"},
    {"LEN", BuiltinId::Len, 1, 1, I, "t"},
    {"LOG10", BuiltinId::Log10, 1, 1, R, "n"},
    {"LOGE", BuiltinId::Loge, 1, 1, R, "n"},
    {"LONGPATH", BuiltinId::Longpath, 0, 1, S, "t"},
    {"LOWER", BuiltinId::Lower, 1, 1, S, "t"},
    {"MATCH", BuiltinId::Match, 2, 3, I, "ttn"},
    {"MEMORY", BuiltinId::Memory, 0, 1, I, "n"},
    {"MONTH", BuiltinId::Month, 1, 1, I, "n"},
    {"NULL", BuiltinId::Null, 1, 1, I, "v"},
    {"NUMERIC", BuiltinId::Numeric, 1, 1, I, "t"},
    {"PATH", BuiltinId::Path, 0, 1, S, "n"},
    {"QUOTE", BuiltinId::Quote, 1, 2, S, "tn"},
    {"RANDOM", BuiltinId::Random, 2, 2, I, "nn"},
    {"RIGHT", BuiltinId::Right, 1, 2, S, "tn"},
    {"ROUND", BuiltinId::Round, 2, 2, R, "nn"},
    {"SHORTPATH", BuiltinId::Shortpath, 0, 1, S, "t"},
    {"SIN", BuiltinId::Sin, 1, 1, R, "n"},
    {"SQL", BuiltinId::Sql, 0, 0, S, ""},
    {"SQRT", BuiltinId::Sqrt, 1, 1, R, "n"},
    {"STRPOS", BuiltinId::Strpos, 2, 3, I, "ttn"},
    {"SUB", BuiltinId::Sub, 3, 3, S, "tnn"},
    {"TAN", BuiltinId::Tan, 1, 1, R, "n"},
    {"TODAY", BuiltinId::Today, 0, 0, I, ""},
    {"UNQUOTE", BuiltinId::Unquote, 1, 1, S, "t"},
    {"UPPER", BuiltinId::Upper, 1, 1, S, "t"},
    {"VAL", BuiltinId::Val, 1, 1, I, "t"},
    {"YEAR", BuiltinId::Year, 1, 1, I, "n"},
};

// This count comes from the array itself, so adding or removing a row keeps it right.
const size_t kBuiltinCount = sizeof kBuiltins / sizeof kBuiltins[0];

}  // namespace t60

// math_exports.cpp - the exported mathematical built-ins.
#include "t60runx.h"
#include "values/math/math.h"

using namespace t60;

extern "C" {

// Each export passes its argument unchanged to math_function with the matching selector. A value
// outside a function's domain returns whatever the C library gives, such as a NaN from SQRT(-1).
double T60_CALL Tsl$SIN(double x) { return math_function(MathFunction::sin, x); }
double T60_CALL Tsl$COS(double x) { return math_function(MathFunction::cos, x); }
double T60_CALL Tsl$TAN(double x) { return math_function(MathFunction::tan, x); }
double T60_CALL Tsl$ASIN(double x) { return math_function(MathFunction::asin, x); }
double T60_CALL Tsl$ACOS(double x) { return math_function(MathFunction::acos, x); }
double T60_CALL Tsl$ATAN(double x) { return math_function(MathFunction::atan, x); }
double T60_CALL Tsl$SQRT(double x) { return math_function(MathFunction::sqrt, x); }
double T60_CALL Tsl$LOG10(double x) { return math_function(MathFunction::log10, x); }
double T60_CALL Tsl$LOGE(double x) { return math_function(MathFunction::loge, x); }
// The value is taken to 15 significant digits before rounding, so 2.345 with unit 0.01 rounds half
// away from zero to 2.35.
double T60_CALL Tsl$ROUND(double x, double unit) { return round_real(x, unit); }
// The bounds may come in either order, so RANDOM(10, 1) draws from 1 to 10 inclusive.
int T60_CALL Tsl$RANDOM(int low, int high) { return random_between(low, high); }

}  // extern "C"

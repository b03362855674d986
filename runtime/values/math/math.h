// math.h - the mathematical built-ins on REAL values, RANDOM, and ROUND and INT by the
// decimal rules.
#pragma once
#include <cstdint>

namespace t60 {

// SIN, COS, TAN (radians), ASIN, ACOS, ATAN, SQRT, LOG10 and LOGE: the C library's
// functions of a double; outside their domain they give what it gives (a NaN, an
// infinity).
enum class MathFunction { sin, cos, tan, asin, acos, atan, sqrt, log10, loge };
double math_function(MathFunction which, double x);

// ROUND(x, unit): x to 15 significant digits as a decimal, rounded half away from zero
// at the position of the unit's most significant digit (Tsl$DRound), back as a REAL.
double round_real(double x, double unit);

// RANDOM(low, high): a number from low to high inclusive (the bounds in either order),
// from one generator for the whole process, seeded from the clock at its first use.
int32_t random_between(int32_t low, int32_t high);

}  // namespace t60

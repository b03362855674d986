// decimal_core_bench.cpp - decimal add, multiply and divide next to scaled-integer arithmetic.
//
// Operands have 15 integer and 15 fraction digits. The anchor is the same values as
// __int128 integers scaled by 10^15, with the fixed-point operations such a
// representation needs: a + b; a * b / 10^15; a * 10^15 / b. The products of these
// operands exceed 128 bits, so the anchor's results wrap (unsigned arithmetic, so the
// wrap is defined); its cost, one 128-bit multiplication and one 128-bit division, is
// what a scaled-integer representation pays, and that is what it is here for.
// Read the decimal figure against the anchor figure of the same operation.
#include <benchmark/benchmark.h>
#include "values/decimal_arith.h"
#include "values/decimal_convert.h"
#include "values/decimal_memory.h"
#include "values/decimal_text.h"

namespace {

using namespace t60;

DecimalEntry dec(const char* text) {
    DecimalEntry e;
    dec_parse_cstring(e, text);
    return e;
}

const char* kLeft = "123456789012345.123456789012345";
const char* kRight = "-987654321098765.987654321098765";
const char* kDivisor = "876543210987654.876543210987654";

void DecimalAdd(benchmark::State& state) {
    const DecimalEntry a = dec(kLeft), b = dec(kRight);
    for (auto _ : state) {
        DecimalEntry r = a;
        dec_add(r, b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(DecimalAdd);

// The product has 30 fraction digits: the result is exact, as rounding at 32 leaves it.
void DecimalMultiply(benchmark::State& state) {
    const DecimalEntry a = dec(kLeft), b = dec(kRight);
    for (auto _ : state) {
        DecimalEntry r = a;
        dec_mul(r, b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(DecimalMultiply);

void DecimalDivide(benchmark::State& state) {
    const DecimalEntry a = dec(kLeft), b = dec(kDivisor);
    for (auto _ : state) {
        DecimalEntry r = a;
        dec_div(r, b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(DecimalDivide);

#if defined(__SIZEOF_INT128__)
using u128 = unsigned __int128;
constexpr u128 kScale = 1000000000000000ull;   // 10^15

u128 scaled(uint64_t integer, uint64_t fraction) { return u128{integer} * kScale + fraction; }

void Int128Add(benchmark::State& state) {
    u128 a = scaled(123456789012345ull, 123456789012345ull);
    u128 b = scaled(987654321098765ull, 987654321098765ull);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        u128 r = a + b;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(Int128Add);

void Int128Multiply(benchmark::State& state) {
    u128 a = scaled(123456789012345ull, 123456789012345ull);
    u128 b = scaled(987654321098765ull, 987654321098765ull);
    u128 scale = kScale;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(scale);
        u128 r = a * b / scale;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(Int128Multiply);

void Int128Divide(benchmark::State& state) {
    u128 a = scaled(123456789012345ull, 123456789012345ull);
    u128 b = scaled(876543210987654ull, 876543210987654ull);
    u128 scale = kScale;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(scale);
        u128 r = a * scale / b;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(Int128Divide);
#endif

// For information: a statement's whole path between two 16-byte DECIMAL fields
// (load both, add, store the sum), and a text read as a LONG (the value stack's PopLong).
void DecimalFieldAdd(benchmark::State& state) {
    uint8_t x[16], y[16], z[16];
    dec_store_decimal(dec(kLeft), x, 16, 15);
    dec_store_decimal(dec(kRight), y, 16, 15);
    for (auto _ : state) {
        DecimalEntry a, b;
        dec_load_decimal(a, x, 16, 15);
        dec_load_decimal(b, y, 16, 15);
        dec_add(a, b);
        dec_store_decimal(a, z, 16, 15);
        benchmark::DoNotOptimize(z);
    }
}
BENCHMARK(DecimalFieldAdd);

void DecimalTextToLong(benchmark::State& state) {
    const char* text = "  123456.75";
    for (auto _ : state) {
        DecimalEntry e;
        dec_parse_cstring(e, text);
        int32_t v = dec_to_long(e);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(DecimalTextToLong);

}  // namespace

BENCHMARK_MAIN();

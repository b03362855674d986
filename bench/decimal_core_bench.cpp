// decimal_core_bench.cpp - decimal add, multiply and divide next to scaled-integer arithmetic.
//
// Operands have 15 integer and 15 fraction digits. The anchor is the same values as
// __int128 integers scaled by 10^15, with the fixed-point operations such a
// representation needs: a + b; a * b / 10^15; a * 10^15 / b. The products of these
// operands exceed 128 bits, so the anchor's results wrap (unsigned arithmetic, so the
// wrap is defined); its cost, one 128-bit multiplication and one 128-bit division, is
// what a scaled-integer representation pays, and that is what it is here for.
// Read the decimal figure against the anchor figure of the same operation.
//
// Built with libmpdec (scripts/bench-libmpdec.sh), it also runs the same operations
// through libmpdec with precisions that give the same digits as the engine's results:
// 64 digits for the exact sum and product, 32 for the quotient (0.14..., whose 32
// fraction digits are its 32 significant ones); the start-up check compares the texts.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_text.h"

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

void add(DecimalEntry& a, const DecimalEntry& b) { dec_add(a, b); }

// One engine operation on a copy of the left operand, as a statement works on a stack
// entry; the operation is a template argument, so that it is called directly.
template <void (*operation)(DecimalEntry&, const DecimalEntry&)>
void run_engine(benchmark::State& state, const char* left, const char* right) {
    const DecimalEntry a = dec(left), b = dec(right);
    for (auto _ : state) {
        DecimalEntry r = a;
        operation(r, b);
        benchmark::DoNotOptimize(r);
    }
}

void DecimalAdd(benchmark::State& state) { run_engine<add>(state, kLeft, kRight); }
// The product has 30 fraction digits: the result is exact, as rounding at 32 leaves it.
void DecimalMultiply(benchmark::State& state) { run_engine<dec_mul>(state, kLeft, kRight); }
void DecimalDivide(benchmark::State& state) { run_engine<dec_div>(state, kLeft, kDivisor); }
BENCHMARK(DecimalAdd);
BENCHMARK(DecimalMultiply);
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

// For information: amounts as business programs hold them (an amount times a rate, an
// amount shared three ways).
void DecimalMultiplyAmount(benchmark::State& state) { run_engine<dec_mul>(state, "12345.67", "1.0825"); }
void DecimalDivideAmount(benchmark::State& state) { run_engine<dec_div>(state, "12345.67", "3"); }
BENCHMARK(DecimalMultiplyAmount);
BENCHMARK(DecimalDivideAmount);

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

#if defined(T60_WITH_LIBMPDEC)
}  // namespace
extern "C" {
#include "mpdecimal.h"
}
namespace {

struct Mpd {
    mpd_context_t context;
    mpd_t *left, *right, *divisor, *result;
    Mpd() {
        mpd_maxcontext(&context);
        context.round = MPD_ROUND_HALF_UP;
        uint32_t status = 0;
        left = mpd_qnew();
        right = mpd_qnew();
        divisor = mpd_qnew();
        result = mpd_qnew();
        mpd_qset_string(left, kLeft, &context, &status);
        mpd_qset_string(right, kRight, &context, &status);
        mpd_qset_string(divisor, kDivisor, &context, &status);
    }
    mpd_context_t with_precision(mpd_ssize_t digits) const {
        mpd_context_t c = context;
        c.prec = digits;
        return c;
    }
};

Mpd& mpd() {
    static Mpd m;
    return m;
}

using MpdOperation = void (*)(mpd_t*, const mpd_t*, const mpd_t*, const mpd_context_t*, uint32_t*);

// Both libraries give the same digits for each operation, or the comparison is void.
void check_same_results() {
    struct Case {
        const char* name;
        void (*ours)(DecimalEntry&, const DecimalEntry&);
        MpdOperation theirs;
        const char* right;
        mpd_t* mpd_right;
        int precision;
    } cases[] = {
        {"add", add, mpd_qadd, kRight, mpd().right, 64},
        {"multiply", dec_mul, mpd_qmul, kRight, mpd().right, 64},
        {"divide", dec_div, mpd_qdiv, kDivisor, mpd().divisor, 32},
    };
    for (const Case& c : cases) {
        DecimalEntry r = dec(kLeft);
        c.ours(r, dec(c.right));
        char ours[kDecMaxText + 1] = {};
        dec_to_text(r, ours, kDecMaxText);
        mpd_context_t context = mpd().with_precision(c.precision);
        uint32_t status = 0;
        c.theirs(mpd().result, mpd().left, c.mpd_right, &context, &status);
        mpd_qreduce(mpd().result, mpd().result, &context, &status);   // no trailing zeros
        char* theirs = mpd_to_sci(mpd().result, 0);
        if (std::strcmp(ours, theirs) != 0) {
            std::fprintf(stderr, "%s: the engine gives %s, libmpdec %s\n", c.name, ours, theirs);
            std::exit(1);
        }
        mpd_free(theirs);
    }
}

void run_libmpdec(benchmark::State& state, MpdOperation operation, const mpd_t* right, int precision) {
    check_same_results();
    const mpd_context_t context = mpd().with_precision(precision);
    uint32_t status = 0;
    for (auto _ : state) {
        operation(mpd().result, mpd().left, right, &context, &status);
        benchmark::DoNotOptimize(mpd().result->data[0]);
    }
}

void LibmpdecAdd(benchmark::State& state) { run_libmpdec(state, mpd_qadd, mpd().right, 64); }
void LibmpdecMultiply(benchmark::State& state) { run_libmpdec(state, mpd_qmul, mpd().right, 64); }
void LibmpdecDivide(benchmark::State& state) { run_libmpdec(state, mpd_qdiv, mpd().divisor, 32); }
BENCHMARK(LibmpdecAdd);
BENCHMARK(LibmpdecMultiply);
BENCHMARK(LibmpdecDivide);
#endif

}  // namespace

BENCHMARK_MAIN();

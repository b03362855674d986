// picture_core_bench.cpp - formatting through pictures next to snprintf of the same values.
//
// Pairs to read side by side:
//   PictureLongN12_2   a LONG through @N12.2 (grouping, two places), picture compiled once
//   SnprintfLong12_2   snprintf "%12.2f" of the same LONG (no grouping: the C library has
//                      none without a locale)
//   PictureDateD6      a day number through @D6 (d/mm/yyyy), picture compiled once
//   SnprintfDateD6     the same day number split by the calendar, then snprintf
//                      "%2d/%02d/%04d"
// The WithCompile forms also compile the picture on every call, as the exports that take
// a picture text do.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "values/dates/dates.h"
#include "values/pictures/picture.h"

namespace {

using namespace t60;

constexpr int kValues = 1024;

struct Longs {
    int32_t v[kValues];
    Longs() {
        uint32_t x = 12345;
        for (int i = 0; i < kValues; ++i) {
            x = x * 1103515245u + 12345u;
            v[i] = int32_t(x % 2000000000u) - 1000000000;
            if (i % 4 == 0) v[i] %= 10000;   // short numbers too
        }
    }
};

struct Days {
    int32_t v[kValues];
    Days() {
        uint32_t x = 777;
        for (int i = 0; i < kValues; ++i) {
            x = x * 1103515245u + 12345u;
            v[i] = 4 + int32_t(x % uint32_t(kLastDay - 4));
        }
    }
};

const Longs kLongs;
const Days kDays;

void PictureLongN12_2(benchmark::State& state) {
    PicDesc pic;
    pic.Init("@N12.2");
    char out[12];
    int i = 0;
    for (auto _ : state) {
        pic.StoreLong(out, sizeof out, kLongs.v[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(PictureLongN12_2);

void PictureLongN12_2WithCompile(benchmark::State& state) {
    char out[12];
    int i = 0;
    for (auto _ : state) {
        PicDesc pic;
        pic.Init("@N12.2");
        pic.StoreLong(out, sizeof out, kLongs.v[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(PictureLongN12_2WithCompile);

void SnprintfLong12_2(benchmark::State& state) {
    char out[32];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(out, sizeof out, "%12.2f", double(kLongs.v[i++ & (kValues - 1)]));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(SnprintfLong12_2);

void PictureDateD6(benchmark::State& state) {
    PicDesc pic;
    pic.Init("@D6");
    char out[10];
    int i = 0;
    for (auto _ : state) {
        pic.StoreLong(out, sizeof out, kDays.v[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(PictureDateD6);

void PictureDateD6WithCompile(benchmark::State& state) {
    char out[10];
    int i = 0;
    for (auto _ : state) {
        PicDesc pic;
        pic.Init("@D6");
        pic.StoreLong(out, sizeof out, kDays.v[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(PictureDateD6WithCompile);

void SnprintfDateD6(benchmark::State& state) {
    char out[32];
    int i = 0;
    for (auto _ : state) {
        Ymd d;
        day_to_date(kDays.v[i++ & (kValues - 1)], d);
        std::snprintf(out, sizeof out, "%2d/%02d/%04d", d.day, d.month, d.year);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(SnprintfDateD6);

}  // namespace

BENCHMARK_MAIN();

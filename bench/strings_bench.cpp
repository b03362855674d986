// strings_bench.cpp - the string exports of the DLL beside their C library anchors
// under wine: Tsl$comparestr of equal texts against msvcrt's memcmp, INSTRING through
// the value stack against std::boyer_moore_horspool_searcher, Tsl$storestr against
// memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "t60runx.h"
#include "text_anchors.h"

namespace {

void BM_Tsl_comparestr(benchmark::State& state) {
    const std::string a = random_text(static_cast<std::size_t>(state.range(0)), 1), b = a;
    const char* pa = a.data();
    const char* pb = b.data();
    int n = static_cast<int>(a.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(pa);
        benchmark::DoNotOptimize(pb);
        benchmark::DoNotOptimize(n);
        int r = Tsl$comparestr(pa, n, pb, n);
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_Tsl_comparestr)->Arg(20)->Arg(64)->Arg(200);
BENCHMARK(BM_Memcmp)->Arg(20)->Arg(64)->Arg(200);

// The string searched is pushed first, the substring on top, as compiled code does.
void BM_Tsl_StackINSTRING_1MB(benchmark::State& state) {
    static const Haystack h;
    for (auto _ : state) {
        Tsl$PushString(h.text.data(), static_cast<int>(h.text.size()));
        Tsl$PushString(h.needle.data(), static_cast<int>(h.needle.size()));
        int r = Tsl$StackINSTRING(1, 1);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.text.size()));
}

BENCHMARK(BM_Tsl_StackINSTRING_1MB);
BENCHMARK(BM_BoyerMooreHorspool1MB);

void BM_Tsl_storestr(benchmark::State& state) {
    const std::string src = random_text(static_cast<std::size_t>(state.range(0)), 4);
    char dst[256];
    char* d = dst;
    int n = static_cast<int>(src.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(n);
        Tsl$storestr(d, n, src.data(), n);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Tsl_storestr)->Arg(20)->Arg(200);
BENCHMARK(BM_Memcpy)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();

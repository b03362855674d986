// strings_core_bench.cpp - the string engines beside their C library anchors:
// comparison of equal texts (default collation) against memcmp, INSTRING of a 10-byte
// substring in 1 MB against std::boyer_moore_horspool_searcher, and the STRING store
// against memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "text_anchors.h"
#include "values/strings/collation.h"
#include "values/strings/strings.h"

namespace {


void BM_CompareText(benchmark::State& state) {
    EqualPair p(static_cast<std::size_t>(state.range(0)));
    const t60::LocaleTables& tables = t60::process_locale();
    const char* a = p.a.data();
    const char* b = p.b.data();
    std::size_t n = p.a.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(n);
        int r = t60::compare_text(tables, a, n, b, n);
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_CompareText)->Arg(20)->Arg(64)->Arg(200);
BENCHMARK(BM_Memcmp)->Arg(20)->Arg(64)->Arg(200);

void BM_Instring1MB(benchmark::State& state) {
    static const Haystack h;
    for (auto _ : state) {
        int32_t r = t60::instring(h.text.data(), h.text.size(), h.needle.data(), h.needle.size(), 1, 1);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.text.size()));
}

BENCHMARK(BM_Instring1MB);
BENCHMARK(BM_BoyerMooreHorspool1MB);

// A short text takes the plain search: no 256-entry table is built for it.
void BM_InstringShort(benchmark::State& state) {
    const std::string text = random_text(static_cast<std::size_t>(state.range(0)), 3) + "qzjx";
    const std::string needle = "qzjx";
    for (auto _ : state) {
        int32_t r = t60::instring(text.data(), text.size(), needle.data(), needle.size(), 1, 1);
        benchmark::DoNotOptimize(r);
    }
}

void BM_StringViewFindShort(benchmark::State& state) {
    const std::string text = random_text(static_cast<std::size_t>(state.range(0)), 3) + "qzjx";
    const std::string_view view(text);
    for (auto _ : state) {
        std::size_t r = view.find("qzjx");
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_InstringShort)->Arg(40)->Arg(200);
BENCHMARK(BM_StringViewFindShort)->Arg(40)->Arg(200);

// The STRING store: copy and pad, against a bare copy of the same bytes.
void BM_StoreString(benchmark::State& state) {
    const std::string src = random_text(static_cast<std::size_t>(state.range(0)), 4);
    char dst[256];
    char* d = dst;
    int32_t n = static_cast<int32_t>(src.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(n);
        t60::store_string(d, n, src.data(), n);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_StoreString)->Arg(20)->Arg(200);
BENCHMARK(BM_Memcpy)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();

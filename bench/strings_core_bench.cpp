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

#include "values/collation.h"
#include "values/strings.h"

namespace {

std::string random_text(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, 'a');
    for (char& c : s) c = static_cast<char>('a' + rng() % 26);
    return s;
}

// Two equal texts in separate blocks, so that neither comparison can short-cut on
// identical pointers.
struct EqualPair {
    explicit EqualPair(std::size_t n) : a(random_text(n, 1)), b(a) {}
    std::string a, b;
};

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

void BM_Memcmp(benchmark::State& state) {
    EqualPair p(static_cast<std::size_t>(state.range(0)));
    const char* a = p.a.data();
    const char* b = p.b.data();
    std::size_t n = p.a.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(n);
        int r = std::memcmp(a, b, n);
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_CompareText)->Arg(20)->Arg(64)->Arg(200);
BENCHMARK(BM_Memcmp)->Arg(20)->Arg(64)->Arg(200);

// The substring sits only at the very end, so the whole text is scanned.
struct Haystack {
    Haystack() : text(random_text(1 << 20, 2)), needle("qzjxkvwqzj") {
        text.replace(text.size() - needle.size(), needle.size(), needle);
        std::size_t first = text.find(needle);
        if (first != text.size() - needle.size()) std::abort();
    }
    std::string text, needle;
};

void BM_Instring1MB(benchmark::State& state) {
    static const Haystack h;
    for (auto _ : state) {
        int32_t r = t60::instring(h.text.data(), h.text.size(), h.needle.data(), h.needle.size(), 1, 1);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.text.size()));
}

void BM_BoyerMooreHorspool1MB(benchmark::State& state) {
    static const Haystack h;
    for (auto _ : state) {
        std::boyer_moore_horspool_searcher searcher(h.needle.begin(), h.needle.end());
        auto it = std::search(h.text.begin(), h.text.end(), searcher);
        int32_t r = it == h.text.end() ? 0 : static_cast<int32_t>(it - h.text.begin() + 1);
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

void BM_Memcpy(benchmark::State& state) {
    const std::string src = random_text(static_cast<std::size_t>(state.range(0)), 4);
    char dst[256];
    char* d = dst;
    std::size_t n = src.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(n);
        std::memcpy(d, src.data(), n);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_StoreString)->Arg(20)->Arg(200);
BENCHMARK(BM_Memcpy)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();

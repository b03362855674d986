// text_anchors.h - the C library anchors of the string benchmarks, shared by the
// native engine benchmark and the wine export benchmark: memcmp of equal texts,
// std::boyer_moore_horspool_searcher over 1 MB, memcpy.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

inline std::string random_text(std::size_t n, unsigned seed) {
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

// The substring sits only at the very end, so the whole text is scanned.
struct Haystack {
    Haystack() : text(random_text(1 << 20, 2)), needle("qzjxkvwqzj") {
        text.replace(text.size() - needle.size(), needle.size(), needle);
        std::size_t first = text.find(needle);
        if (first != text.size() - needle.size()) std::abort();
    }
    std::string text, needle;
};

inline void BM_Memcmp(benchmark::State& state) {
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

inline void BM_BoyerMooreHorspool1MB(benchmark::State& state) {
    static const Haystack h;
    for (auto _ : state) {
        std::boyer_moore_horspool_searcher searcher(h.needle.begin(), h.needle.end());
        auto it = std::search(h.text.begin(), h.text.end(), searcher);
        int32_t r = it == h.text.end() ? 0 : static_cast<int32_t>(it - h.text.begin() + 1);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.text.size()));
}

inline void BM_Memcpy(benchmark::State& state) {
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

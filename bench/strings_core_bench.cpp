// strings_core_bench.cpp - the string engines beside their C library anchors:
// comparison of equal texts (default collation) against memcmp, INSTRING of a 10-byte
// substring in 1 MB against std::boyer_moore_horspool_searcher, the STRING store
// against memcpy, and the environment file's parse against a bare split into lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "text_anchors.h"
#include "values/strings/collation.h"
#include "values/strings/environment_file.h"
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

// An environment file of n message keys ("TSLMSG<k>=..."), every tenth line a key given
// again. The parse against the least any parse does: the same lines split and trimmed,
// nothing kept. "per_line" flat over n (and the ratio of the two) is linear work; the
// parse was quadratic (20,000 keys took seconds).
std::string environment_text(int64_t n) {
    std::string text;
    for (int64_t k = 1; k <= n; ++k) {
        int64_t key = k % 10 == 0 ? k / 2 : k;
        text += "TSLMSG" + std::to_string(key) + " = Message text number " + std::to_string(k) + "\r\n";
    }
    return text;
}

void per_line(benchmark::State& state) {
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

void BM_ParseEnvironment(benchmark::State& state) {
    const std::string text = environment_text(state.range(0));
    for (auto _ : state) {
        auto entries = t60::parse_environment_text(text);
        benchmark::DoNotOptimize(entries.data());
    }
    per_line(state);
}

void BM_SplitLinesAnchor(benchmark::State& state) {
    const std::string text = environment_text(state.range(0));
    for (auto _ : state) {
        std::string_view rest(text);
        std::size_t kept = 0;
        while (!rest.empty()) {
            std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
            kept += line.find('=') != std::string_view::npos;
        }
        benchmark::DoNotOptimize(kept);
    }
    per_line(state);
}

BENCHMARK(BM_ParseEnvironment)->Arg(2000)->Arg(20000)->Arg(200000)->Complexity();
BENCHMARK(BM_SplitLinesAnchor)->Arg(2000)->Arg(20000)->Arg(200000)->Complexity();

// One message key looked up among n settings: the same cost for any n.
void BM_EnvironmentLookup(benchmark::State& state) {
    static t60::TableLock& lock = t60::new_table_lock();
    t60::EnvironmentSettings settings(lock);
    for (int64_t k = 1; k <= state.range(0); ++k) settings.set("TSLMSG" + std::to_string(k), "text");
    for (auto _ : state) {
        const char* value = settings.find("tslmsg1");
        benchmark::DoNotOptimize(value);
    }
}

BENCHMARK(BM_EnvironmentLookup)->Arg(20)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();

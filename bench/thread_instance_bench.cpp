// thread_instance_bench.cpp - THR$GetInstance against a bare TlsGetValue, under wine.
// Compiled code calls THR$GetInstance for every thread-local access, so its hot path
// must stay close to the cost of the TLS read it is built on.
#include <benchmark/benchmark.h>
#include <windows.h>
#include "t60runx.h"

namespace {

struct Template {
    TemplateHeader header;
    int value;
};
__attribute__((section(".twtls"))) Template g_template = {{-1, nullptr}, 1};
ModuleRecord g_record;
DWORD g_index;

void register_module() {
    static bool done = false;
    if (done) return;
    g_record = ModuleRecord{};
    auto* start = reinterpret_cast<uint8_t*>(&g_template);
    g_record.tls_start = start;
    g_record.tls_init_end = start + sizeof g_template;
    g_record.tls_zero_start = g_record.tls_end = start + sizeof g_template;
    g_record.version = 6100;
    g_record.is_program = 1;
    g_template.header.record = &g_record;
    __sysinit(nullptr, &g_record, nullptr);
    g_index = TlsAlloc();
    TlsSetValue(g_index, &g_template);
    done = true;
}

void BM_GetInstance(benchmark::State& state) {
    register_module();
    for (auto _ : state) {
        void* p = THR$GetInstance(&g_template.value, &g_template);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_GetInstance);

void BM_GetInstanceByAddress(benchmark::State& state) {
    register_module();
    for (auto _ : state) {
        void* p = THR$GetInstance(&g_template.value, nullptr);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_GetInstanceByAddress);

void BM_TlsGetValue(benchmark::State& state) {
    register_module();
    for (auto _ : state) {
        void* p = TlsGetValue(g_index);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_TlsGetValue);

}  // namespace

BENCHMARK_MAIN();

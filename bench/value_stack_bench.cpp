// value_stack_bench.cpp - Tsl$PushString and Tsl$PopString of a variable under wine,
// against the model of what a push and pop must cost: store the pointer and length,
// then copy and blank-pad into the destination.
#include <benchmark/benchmark.h>
#include "push_pop_model.h"
#include <cstring>
#include "t60runx.h"

namespace {

BENCHMARK(BM_ModelPushPop)->Arg(20)->Arg(80)->Arg(200);

void BM_ExportPushPop(benchmark::State& state) {
    int length = static_cast<int>(state.range(0));
    char variable[200];
    char destination[200];
    std::memset(variable, 'v', sizeof variable);
    for (auto _ : state) {
        Tsl$PushString(variable, length);
        Tsl$PopString(destination, length);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExportPushPop)->Arg(20)->Arg(80)->Arg(200);

}  // namespace

BENCHMARK_MAIN();

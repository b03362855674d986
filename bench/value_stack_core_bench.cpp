// value_stack_core_bench.cpp - a push and pop of a variable against the model of what
// they must cost: store the pointer and length, then copy and blank-pad into the
// destination.
#include <benchmark/benchmark.h>
#include "push_pop_model.h"
#include <cstring>
#include "values/stack/value_stack.h"

namespace {

BENCHMARK(BM_ModelPushPop)->Arg(20)->Arg(80)->Arg(200);

void BM_StackPushPop(benchmark::State& state) {
    uint32_t length = static_cast<uint32_t>(state.range(0));
    char variable[200];
    char destination[200];
    std::memset(variable, 'v', sizeof variable);
    t60::ValueStack stack;
    t60::init_value_stack(stack, nullptr);
    for (auto _ : state) {
        t60::push_borrowed(stack, variable, length);
        t60::pop_to_string(stack, destination, length);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StackPushPop)->Arg(20)->Arg(80)->Arg(200);

}  // namespace

BENCHMARK_MAIN();

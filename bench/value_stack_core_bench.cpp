// value_stack_core_bench.cpp - a push and pop of a variable against the model of what
// they must cost: store the pointer and length, then copy and blank-pad into the
// destination.
#include <benchmark/benchmark.h>
#include <cstring>
#include "values/value_stack.h"

namespace {

struct ModelSlot {
    const char* text;
    uint32_t length;
};

__attribute__((noinline)) void model_push(ModelSlot& slot, const char* text, uint32_t length) {
    slot.text = text;
    slot.length = length;
}

__attribute__((noinline)) void model_pop(ModelSlot& slot, char* destination, uint32_t size) {
    uint32_t count = slot.length < size ? slot.length : size;
    std::memcpy(destination, slot.text, count);
    std::memset(destination + count, ' ', size - count);
}

void BM_ModelPushPop(benchmark::State& state) {
    uint32_t length = static_cast<uint32_t>(state.range(0));
    char variable[200];
    char destination[200];
    std::memset(variable, 'v', sizeof variable);
    ModelSlot slot;
    for (auto _ : state) {
        model_push(slot, variable, length);
        model_pop(slot, destination, length);
        benchmark::ClobberMemory();
    }
}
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

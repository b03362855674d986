// value_stack_bench.cpp - what a program does with a variable, under wine: Tsl$PushString
// of it, then Tsl$PopString into a field of its own length, through the DLL's exports,
// timed against the model of what the pair must cost at least (push_pop_model.h). The
// counter "ratio" is the stack's time over the model's.
#include <benchmark/benchmark.h>
#include "push_pop_model.h"
#include "t60runx.h"

namespace {

void BM_PushStringPopString(benchmark::State& state) {
    time_against_model(
        state, [](const char* text, uint32_t n) { Tsl$PushString(text, static_cast<int>(n)); },
        [](char* field, uint32_t n) { Tsl$PopString(field, static_cast<int>(n)); });
}
BENCHMARK(BM_PushStringPopString)->Arg(20)->Arg(80)->Arg(200)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();

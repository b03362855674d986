// value_stack_core_bench.cpp - a push and pop of a variable into a field of its own
// length on the core's value stack, timed against the model of what the pair must cost
// at least (push_pop_model.h). Native, so information on the engine; the figure that
// counts is value_stack_bench's, through the DLL under wine.
#include <benchmark/benchmark.h>
#include "push_pop_model.h"
#include "values/stack/value_stack.h"

namespace {

void BM_PushBorrowedPopString(benchmark::State& state) {
    t60::ValueStack stack;
    t60::init_value_stack(stack, nullptr);
    time_against_model(
        state, [&stack](const char* text, uint32_t n) { t60::push_borrowed(stack, text, n); },
        [&stack](char* field, uint32_t n) { t60::pop_to_string(stack, field, n); });
}
BENCHMARK(BM_PushBorrowedPopString)->Arg(20)->Arg(80)->Arg(200)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();

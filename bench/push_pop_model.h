// push_pop_model.h - the anchor for a push and pop of a variable: what they must cost
// at least, storing the pointer and length, then copying and blank-padding into the
// destination. Out of line, as the real operations are.
#pragma once
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>

struct ModelSlot {
    const char* text;
    uint32_t length;
};

__attribute__((noinline)) inline void model_push(ModelSlot& slot, const char* text, uint32_t length) {
    slot.text = text;
    slot.length = length;
}

__attribute__((noinline)) inline void model_pop(ModelSlot& slot, char* destination, uint32_t size) {
    uint32_t count = slot.length < size ? slot.length : size;
    std::memcpy(destination, slot.text, count);
    std::memset(destination + count, ' ', size - count);
}

inline void BM_ModelPushPop(benchmark::State& state) {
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

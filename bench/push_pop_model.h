// push_pop_model.h - the anchor for a push and pop of a variable, the statements that
// both it and the value stack are timed on, and the paired timing that gives their
// ratio.
//
// The model is what the pair must cost at least: the push stores the pointer and the
// length; the pop copies the text into the field with the C library's memcpy and, only
// when the text is shorter than the field, pads the rest with memset. Both are out of
// line, as the real operations are.
//
// A statement of a compiled program pushes one of its variables and pops the value into
// a field of its own; both lie wherever the program's data puts them. So the statements
// timed here are 16 pairs of a variable and a field whose addresses take every offset
// modulo 16 in one static block, taken in turn; the model and the stack walk the same
// statements.
#pragma once
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tick_clock.h"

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
    if (count < size) std::memset(destination + count, ' ', size - count);
}

// One statement: a variable and the field it is popped into.
struct Statement {
    char* variable;
    char* field;
};

constexpr unsigned kStatements = 16;
constexpr uint32_t kMaxLength = 256;

inline const Statement* statements() {
    alignas(64) static char data[kStatements * 2 * (kMaxLength + 32)];
    static Statement table[kStatements];
    if (!table[0].variable) {
        std::memset(data, 'v', sizeof data);
        for (unsigned i = 0; i < kStatements; ++i) {
            char* base = data + i * 2 * (kMaxLength + 32);
            table[i] = {base + i, base + kMaxLength + 32 + (i * 7) % 16};
        }
    }
    return table;
}

// Ticks for one batch of kBatch statements of a pair of operations.
constexpr unsigned kBatch = 1024;

template <class Push, class Pop>
uint64_t time_batch(const Statement* table, uint32_t length, Push push, Pop pop) {
    uint64_t start = __rdtsc();
    for (unsigned i = 0; i < kBatch; ++i) {
        const Statement& s = table[i % kStatements];
        push(s.variable, length);
        pop(s.field, length);
        benchmark::ClobberMemory();
    }
    return __rdtsc() - start;
}

// Each iteration times one batch of the model and one of the stack, in alternating
// order, so that whatever else the machine is doing falls on both sides alike. The
// counters give the median time of a statement on each side and the median of the
// ratios of neighbouring batches (stack / model): under 1.0 the stack costs less.
template <class Push, class Pop>
void time_against_model(benchmark::State& state, Push push, Pop pop) {
    const uint32_t length = static_cast<uint32_t>(state.range(0));
    const Statement* table = statements();
    ModelSlot slot;
    auto push_model = [&slot](const char* text, uint32_t n) { model_push(slot, text, n); };
    auto pop_model = [&slot](char* field, uint32_t n) { model_pop(slot, field, n); };
    std::vector<double> model_ticks, stack_ticks, ratios;
    bool model_first = true;
    for (auto _ : state) {
        uint64_t model, stack;
        if (model_first) {
            model = time_batch(table, length, push_model, pop_model);
            stack = time_batch(table, length, push, pop);
        } else {
            stack = time_batch(table, length, push, pop);
            model = time_batch(table, length, push_model, pop_model);
        }
        model_first = !model_first;
        model_ticks.push_back(static_cast<double>(model));
        stack_ticks.push_back(static_cast<double>(stack));
        ratios.push_back(static_cast<double>(stack) / static_cast<double>(model));
    }
    const double per_statement = ticks_per_ns() * kBatch;
    state.counters["model_ns"] = median(model_ticks) / per_statement;
    state.counters["stack_ns"] = median(stack_ticks) / per_statement;
    state.counters["ratio"] = median(ratios);
}

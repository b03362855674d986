// evaluator_bench.cpp - EVALUATE through the DLL's exports under wine, as a program runs
// it: a, b and c are REAL variables bound once, given new values before every
// evaluation, and the text a*2+b/3-(c^2) is pushed, evaluated and its value popped as
// a REAL. The anchor is muparser (built from Debian's sources with the same compiler,
// scripts/setup.sh fetches them), given the text with SetExpr and evaluated with Eval
// each time, so that it parses every time as EVALUATE does. Without muparser only the
// evaluator's time is shown.
//
// Batches of each side are timed in alternating order; the counter "ratio" is the
// median over neighbouring batches of the evaluator's time over muparser's (under 1.0
// the evaluator costs less).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "t60runx.h"
#include "tick_clock.h"
#ifdef T60_WITH_MUPARSER
#include "muParser.h"
#endif

namespace {

const char kExpression[] = "a*2+b/3-(c^2)";
constexpr int kLength = sizeof kExpression - 1;
constexpr unsigned kBatch = 256;

// The values of the statement i: a, b and c change every time.
inline void set_values(unsigned i, double& a, double& b, double& c) {
    a = 0.5 * i;
    b = 1.0 + i;
    c = 3.0 - 0.25 * i;
}

struct Variables {
    double a = 0, b = 0, c = 0;
    TslUfo* objects[3] = {};
    Variables() {
        Tsl$PushBind(0);
        double* addresses[3] = {&a, &b, &c};
        const char* names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            objects[i] = Tsl$Mem2Ufo(9, addresses[i], 8, 0, 0);
            Tsl$PushCString(names[i]);
            Tsl$BindV(objects[i]);
        }
    }
    ~Variables() {
        Tsl$PopBind();
        for (TslUfo* object : objects) Tsl$FreeUfo(object);
    }
};

__attribute__((noinline)) double evaluate_once(Variables& v, unsigned i) {
    set_values(i, v.a, v.b, v.c);
    Tsl$PushString(kExpression, kLength);
    Tsl$Evaluate();
    return Tsl$PopReal();
}

template <class Run>
uint64_t time_batch(Run run) {
    double sum = 0;
    uint64_t start = __rdtsc();
    for (unsigned i = 0; i < kBatch; ++i) sum += run(i);
    uint64_t ticks = __rdtsc() - start;
    benchmark::DoNotOptimize(sum);
    return ticks;
}

#ifdef T60_WITH_MUPARSER

struct Muparser {
    double a = 0, b = 0, c = 0;
    mu::Parser parser;
    Muparser() {
        parser.DefineVar("a", &a);
        parser.DefineVar("b", &b);
        parser.DefineVar("c", &c);
    }
};

__attribute__((noinline)) double muparser_once(Muparser& m, unsigned i) {
    set_values(i, m.a, m.b, m.c);
    m.parser.SetExpr(kExpression);
    return m.parser.Eval();
}

void BM_EvaluateAgainstMuparser(benchmark::State& state) {
    Variables v;
    Muparser m;
    for (unsigned i = 0; i < kBatch; ++i) {
        double ours = evaluate_once(v, i), theirs = muparser_once(m, i);
        if (std::fabs(ours - theirs) > 1e-9 * (1 + std::fabs(theirs))) {
            state.SkipWithError("the evaluator and muparser disagree");
            return;
        }
    }
    std::vector<double> evaluator_ticks, muparser_ticks, ratios;
    bool evaluator_first = true;
    for (auto _ : state) {
        uint64_t ours, theirs;
        if (evaluator_first) {
            ours = time_batch([&](unsigned i) { return evaluate_once(v, i); });
            theirs = time_batch([&](unsigned i) { return muparser_once(m, i); });
        } else {
            theirs = time_batch([&](unsigned i) { return muparser_once(m, i); });
            ours = time_batch([&](unsigned i) { return evaluate_once(v, i); });
        }
        evaluator_first = !evaluator_first;
        evaluator_ticks.push_back(static_cast<double>(ours));
        muparser_ticks.push_back(static_cast<double>(theirs));
        ratios.push_back(static_cast<double>(ours) / static_cast<double>(theirs));
    }
    const double per_statement = ticks_per_ns() * kBatch;
    state.counters["evaluate_ns"] = median(evaluator_ticks) / per_statement;
    state.counters["muparser_ns"] = median(muparser_ticks) / per_statement;
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_EvaluateAgainstMuparser)->Iterations(400);

#endif

void BM_Evaluate(benchmark::State& state) {
    Variables v;
    std::vector<double> ticks;
    for (auto _ : state) ticks.push_back(static_cast<double>(time_batch([&](unsigned i) { return evaluate_once(v, i); })));
    state.counters["evaluate_ns"] = median(ticks) / (ticks_per_ns() * kBatch);
}
BENCHMARK(BM_Evaluate)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();

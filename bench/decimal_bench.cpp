// decimal_bench.cpp - decimal statements through the DLL's exports, as compiled code runs
// them, beside libmpdec built for the same target.
//
// A statement such as Z = X + Y on DECIMAL fields is four calls: push X, push Y, operate,
// pop into Z (runtime/t60runx.h). Each case below times those four calls and, when the
// benchmark is built with libmpdec (scripts/bench-libmpdec.sh wine), the libmpdec
// operation that gives the same digits from operands it already holds:
//
//   add          two 15.15-digit DECIMAL(31,15) fields into a DECIMAL(31,15);
//                libmpdec adds (exact)
//   multiply     the same two fields, the product rounded at 32 places (here exact, 30
//                places) and stored into a DECIMAL(31,1); libmpdec multiplies exactly
//   divide       the first by a third 15.15-digit field, the quotient to 32 places
//                stored into a DECIMAL(31,31); libmpdec divides at 32 digits (the
//                quotient is 0.14..., so its 32 digits are its 32 places)
//   amount_rate  12345.67 in a DECIMAL(7,2) times 1.0825 in a DECIMAL(5,4) into a
//                DECIMAL(11,2); libmpdec multiplies and quantizes to 2 places
//
// libmpdec neither reads nor writes the packed fields, and rounds nothing into the
// multiply's and divide's fields: the DLL does more work in each pair. Before timing,
// the program checks for each case that the DLL's result entry has the digits of
// libmpdec's result and that the field holds them rounded half up to its places; a
// difference ends it. At the end it prints each case's ratio DLL / libmpdec from the
// fastest repetition of each (the repetitions are interleaved at random, so that a
// disturbance of the shared machine does not fall on one side only).
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "t60runx.h"

namespace {

// A DECIMAL field: size bytes, places places (2*size-1 digits).
struct Field {
    uint8_t bytes[16];
    int size;
    int places;
};

Field field(int size, int places, const char* value = "0") {
    Field f{{}, size, places};
    Tsl$DPushCString(value);
    Tsl$DPopDec(f.bytes, size, places);
    return f;
}

using Operation = void(T60_CALL*)(void);

struct Statement {
    const char* name;
    Field x, y, z;
    Operation operate;
};

Statement* statements() {
    static Statement all[] = {
        {"add", field(16, 15, "123456789012345.123456789012345"),
         field(16, 15, "-987654321098765.987654321098765"), field(16, 15), Tsl$DecAdd},
        {"multiply", field(16, 15, "123456789012345.123456789012345"),
         field(16, 15, "-987654321098765.987654321098765"), field(16, 1), Tsl$DecMul},
        {"divide", field(16, 15, "123456789012345.123456789012345"),
         field(16, 15, "876543210987654.876543210987654"), field(16, 31), Tsl$DecDivide},
        {"amount_rate", field(4, 2, "12345.67"), field(3, 4, "1.0825"), field(6, 2), Tsl$DecMul},
    };
    return all;
}
constexpr int kStatements = 4;

// The statement as compiled code runs it.
inline void run(Statement& s) {
    Tsl$DPushDec(s.x.bytes, s.x.size, s.x.places);
    Tsl$DPushDec(s.y.bytes, s.y.size, s.y.places);
    s.operate();
    Tsl$DPopDec(s.z.bytes, s.z.size, s.z.places);
}

void Dll(benchmark::State& state, int which) {
    Statement& s = statements()[which];
    for (auto _ : state) {
        run(s);
        benchmark::ClobberMemory();
    }
}

// The plain text of the decimal stack's top, popped.
std::string pop_text() {
    char text[80] = {};
    Tsl$DStack2Stack();
    Tsl$PopCString(text, sizeof text);
    return text;
}

// Both are used only beside libmpdec, to check that the two give the same digits.
[[maybe_unused]] std::string field_text(const Field& f) {
    Tsl$DPushDec(f.bytes, f.size, f.places);
    return pop_text();
}

// The result entry of the statement, as text, without storing it.
[[maybe_unused]] std::string result_text(Statement& s) {
    Tsl$DPushDec(s.x.bytes, s.x.size, s.x.places);
    Tsl$DPushDec(s.y.bytes, s.y.size, s.y.places);
    s.operate();
    return pop_text();
}

}  // namespace

#if defined(T60_WITH_LIBMPDEC)
extern "C" {
#include "mpdecimal.h"
}

namespace {

using MpdOperation = void (*)(mpd_t*, const mpd_t*, const mpd_t*, const mpd_context_t*, uint32_t*);

// libmpdec's side of a statement: operands decoded once, the result in a block that
// keeps its size between iterations.
struct MpdCase {
    MpdOperation operate;
    mpd_ssize_t precision;
    int quantize_places;   // -1: no quantize
    mpd_t *x, *y, *result, *unit;
    mpd_context_t context;
};

MpdCase* mpd_cases() {
    static MpdCase all[kStatements] = {
        {mpd_qadd, 64, -1, nullptr, nullptr, nullptr, nullptr, {}},
        {mpd_qmul, 64, -1, nullptr, nullptr, nullptr, nullptr, {}},
        {mpd_qdiv, 32, -1, nullptr, nullptr, nullptr, nullptr, {}},
        {mpd_qmul, 64, 2, nullptr, nullptr, nullptr, nullptr, {}},
    };
    static bool ready = false;
    if (!ready) {
        ready = true;
        for (int i = 0; i < kStatements; ++i) {
            MpdCase& c = all[i];
            mpd_maxcontext(&c.context);
            c.context.round = MPD_ROUND_HALF_UP;
            c.context.prec = c.precision;
            uint32_t status = 0;
            c.x = mpd_qnew();
            c.y = mpd_qnew();
            c.result = mpd_qnew();
            c.unit = mpd_qnew();
            mpd_qset_string(c.x, field_text(statements()[i].x).c_str(), &c.context, &status);
            mpd_qset_string(c.y, field_text(statements()[i].y).c_str(), &c.context, &status);
            std::string unit = "1e-" + std::to_string(c.quantize_places < 0 ? 0 : c.quantize_places);
            mpd_qset_string(c.unit, unit.c_str(), &c.context, &status);
        }
    }
    return all;
}

inline void run_mpd(MpdCase& c) {
    uint32_t status = 0;
    c.operate(c.result, c.x, c.y, &c.context, &status);
    if (c.quantize_places >= 0) mpd_qquantize(c.result, c.result, c.unit, &c.context, &status);
}

void Libmpdec(benchmark::State& state, int which) {
    MpdCase& c = mpd_cases()[which];
    for (auto _ : state) {
        run_mpd(c);
        benchmark::DoNotOptimize(c.result->data[0]);
    }
}

// The runtime's plain text of a value: no exponent, no trailing zeros.
std::string mpd_text(const mpd_t* value, mpd_context_t context) {
    mpd_t* reduced = mpd_qnew();
    uint32_t status = 0;
    mpd_qreduce(reduced, value, &context, &status);
    char* text = mpd_qformat(reduced, "f", &context, &status);
    std::string s = text ? text : "?";
    mpd_free(text);
    mpd_del(reduced);
    return s;
}

// The value rounded half up to places, as text (the field's digits).
std::string mpd_rounded_text(const mpd_t* value, int places, mpd_context_t context) {
    mpd_t *unit = mpd_qnew(), *rounded = mpd_qnew();
    uint32_t status = 0;
    std::string u = "1e-" + std::to_string(places);
    context.prec = 200;
    mpd_qset_string(unit, u.c_str(), &context, &status);
    mpd_qquantize(rounded, value, unit, &context, &status);
    std::string s = mpd_text(rounded, context);
    mpd_del(unit);
    mpd_del(rounded);
    return s;
}

// Both sides give the same digits, or the comparison is void.
void check_same_results() {
    bool same = true;
    for (int i = 0; i < kStatements; ++i) {
        Statement& s = statements()[i];
        MpdCase& c = mpd_cases()[i];
        uint32_t status = 0;
        c.operate(c.result, c.x, c.y, &c.context, &status);
        std::string entry = result_text(s), theirs = mpd_text(c.result, c.context);
        run(s);
        std::string stored = field_text(s.z), expected = mpd_rounded_text(c.result, s.z.places, c.context);
        run_mpd(c);   // what is timed gives those digits too
        if (c.quantize_places >= 0 && mpd_text(c.result, c.context) != expected) expected += " (quantized differs)";
        if (entry != theirs || stored != expected) {
            std::fprintf(stderr, "%s: the DLL gives %s (field %s), libmpdec %s (field %s)\n", s.name,
                         entry.c_str(), stored.c_str(), theirs.c_str(), expected.c_str());
            same = false;
        }
    }
    if (!same) std::exit(1);
}

}  // namespace
#endif

namespace {

// Keeps the fastest CPU time per iteration of each benchmark, for the ratios: the
// machine may be shared, and a benchmark that waits for the processor is not slower.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            double ns = run.GetAdjustedCPUTime();
            auto [it, fresh] = fastest_.emplace(run.run_name.function_name, ns);
            if (!fresh && ns < it->second) it->second = ns;
        }
    }
    double fastest(const std::string& name) const {
        auto it = fastest_.find(name);
        return it == fastest_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> fastest_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 0; i < kStatements; ++i) {
        std::string name = statements()[i].name;
        benchmark::RegisterBenchmark(("Dll/" + name).c_str(), Dll, i);
#if defined(T60_WITH_LIBMPDEC)
        benchmark::RegisterBenchmark(("Libmpdec/" + name).c_str(), Libmpdec, i);
#endif
    }
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=5", min_time[] = "--benchmark_min_time=0.3";
    arguments.insert(arguments.begin() + 1, {interleave, repetitions, min_time});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
#if defined(T60_WITH_LIBMPDEC)
    check_same_results();
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
#if defined(T60_WITH_LIBMPDEC)
    std::printf("\nDLL / libmpdec (fastest repetition of each):\n");
    for (int i = 0; i < kStatements; ++i) {
        std::string name = statements()[i].name;
        double ours = reporter.fastest("Dll/" + name), theirs = reporter.fastest("Libmpdec/" + name);
        if (ours > 0 && theirs > 0)
            std::printf("  %-12s %6.2fx  (%.1f ns / %.1f ns)\n", name.c_str(), ours / theirs, ours, theirs);
    }
#endif
    return 0;
}

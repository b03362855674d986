// ini_group_bench.cpp - TSL$PUTINIGROUP of a LONG array of n elements into a section
// that holds them already, under wine, against the least any group write can do: one
// WritePrivateProfileSectionA of the same text (the anchor), and against the system's
// entry-by-entry writes that the group write used to make (each one rewrites the whole
// file). Read the "per_entry" column: flat over n is linear work, and the ratio of the
// group write to the anchor at each n. The anchor's own per-entry time creeps up at
// the largest sizes: wine's section writer walks its list of keys for every key added.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <string>
#include <vector>
#include "t60runx.h"

namespace {

std::string scratch_file(int64_t n) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "t60inibench_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(n) + ".ini";
}

// The section's text as the system's section writer takes it.
std::string section_text(int64_t n) {
    std::string text;
    for (int64_t j = 1; j <= n; ++j) {
        text += "Values_" + std::to_string(j) + "=" + std::to_string(j * 7);
        text.push_back(0);
    }
    text.push_back(0);
    return text;
}

void per_entry(benchmark::State& state) {
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

void BM_PutIniGroup(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<int32_t> values(n);
    for (uint32_t j = 0; j < n; ++j) values[j] = static_cast<int32_t>((j + 1) * 7);
    const GroupField field = {"Values", 6, 0, 4, 0, n, nullptr, 0};
    const GroupDescriptor group = {4 * n, 1, &field};
    const std::string file = scratch_file(n);
    WritePrivateProfileSectionA("Array", section_text(n).c_str(), file.c_str());
    for (auto _ : state) {
        Tsl$PushString(file.c_str(), static_cast<int>(file.size()));
        Tsl$PushCString("Array");
        TSL$PUTINIGROUP(values.data(), &group);
        if (Tsl$ERRORCODE() != 0) state.SkipWithError("TSL$PUTINIGROUP failed");
    }
    per_entry(state);
    DeleteFileA(file.c_str());
}

void BM_WriteSectionAnchor(benchmark::State& state) {
    const std::string file = scratch_file(state.range(0));
    const std::string text = section_text(state.range(0));
    for (auto _ : state) {
        if (!WritePrivateProfileSectionA("Array", text.c_str(), file.c_str()))
            state.SkipWithError("WritePrivateProfileSectionA failed");
    }
    per_entry(state);
    DeleteFileA(file.c_str());
}

void BM_EntryByEntry(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string file = scratch_file(n);
    WritePrivateProfileSectionA("Array", section_text(n).c_str(), file.c_str());
    for (auto _ : state) {
        for (int64_t j = 1; j <= n; ++j)
            WritePrivateProfileStringA("Array", ("Values_" + std::to_string(j)).c_str(),
                                       std::to_string(j * 7).c_str(), file.c_str());
    }
    per_entry(state);
    DeleteFileA(file.c_str());
}

// Wall-clock time: the work is the system's file writes, made in the wine server.
#define SIZES Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
BENCHMARK(BM_PutIniGroup)->SIZES->Complexity()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSectionAnchor)->SIZES->Complexity()->UseRealTime()->Unit(benchmark::kMillisecond);
// The former way, a few sizes only: at 4000 entries one pass takes seconds.
BENCHMARK(BM_EntryByEntry)->Arg(250)->Arg(500)->Arg(1000)->Iterations(3)->Complexity()->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// copy_file_bench.cpp - Tsl$CopyFile of a 100 MB file against a plain CopyFileA of the
// same file to the same place, under wine. The runtime adds only its argument handling
// and name checks around the system's copy, so each pair should cost the same:
//   TslCopyFile/folder  against CopyFileA/folder: the destination is a folder (the
//                       application's use: the first try succeeds);
//   TslCopyFile/name    against CopyFileA/name: the destination is a file name (the
//                       folder try fails first, then the name is completed);
//   TslCopyFile/self    the runtime's own work alone: a copy onto the source itself,
//                       which the same-name rule ends before the system copies anything.
// Repetitions are interleaved at random, so that the write-back of one benchmark's
// copies does not always fall on the same other benchmark.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <string>
#include <vector>
#include "t60runx.h"

namespace {

constexpr DWORD kFileSize = 100u * 1024 * 1024;

struct Files {
    std::string folder;
    std::string source;
    std::string target_folder;   // folder\dTemp: the copy lands as dTemp\source.wav
    std::string target_name;     // folder\copy.wav
};

void remove_tree(const std::string& folder) {
    for (const char* name : {"\\dTemp\\source.wav", "\\source.wav", "\\copy.wav"})
        DeleteFileA((folder + name).c_str());
    RemoveDirectoryA((folder + "\\dTemp").c_str());
    RemoveDirectoryA(folder.c_str());
}

const Files& files() {
    static Files made = [] {
        Files f;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        f.folder = std::string(temp) + "t60copybench_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(f.folder.c_str(), nullptr);
        f.source = f.folder + "\\source.wav";
        f.target_folder = f.folder + "\\dTemp";
        f.target_name = f.folder + "\\copy.wav";
        CreateDirectoryA(f.target_folder.c_str(), nullptr);
        std::vector<char> block(1024 * 1024);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
        HANDLE file = CreateFileA(f.source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        for (DWORD done = 0; done < kFileSize; done += written)
            if (!WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) break;
        CloseHandle(file);
        // Both targets exist before timing starts: every timed copy replaces a file.
        CopyFileA(f.source.c_str(), (f.target_folder + "\\source.wav").c_str(), FALSE);
        CopyFileA(f.source.c_str(), f.target_name.c_str(), FALSE);
        return f;
    }();
    return made;
}

void tsl_copy(benchmark::State& state, const std::string& destination) {
    const std::string& source = files().source;
    for (auto _ : state) {
        Tsl$PushString(destination.c_str(), static_cast<int>(destination.size()));
        Tsl$PushString(source.c_str(), static_cast<int>(source.size()));
        Tsl$CopyFile();
        if (Tsl$ERRORCODE() != 0) state.SkipWithError("Tsl$CopyFile failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void system_copy(benchmark::State& state, const std::string& target) {
    const std::string& source = files().source;
    for (auto _ : state) {
        if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) state.SkipWithError("CopyFileA failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_TslCopyFile_folder(benchmark::State& state) { tsl_copy(state, files().target_folder); }
void BM_CopyFileA_folder(benchmark::State& state) {
    system_copy(state, files().target_folder + "\\source.wav");
}
void BM_TslCopyFile_name(benchmark::State& state) { tsl_copy(state, files().target_name); }
void BM_CopyFileA_name(benchmark::State& state) { system_copy(state, files().target_name); }

void BM_TslCopyFile_self(benchmark::State& state) {
    const std::string& source = files().source;
    for (auto _ : state) {
        Tsl$PushString(source.c_str(), static_cast<int>(source.size()));
        Tsl$PushString(source.c_str(), static_cast<int>(source.size()));
        Tsl$CopyFile();
    }
}

// A few iterations each, pairs side by side, repeated so that the medians show.
#define COPY_BENCH(name) \
    BENCHMARK(name)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
COPY_BENCH(BM_TslCopyFile_folder);
COPY_BENCH(BM_CopyFileA_folder);
COPY_BENCH(BM_TslCopyFile_name);
COPY_BENCH(BM_CopyFileA_name);
BENCHMARK(BM_TslCopyFile_self)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_tree(files().folder);
    return 0;
}

// queue_bench.cpp - QUEUEs through the DLL's exports under wine, as a program uses
// them, beside the C++ library doing the same work, in one program: a million records
// of 32 bytes (a STRING(10) key, a LONG, 18 more bytes) with random keys.
//   ADD by key      Tsl$ADDqueuekey of each record   std::multimap insert
//   GET by key      Tsl$GETqueuekey of random keys   std::multimap find, record copied out
//   SORT            Tsl$SORTqueuekey of the entries   std::sort of a 32-bit index by the
//                   in the order they were added      same key (the records in a vector)
// The anchors compare keys with memcmp; the queue compares them as the language compares
// strings (collation weights, blank padding). Each case runs REPEATS times, the two sides
// alternating; the program prints each side's median thread CPU time and wall time and
// their ratio (queue / anchor: under 1.0 the queue costs less).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "t60runx.h"

namespace {

constexpr uint32_t kRecords = 1000000;
constexpr int kRepeats = 3;

#pragma pack(push, 1)
struct Record {
    char key[10];
    int32_t number;
    char rest[18];
};
#pragma pack(pop)
static_assert(sizeof(Record) == 32);

const GroupField kFields[] = {
    {"Q:KEY", 18, 0, 10, 0, 0, nullptr, 0},
    {"Q:NUMBER", 6, 10, 4, 0, 0, nullptr, 0},
    {"Q:REST", 18, 14, 18, 0, 0, nullptr, 0},
};
const GroupDescriptor kLayout = {sizeof(Record), 3, kFields};

struct Key {
    char bytes[10];
    bool operator<(const Key& other) const { return std::memcmp(bytes, other.bytes, 10) < 0; }
};

std::vector<Record> make_records(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Record> records(kRecords);
    for (uint32_t i = 0; i < kRecords; ++i) {
        for (char& c : records[i].key) c = static_cast<char>('A' + random() % 26);
        records[i].number = static_cast<int32_t>(i);
        std::memset(records[i].rest, ' ', sizeof records[i].rest);
    }
    return records;
}

struct Times {
    double cpu_ms, wall_ms;
};

double thread_cpu_ms() {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

template <class Work>
Times timed(Work work) {
    double cpu = thread_cpu_ms();
    auto start = std::chrono::steady_clock::now();
    work();
    auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {thread_cpu_ms() - cpu, wall};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Case {
    const char* name;
    std::vector<double> queue_cpu, queue_wall, anchor_cpu, anchor_wall;
    void report() const {
        std::printf("%-12s queue %8.1f ms cpu %8.1f ms wall   anchor %8.1f ms cpu %8.1f ms wall   ratio %.2fx cpu %.2fx wall\n",
                    name, median(queue_cpu), median(queue_wall), median(anchor_cpu), median(anchor_wall),
                    median(queue_cpu) / median(anchor_cpu), median(queue_wall) / median(anchor_wall));
    }
    void add(Times q, Times a) {
        queue_cpu.push_back(q.cpu_ms);
        queue_wall.push_back(q.wall_ms);
        anchor_cpu.push_back(a.cpu_ms);
        anchor_wall.push_back(a.wall_ms);
    }
};

void fail(const char* what) {
    std::fprintf(stderr, "queue_bench: %s\n", what);
    std::exit(1);
}

}  // namespace

int main() {
    const std::vector<Record> records = make_records(7);
    std::vector<uint32_t> lookups(kRecords);
    {
        std::mt19937 random(11);
        for (uint32_t& i : lookups) i = random() % kRecords;
    }
    Case add{"ADD by key", {}, {}, {}, {}}, get{"GET by key", {}, {}, {}, {}}, sort{"SORT", {}, {}, {}, {}};
    volatile int32_t sink = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        Record buffer = {};
        TslQueue q = {&buffer, &kLayout, nullptr, sizeof(Record)};
        std::multimap<Key, Record> map;

        Times qa = timed([&] {
            for (const Record& r : records) {
                buffer = r;
                Tsl$ADDqueuekey(&q, 1, 0);
            }
        });
        Times ma = timed([&] {
            for (const Record& r : records) {
                Key k;
                std::memcpy(k.bytes, r.key, 10);
                map.emplace(k, r);
            }
        });
        if (Tsl$RECORDSqueue(&q) != static_cast<int>(kRecords) || map.size() != kRecords) fail("ADD lost entries");
        add.add(qa, ma);

        Times qg = timed([&] {
            for (uint32_t i : lookups) {
                std::memcpy(buffer.key, records[i].key, 10);
                Tsl$GETqueuekey(&q, 1, 0);
                sink = sink + buffer.number;
            }
        });
        Record out = {};
        Times mg = timed([&] {
            for (uint32_t i : lookups) {
                Key k;
                std::memcpy(k.bytes, records[i].key, 10);
                auto it = map.find(k);
                if (it != map.end()) out = it->second;
                sink = sink + out.number;
            }
        });
        get.add(qg, mg);
        map.clear();

        // SORT of entries in the order they were added (not timed: refilling).
        Tsl$FREEqueue(&q);
        for (const Record& r : records) {
            buffer = r;
            Tsl$ADDqueue(&q);
        }
        Times qs = timed([&] { Tsl$SORTqueuekey(&q, 1, 0); });
        if (Tsl$ERRORCODE() != 0) fail("SORT failed");
        std::vector<uint32_t> index(kRecords);
        std::iota(index.begin(), index.end(), 0u);
        Times ms = timed([&] {
            std::sort(index.begin(), index.end(), [&](uint32_t a, uint32_t b) {
                return std::memcmp(records[a].key, records[b].key, 10) < 0;
            });
        });
        // Both give the same key sequence.
        for (uint32_t p = 1; p <= kRecords; p += 99991) {
            Tsl$GETqueueptr(&q, static_cast<int>(p));
            if (std::memcmp(buffer.key, records[index[p - 1]].key, 10) != 0) fail("SORT differs from std::sort");
        }
        sort.add(qs, ms);
        Tsl$FREEqueue(&q);
    }
    std::printf("%u records of %u bytes, %d repetitions, medians\n", kRecords, static_cast<unsigned>(sizeof(Record)),
                kRepeats);
    add.report();
    get.report();
    sort.report();
    return 0;
}

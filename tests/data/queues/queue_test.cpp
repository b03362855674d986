// queue_test.cpp - QUEUEs through the real exports under wine, declared as compiled code
// declares them: a control block over a record buffer and its class descriptor.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/stack_text.h"
#include "t60runx.h"

namespace {

// QUEUE,PRE(Q)  NAME STRING(10), ID LONG, DATE DATE, AMOUNT DECIMAL(7,2)  END
#pragma pack(push, 1)
struct Record {
    char name[10];
    int32_t id;
    int32_t date;
    unsigned char amount[4];
};
#pragma pack(pop)
static_assert(sizeof(Record) == 22);

const GroupField kFields[] = {
    {"Q:NAME", 18, 0, 10, 0, 0, nullptr, 0},
    {"Q:ID", 6, 10, 4, 0, 0, nullptr, 0},
    {"Q:DATE", 4, 14, 4, 0, 0, nullptr, 0},
    {"Q:AMOUNT", 10, 18, 4, 2, 0, nullptr, 0},
};
const GroupDescriptor kLayout = {sizeof(Record), 4, kFields};

struct Queue {
    Record record = {};
    TslQueue block = {&record, &kLayout, nullptr, sizeof(Record)};
    ~Queue() { Tsl$FREEqueue(&block); }
    TslQueue* operator&() { return &block; }

    void set(const char* name, int32_t id, int32_t date = 0) {
        std::memset(record.name, ' ', sizeof record.name);
        std::memcpy(record.name, name, std::strlen(name));
        record.id = id;
        record.date = date;
        std::memset(record.amount, 0, sizeof record.amount);
    }
    void add(const char* name, int32_t id, int32_t date = 0) {
        set(name, id, date);
        Tsl$ADDqueue(&block);
    }
    std::string name() const {
        std::string n(record.name, sizeof record.name);
        return n.substr(0, n.find_last_not_of(' ') + 1);
    }
    // The ids in the current order, GETting each position in turn.
    std::string ids() {
        std::string out;
        for (int i = 1; i <= Tsl$RECORDSqueue(&block); ++i) {
            Tsl$GETqueueptr(&block, i);
            out += (out.empty() ? "" : ",") + std::to_string(record.id);
        }
        return out;
    }
};

void skey(void (*call)(TslQueue*), TslQueue* q, const char* key) {
    Tsl$PushCString(key);
    call(q);
}

struct EdgeCase {
    int index;
    const char* what;
    std::function<std::string()> run;
    std::string expected;
};

std::string outcome(int error, int value) { return "error " + std::to_string(error) + ", " + std::to_string(value); }

int32_t T60_CALL by_id_descending(void* left, const GroupDescriptor*, void* right, const GroupDescriptor*) {
    int32_t a = static_cast<Record*>(left)->id, b = static_cast<Record*>(right)->id;
    return a < b ? 1 : (a > b ? -1 : 0);
}

TEST(QueueExports, EdgeCases) {
    const std::vector<EdgeCase> cases = {
        {1, "three equal keys through ADD(queue, key): GET by the key finds the first added",
         [] {
             Queue q;
             for (int id = 1; id <= 3; ++id) {
                 q.set("SAME", id);
                 Tsl$ADDqueuekey(&q, 1, 0);
             }
             q.set("SAME", 0);
             Tsl$GETqueuekey(&q, 1, 0);
             return outcome(Tsl$ERRORCODE(), q.record.id) + " at " + std::to_string(Tsl$POINTERqueue(&q));
         },
         "error 0, 1 at 1"},
        {2, "GET(queue, 0), GET(queue, RECORDS+1), GET(queue, -1) set 30; 0 leaves no current entry",
         [] {
             Queue q;
             q.add("A", 1);
             q.add("B", 2);
             std::string out;
             for (int p : {0, 3, -1}) {
                 Tsl$GETqueueptr(&q, 2);
                 Tsl$GETqueueptr(&q, p);
                 int error = Tsl$ERRORCODE();
                 out += outcome(error, Tsl$POINTERqueue(&q)) + ";";
             }
             return out;
         },
         "error 30, 0;error 30, 2;error 30, 2;"},
        {3, "ADD(queue, 0) and ADD(queue, RECORDS+5) append; ADD(queue, 1) inserts first",
         [] {
             Queue q;
             q.add("A", 1);
             q.set("B", 2);
             Tsl$ADDqueueptr(&q, 0);
             q.set("C", 3);
             Tsl$ADDqueueptr(&q, 7);
             q.set("D", 4);
             Tsl$ADDqueueptr(&q, 1);
             std::string pointer = std::to_string(Tsl$POINTERqueue(&q));
             return pointer + ":" + q.ids();
         },
         "1:4,1,2,3"},
        {4, "SORT by a text ascending and a date descending: GET(queue, 1) is the smallest text, latest date",
         [] {
             Queue q;
             q.add("BETA", 1, 80000);
             q.add("ALPHA", 2, 70000);
             q.add("ALPHA", 3, 90000);
             q.add("ALPHA", 4, 80000);
             skey(Tsl$SORTqueueskey, &q, "+NAME, -Q:Date");
             Tsl$GETqueueptr(&q, 1);
             std::string first = outcome(Tsl$ERRORCODE(), q.record.id);
             return first + " " + q.ids();
         },
         "error 0, 3 3,4,2,1"},
        {5, "a key string naming an unknown field sets 75 and leaves the current order",
         [] {
             Queue q;
             q.add("B", 1);
             q.add("A", 2);
             Tsl$SORTqueuekey(&q, 1, 0);
             skey(Tsl$SORTqueueskey, &q, "NAME,NOSUCH");
             int error = Tsl$ERRORCODE();
             Tsl$SORTqueuekey(&q, 5, 0);
             std::string errors = outcome(error, Tsl$ERRORCODE());
             return errors + " " + q.ids();
         },
         "error 75, 75 2,1"},
        {6, "NUMCHANGES differs before and after an ADD",
         [] {
             Queue q;
             int before = Tsl$NUMCHANGESqueue(&q);
             q.add("A", 1);
             return std::to_string(Tsl$NUMCHANGESqueue(&q) - before);
         },
         "1"},
        {7, "POSITION on an empty queue returns 1 and sets 30",
         [] {
             Queue q;
             int p = Tsl$POSITIONqueue(&q);
             return outcome(Tsl$ERRORCODE(), p);
         },
         "error 30, 1"},
        {8, "after FREE, RECORDS and POINTER give 0 and the block has no object",
         [] {
             Queue q;
             q.add("A", 1);
             Tsl$FREEqueue(&q);
             return outcome(Tsl$RECORDSqueue(&q), Tsl$POINTERqueue(&q)) + (q.block.object ? " object" : " none");
         },
         "error 0, 0 none"},
        {9, "PUT without a current entry sets 30 and changes nothing",
         [] {
             Queue q;
             q.add("A", 1);
             int changes = Tsl$NUMCHANGESqueue(&q);
             Tsl$GETqueueptr(&q, 0);
             q.set("Z", 9);
             Tsl$PUTqueue(&q);
             int error = Tsl$ERRORCODE();
             std::string put = outcome(error, Tsl$NUMCHANGESqueue(&q) - changes);
             return put + " " + q.ids();
         },
         "error 30, 0 1"},
        {10, "after DELETE no order keeps the released entry as its current one",
         [] {
             Queue q;
             q.add("B", 1);
             q.add("A", 2);
             Tsl$SORTqueuekey(&q, 1, 0);         // by name: A(2), B(1)
             Tsl$GETqueueptr(&q, 2);             // B, current in the name order
             Tsl$SORTqueuekey(&q, 2, 0);         // by id: 1, 2
             Tsl$GETqueueptr(&q, 1);             // the same entry, current in the id order
             Tsl$DELETEqueue(&q);
             int in_id_order = Tsl$POINTERqueue(&q);
             Tsl$SORTqueuekey(&q, 1, 0);
             Tsl$PUTqueue(&q);
             int error = Tsl$ERRORCODE();
             std::string put = outcome(error, in_id_order) + " " + std::to_string(Tsl$POINTERqueue(&q));
             return put + " " + q.ids();
         },
         "error 30, 0 0 2"},
        {11, "DELETE without a current entry sets 30",
         [] {
             Queue q;
             q.add("A", 1);
             Tsl$GETqueueptr(&q, 0);
             Tsl$DELETEqueue(&q);
             int error = Tsl$ERRORCODE();
             return outcome(error, Tsl$RECORDSqueue(&q));
         },
         "error 30, 1"},
        {12, "a null block sets 7 and gives 0",
         [] {
             Tsl$ADDqueue(nullptr);
             int add = Tsl$ERRORCODE();
             int records = Tsl$RECORDSqueue(nullptr);
             return outcome(add, Tsl$ERRORCODE()) + " " + std::to_string(records);
         },
         "error 7, 7 0"},
        {13, "a key list naming field 5 of 4, or -5, sets 75",
         [] {
             Queue q;
             q.add("A", 1);
             Tsl$GETqueuekey(&q, 1, 5, 0);
             int a = Tsl$ERRORCODE();
             Tsl$GETqueuekey(&q, -5, 0);
             return outcome(a, Tsl$ERRORCODE());
         },
         "error 75, 75"},
        {14, "GET by a key with no match sets 30 and leaves the buffer",
         [] {
             Queue q;
             q.add("A", 1);
             q.set("B", 7);
             Tsl$GETqueuekey(&q, 1, 0);
             return outcome(Tsl$ERRORCODE(), q.record.id) + q.name();
         },
         "error 30, 7B"},
        {15, "POSITION: the first equal entry, or where the buffer would go (30)",
         [] {
             Queue q;
             for (const char* n : {"A", "C", "C", "E"}) {
                 q.set(n, 0);
                 Tsl$ADDqueuekey(&q, 1, 0);
             }
             q.set("C", 0);
             int c = Tsl$POSITIONqueue(&q);
             int e1 = Tsl$ERRORCODE();
             q.set("D", 0);
             int d = Tsl$POSITIONqueue(&q);
             return outcome(e1, c) + " " + outcome(Tsl$ERRORCODE(), d);
         },
         "error 0, 2 error 30, 4"},
        {16, "a comparison procedure orders by id descending; ADD by it goes after equal entries",
         [] {
             Queue q;
             for (int id : {2, 5, 1, 5}) {
                 q.set(id == 5 ? "X" : "Y", id);
                 Tsl$ADDqueuefkey(&q, by_id_descending);
             }
             q.set("", 5);
             Tsl$GETqueuefkey(&q, by_id_descending);
             std::string found = q.name();
             return found + " " + q.ids();
         },
         "X 5,5,2,1"},
        {17, "CLEAR clears the buffer field by field and leaves the entries",
         [] {
             Queue q;
             q.add("A", 4);
             Tsl$CLEARqueue(&q, 0);
             return "[" + std::string(q.record.name, 10) + "] " + std::to_string(q.record.id) + " " +
                    std::to_string(Tsl$RECORDSqueue(&q));
         },
         "[          ] 0 1"},
        {18, "FREE(queue, key) of the current order keeps its sequence without its key",
         [] {
             Queue q;
             q.add("B", 1);
             q.add("A", 2);
             Tsl$SORTqueuekey(&q, 1, 0);
             int changes = Tsl$NUMCHANGESqueue(&q);
             Tsl$FREEqueuekey(&q, 1, 0);
             q.add("0", 3);   // no key any more: at the end
             std::string ids = q.ids();
             Tsl$SORTqueuekey(&q, 1, 0);   // sorted afresh: a change
             ids += " " + std::to_string(Tsl$NUMCHANGESqueue(&q) - changes);
             return ids + " " + q.ids();
         },
         "2,1,3 2 3,2,1"},
        {19, "FREE(queue) without argument a: the object and its counter stay, entries go",
         [] {
             Queue q;
             q.add("A", 1);
             void* object = q.block.object;
             int changes = Tsl$NUMCHANGESqueue(&q);
             Tsl$FREEqueuea(&q);
             return std::to_string(Tsl$RECORDSqueue(&q)) + " " + std::to_string(Tsl$NUMCHANGESqueue(&q) - changes) +
                    (q.block.object == object ? " same" : " other");
         },
         "0 1 same"},
    };
    for (const EdgeCase& c : cases) {
        Tsl$clearerror();
        std::string actual = c.run();
        EXPECT_EQ(actual, c.expected) << "case " << c.index << ": " << c.what;
    }
}

// Two queues made at different clock readings start from different counters: CLOCK
// times 25781083.
TEST(QueueExports, ChangeCounterStartsFromTheClock) {
    Queue a, b;
    int before = Tsl$CLOCK();
    Tsl$RECORDSqueue(&a);   // makes no object
    EXPECT_EQ(a.block.object, nullptr);
    int first = Tsl$NUMCHANGESqueue(&a);
    int after = Tsl$CLOCK();
    EXPECT_TRUE(first == static_cast<int>(static_cast<uint32_t>(before) * 25781083u) ||
                first == static_cast<int>(static_cast<uint32_t>(after) * 25781083u))
        << first << " from clock " << before << ".." << after;
    // Wait (a bounded number of polls) for the clock to move on.
    int now = Tsl$CLOCK();
    for (int i = 0; i < 1000 && now == after; ++i) {
        Sleep(1);
        now = Tsl$CLOCK();
    }
    ASSERT_NE(now, after);
    EXPECT_NE(Tsl$NUMCHANGESqueue(&b), first);
}

// The seventeenth key reuses the least recently used order; a cached order is chosen
// without sorting, a new one sorts (SORT counts a change only then).
TEST(QueueExports, SeventeenKeysReuseTheOldestOrder) {
    Queue q;
    const int ids[] = {5, 3, 9, 1, 7};
    for (int id : ids) q.add("N", id, 100 - id);
    // Sixteen different keys: by id, by date, by name then id, ... with both directions.
    std::vector<std::vector<int32_t>> keys;
    for (int32_t a : {2, -2, 3, -3})
        for (int32_t b : {0, 1, -1, 4}) keys.push_back(b ? std::vector<int32_t>{a, b} : std::vector<int32_t>{a});
    keys.push_back({1, 2});
    ASSERT_EQ(keys.size(), 17u);
    auto sort_by = [&](const std::vector<int32_t>& k) {
        int changes = Tsl$NUMCHANGESqueue(&q);
        if (k.size() == 1) Tsl$SORTqueuekey(&q, k[0], 0);
        else Tsl$SORTqueuekey(&q, k[0], k[1], 0);
        EXPECT_EQ(Tsl$ERRORCODE(), 0);
        return Tsl$NUMCHANGESqueue(&q) - changes;   // 1: sorted afresh
    };
    // The natural order and keys 0..14 fill the 16 places; key 15 reuses the natural
    // order, key 16 then key 0's.
    for (int k = 0; k < 17; ++k) EXPECT_EQ(sort_by(keys[k]), 1) << "key " << k;
    EXPECT_EQ(sort_by(keys[1]), 0);   // still cached, now the most recently used
    EXPECT_EQ(sort_by(keys[0]), 1);   // was reused: sorted again (reusing key 2's order)
    EXPECT_EQ(sort_by(keys[3]), 0);
    EXPECT_EQ(sort_by(keys[2]), 1);
    // Every order holds every entry, sorted by its key.
    EXPECT_EQ(sort_by(keys[0]), 0);
    EXPECT_EQ(q.ids(), "1,3,5,7,9");
    EXPECT_EQ(sort_by(keys[5]), 0);   // the least recently used now
    EXPECT_EQ(q.ids(), "9,7,5,3,1");
    // A new key reuses the least recently used order, never the current one.
    EXPECT_EQ(sort_by({1, 3}), 1);
    EXPECT_EQ(sort_by(keys[5]), 0);
    EXPECT_EQ(sort_by(keys[6]), 1);
}

// A PUT that changes key fields: every other keyed order moves the entry to its new
// key position; the current order, given no key, keeps the entry in place and loses
// its key (a later SORT by it sorts afresh).
TEST(QueueExports, PutMovesTheEntryInOtherOrders) {
    Queue q;
    for (int id : {1, 2, 3, 4}) q.add(std::string(1, static_cast<char>('A' + id - 1)).c_str(), id);
    Tsl$SORTqueuekey(&q, 1, 0);    // by name: A1 B2 C3 D4
    Tsl$SORTqueuekey(&q, -2, 0);   // by id descending: 4 3 2 1
    Tsl$GETqueueptr(&q, 3);        // id 2
    ASSERT_EQ(q.record.id, 2);
    q.set("Z", 9);
    Tsl$PUTqueue(&q);
    EXPECT_EQ(Tsl$ERRORCODE(), 0);
    EXPECT_EQ(Tsl$POINTERqueue(&q), 3);
    EXPECT_EQ(q.ids(), "4,3,9,1");         // in place: the order has no key now
    int changes = Tsl$NUMCHANGESqueue(&q);
    Tsl$SORTqueuekey(&q, 1, 0);            // cached, and the entry moved to the end
    EXPECT_EQ(Tsl$NUMCHANGESqueue(&q), changes);
    EXPECT_EQ(q.ids(), "1,3,4,9");
    Tsl$SORTqueuekey(&q, -2, 0);           // lost its key: sorted afresh
    EXPECT_EQ(Tsl$NUMCHANGESqueue(&q), changes + 1);
    EXPECT_EQ(q.ids(), "9,4,3,1");
    // PUT with a key: that order is current and moves the entry too.
    Tsl$GETqueueptr(&q, 1);                // Z9
    q.set("B", 0);
    Tsl$PUTqueuekey(&q, -2, 0);
    EXPECT_EQ(q.ids(), "4,3,1,0");
    EXPECT_EQ(Tsl$POINTERqueue(&q), 4);    // the current entry moved with the entry
    Tsl$SORTqueuekey(&q, 1, 0);
    EXPECT_EQ(q.ids(), "1,0,3,4");
}

// Records of 128 bytes or more are stored packed; either way GET gives back exactly the
// bytes stored. At 128 bytes the CSTRING(20) is normalised in the buffer (the bytes after
// its NUL become NULs) before it is stored; at 127 it is not.
TEST(QueueExports, RecordsRoundTripAroundThePackingSize) {
    for (uint32_t size : {127u, 128u, 300u, 8192u + 200u, 65536u + 200u}) {
        const GroupField fields[] = {{"TEXT", 19, 0, 20, 0, 0, nullptr, 0},
                                     {"REST", 18, 20, size - 20, 0, 0, nullptr, 0}};
        const GroupDescriptor layout = {size, 2, fields};
        std::vector<unsigned char> buffer(size + 8, 0xA5);   // 8 guard bytes behind
        TslQueue q = {buffer.data(), &layout, nullptr, size};
        // Each record: a CSTRING "AB" with garbage after its NUL, then varied bytes and
        // a final run of the given length.
        std::vector<std::vector<unsigned char>> stored;
        const uint32_t runs[] = {3, 4, 63, 64, 8191, 8192, 65535, 65536};
        for (uint32_t run : runs) {
            if (run + 40 > size) continue;
            std::vector<unsigned char> r(size);
            for (uint32_t i = 0; i < size; ++i) r[i] = static_cast<unsigned char>((i * 7) % 251);
            std::memcpy(r.data(), "AB\0garbage-garbage", 19);
            std::fill(r.end() - run, r.end(), 'r');
            std::memcpy(buffer.data(), r.data(), size);
            Tsl$ADDqueue(&q);
            ASSERT_EQ(Tsl$ERRORCODE(), 0) << size << "/" << run;
            if (size >= 128) std::fill(r.begin() + 3, r.begin() + 20, 0);
            EXPECT_TRUE(std::memcmp(buffer.data(), r.data(), size) == 0) << "buffer after ADD, " << size << "/" << run;
            stored.push_back(r);
        }
        for (size_t k = 0; k < stored.size(); ++k) {
            std::memset(buffer.data(), 0, size);
            Tsl$GETqueueptr(&q, static_cast<int>(k + 1));
            EXPECT_TRUE(std::memcmp(buffer.data(), stored[k].data(), size) == 0) << "GET " << size << " entry " << k;
        }
        for (uint32_t g = 0; g < 8; ++g) EXPECT_EQ(buffer[size + g], 0xA5) << size;
        Tsl$FREEqueue(&q);
    }
}

// NEWqueue: the block and the buffer in one piece; DISPOSE frees both.
TEST(QueueExports, NewAndDispose) {
    TslQueue* q = Tsl$NEWqueue(&kLayout);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->buffer, reinterpret_cast<char*>(q) + sizeof(TslQueue));
    EXPECT_EQ(q->size, sizeof(Record));
    EXPECT_EQ(std::string(static_cast<char*>(q->buffer), 10), std::string(10, ' '));
    static_cast<Record*>(q->buffer)->id = 5;
    Tsl$ADDqueue(q);
    EXPECT_EQ(Tsl$RECORDSqueue(q), 1);
    Tsl$DISPOSEqueue(q);
    EXPECT_EQ(Tsl$ERRORCODE(), 0);
    const GroupDescriptor huge = {0xFFFFFFF8u, 0, nullptr};
    EXPECT_EQ(Tsl$NEWqueue(&huge), nullptr);
    EXPECT_EQ(Tsl$ERRORCODE(), 8);
}

// The key string is popped on every path, and WHO of a null queue pushes the empty
// text: a marker pushed first is what is left on top.
TEST(QueueExports, TheStackStaysBalanced) {
    Queue q;
    q.add("A", 1);
    auto marker_left = [](const std::function<void()>& call) {
        Tsl$PushCString("marker");
        call();
        return t60test::pop_text();
    };
    EXPECT_EQ(marker_left([&] { skey(Tsl$GETqueueskey, &q, "NAME"); }), "marker");
    EXPECT_EQ(marker_left([&] { skey(Tsl$GETqueueskey, &q, "UNKNOWN"); }), "marker");
    EXPECT_EQ(marker_left([&] { skey(Tsl$SORTqueueskey, nullptr, "NAME"); }), "marker");
    EXPECT_EQ(marker_left([&] { skey(Tsl$FREEqueueskey, &q, "-ID"); }), "marker");
    EXPECT_EQ(marker_left([&] { skey(Tsl$PUTqueueskey, &q, "NAME ID"); }), "marker");
    EXPECT_EQ(marker_left([&] {
        Tsl$WHOqueue(nullptr, 1);
        EXPECT_EQ(t60test::pop_text(), "");
    }), "marker");
    EXPECT_EQ(marker_left([&] {
        Tsl$WHOqueue(&q, 1);
        EXPECT_EQ(t60test::pop_text(), "Q:ID");
    }), "marker");
    EXPECT_EQ(Tsl$HOWMANYqueue(nullptr, 0), 0);
    EXPECT_EQ(Tsl$ERRORCODE(), 7);
}

// WHAT, WHERE, ISGROUP and GETGROUP of a queue work on its record buffer: the entry
// last read, and what is assigned through them is what the next PUT stores.
TEST(QueueExports, GroupFunctionsWorkOnTheRecordBuffer) {
#pragma pack(push, 1)
    struct Entry {
        int32_t id;
        struct {
            int16_t code;
            char tag[3];
        } inner;
    };
#pragma pack(pop)
    const GroupField inner_fields[] = {{"E:CODE", 2, 0, 2, 0, 0, nullptr, 0}, {"E:TAG", 18, 2, 3, 0, 0, nullptr, 0}};
    const GroupDescriptor inner_layout = {5, 2, inner_fields};
    const GroupField fields[] = {{"E:ID", 6, 0, 4, 0, 0, nullptr, 0}, {"E:INNER", 16, 4, 5, 0, 0, &inner_layout, 0}};
    const GroupDescriptor layout = {sizeof(Entry), 2, fields};
    Entry record = {};
    TslQueue block = {&record, &layout, nullptr, sizeof(Entry)};
    for (int16_t i = 1; i <= 3; ++i) {
        record.id = 100 * i;
        record.inner.code = i;
        std::memcpy(record.inner.tag, "abc", 3);
        Tsl$ADDqueue(&block);
    }
    Tsl$GETqueueptr(&block, 2);

    TslUfo* id = Tsl$WHATqueue(&block, 0);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(Tsl$Ufo2Long(id), 200);
    Tsl$AssignLong2Ufo(id, 222);
    EXPECT_EQ(record.id, 222);
    Tsl$FreeUfo(id);
    EXPECT_EQ(Tsl$WHATqueue(&block, 2), nullptr);

    EXPECT_EQ(Tsl$WHEREqueue(&block, &record.id), 0);
    EXPECT_EQ(Tsl$WHEREqueue(&block, &record.inner.tag[1]), 1);
    EXPECT_EQ(Tsl$WHEREqueue(&block, &record + 1), -1);

    EXPECT_EQ(Tsl$ISGROUPqueue(&block, 0), 0);
    EXPECT_EQ(Tsl$ISGROUPqueue(&block, 1), 1);

    TslUfo* inner = Tsl$GETGROUPqueue(&block, 1);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Tsl$SizeUfo(inner), 5);
    Tsl$PushUfo(inner);
    EXPECT_EQ(t60test::pop_text(), std::string("\x02\0abc", 5));
    Tsl$FreeUfo(inner);
    EXPECT_EQ(Tsl$GETGROUPqueue(&block, 0), nullptr);

    Tsl$PUTqueue(&block);
    Tsl$GETqueueptr(&block, 1);
    EXPECT_EQ(record.id, 100);
    Tsl$GETqueueptr(&block, 2);
    EXPECT_EQ(record.id, 222);

    // Without a queue: null and 0.
    EXPECT_EQ(Tsl$WHATqueue(nullptr, 0), nullptr);
    EXPECT_EQ(Tsl$WHEREqueue(nullptr, &record.id), 0);
    EXPECT_EQ(Tsl$ISGROUPqueue(nullptr, 1), 0);
    EXPECT_EQ(Tsl$GETGROUPqueue(nullptr, 1), nullptr);
    Tsl$FREEqueue(&block);
}

}  // namespace

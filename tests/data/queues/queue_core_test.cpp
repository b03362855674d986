// queue_core_test.cpp - the queue engine when memory runs out (every operation that
// allocates reports 8 and leaves the queue as it was, whichever allocation fails), and
// key comparisons and prefixes against the typed variables' comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/queues/queue.h"
#include "kernel/allocator.h"
#include "values/decimal/decimal_stack.h"
#include "values/stack/value_stack.h"
#include "values/strings/atoms.h"

namespace t60::queues {
namespace {

// NAME STRING(6), ID LONG, then fill bytes up to the record size.
struct Layout {
    FieldLayout fields[3];
    GroupLayout group;
    explicit Layout(uint32_t size) {
        fields[0] = {"NAME", kTypeString, 0, 6, 0, 0, nullptr, 0};
        fields[1] = {"ID", kTypeLong, 6, 4, 0, 0, nullptr, 0};
        fields[2] = {"FILL", kTypeString, 10, size - 10, 0, 0, nullptr, 0};
        group = {size, 3, fields};
    }
};

KeySpec key(std::initializer_list<int32_t> numbers, const GroupLayout& layout) {
    std::vector<int32_t> list(numbers);
    list.push_back(0);
    KeySpec spec;
    EXPECT_EQ(key_from_list(&layout, list.data(), spec), 0);
    return spec;
}

struct Queue {
    Layout layout;
    std::string buffer;
    QueueBlock q;
    explicit Queue(uint32_t size) : layout(size), buffer(size, ' '), q{buffer.data(), &layout.group, nullptr, size} {}
    ~Queue() { queue_free(q); }
    void set(int i) {
        char name[7];
        std::snprintf(name, sizeof name, "%06d", (i * 7919) % 100000);
        std::memcpy(&buffer[0], name, 6);
        int32_t id = i;
        std::memcpy(&buffer[6], &id, 4);
    }
    int32_t id() const {
        int32_t v;
        std::memcpy(&v, &buffer[6], 4);
        return v;
    }
    // The current order as ids, with POINTER and RECORDS (the buffer kept as it was).
    std::string state() {
        const std::string saved = buffer;
        const int32_t pointer = queue_pointer(q);
        std::string out = std::to_string(queue_records(q)) + "@" + std::to_string(pointer) + ":";
        for (int32_t p = 1; p <= queue_records(q); ++p) {
            queue_get_at(q, p);
            out += std::to_string(id()) + ",";
        }
        queue_get_at(q, pointer);   // 0 leaves no current entry again
        buffer = saved;
        return out;
    }
};

// Runs op with each allocation failing in turn: 8 and the state of every order as it
// was, then once without failure.
template <class Op>
void each_failure(Queue& queue, const std::vector<KeySpec>& orders, Op op, const char* what) {
    auto snapshot = [&] {
        std::string all;
        for (const KeySpec& k : orders) {
            queue_sort(queue.q, k);
            all += queue.state() + "|";
        }
        return all;
    };
    const std::string before = snapshot();
    for (int n = 1;; ++n) {
        fail_nth_allocation(n);
        const int status = op();
        if (fail_nth_allocation(0) != 0) {
            ASSERT_EQ(status, 0) << what;
            break;
        }
        EXPECT_EQ(status, kQueueNoMemory) << what << ", allocation " << n;
        const std::string after = snapshot();
        size_t d = 0;
        while (d < after.size() && d < before.size() && after[d] == before[d]) ++d;
        EXPECT_TRUE(after == before) << what << ", allocation " << n << ": differs from character " << d << ": "
                                     << before.substr(d > 20 ? d - 20 : 0, 60) << " became "
                                     << after.substr(d > 20 ? d - 20 : 0, 60);
    }
}

TEST(QueueMemory, FailingAllocationsLeaveTheQueueAsItWas) {
    for (uint32_t size : {16u, 200u}) {   // plain and packed entries
        Queue queue(size);
        const KeySpec by_name = key({1}, queue.layout.group);
        const KeySpec by_id = key({-2}, queue.layout.group);
        // Enough entries for full chunks, so that inserts split them.
        for (int i = 1; i <= 3000; ++i) {
            queue.set(i);
            ASSERT_EQ(queue_add_key(queue.q, by_name), 0);
        }
        ASSERT_EQ(queue_sort(queue.q, by_id), 0);
        const std::vector<KeySpec> orders = {by_name, by_id};
        SCOPED_TRACE(size);
        each_failure(queue, orders, [&] {
            queue.set(4001);
            return queue_add_key(queue.q, by_name);
        }, "ADD by key");
        each_failure(queue, orders, [&] {
            queue.set(4002);
            return queue_add_at(queue.q, 17);
        }, "ADD at a position");
        for (const KeySpec& k : orders) {
            queue_sort(queue.q, k);
            queue_get_at(queue.q, 1500);
        }
        each_failure(queue, orders, [&] {
            queue.set(4003);
            return queue_put(queue.q, &by_name);
        }, "PUT by key");
        each_failure(queue, orders, [&] { return queue_sort(queue.q, key({2, 1}, queue.layout.group)); }, "SORT");
    }
}

TEST(QueueMemory, AQueueObjectThatCannotBeMadeLeavesNone) {
    Queue queue(300);
    for (int n = 1;; ++n) {
        fail_nth_allocation(n);
        const int status = queue_prepare(queue.q);
        if (fail_nth_allocation(0) != 0) {
            EXPECT_EQ(status, 0);
            break;
        }
        EXPECT_EQ(status, kQueueNoMemory) << n;
        EXPECT_EQ(queue.q.object, nullptr) << n;
    }
    EXPECT_NE(queue.q.object, nullptr);
}

}  // namespace
}  // namespace t60::queues

namespace t60::queues {
namespace {

ValueStack g_values;
DecimalStack g_decimals;

int sign(int v) { return (v > 0) - (v < 0); }

// Every kind of key field, compared by the queue's comparison and by its key prefix,
// agrees with the typed variables' own comparison (Ufo::Distincts) on random values,
// ascending and descending: where two prefixes differ, they order the records as the
// full comparison does.
TEST(QueueKeys, ComparisonsAndPrefixesAgreeWithTheTypedVariables) {
    init_value_stack(g_values, nullptr);
    g_decimals.init(nullptr);
    const UfoPlatform saved = g_ufo_platform;
    g_ufo_platform = {};
    g_ufo_platform.values = []() -> ValueStack& { return g_values; };
    g_ufo_platform.decimals = []() -> DecimalStack& { return g_decimals; };
    const FieldLayout fields[] = {
        {"S", kTypeString, 0, 6, 0, 0, nullptr, 0},    {"C", kTypeCstring, 6, 6, 0, 0, nullptr, 0},
        {"P", kTypePstring, 12, 6, 0, 0, nullptr, 0},  {"B", kTypeByte, 18, 1, 0, 0, nullptr, 0},
        {"SH", kTypeShort, 19, 2, 0, 0, nullptr, 0},   {"US", kTypeUshort, 21, 2, 0, 0, nullptr, 0},
        {"L", kTypeLong, 23, 4, 0, 0, nullptr, 0},     {"UL", kTypeUlong, 27, 4, 0, 0, nullptr, 0},
        {"R", kTypeReal, 31, 8, 0, 0, nullptr, 0},     {"PD", kTypePdecimal, 39, 3, 1, 0, nullptr, 0},
        {"T", kTypeTime, 42, 4, 0, 0, nullptr, 0},
        {"A", kTypeAstring, 46, sizeof(AString), 0, 0, nullptr, 0},
        {"RF", kTypeRef, 46 + sizeof(AString), sizeof(TextReference), 0, 0, nullptr, 0},
    };
    constexpr uint32_t kSize = 46 + sizeof(AString) + sizeof(TextReference);
    const GroupLayout layout = {kSize, 13, fields};
    // The texts an ASTRING (an atom, null for none) or a string reference (a text and its
    // length, the text possibly null) holds: cases and accents, trailing blanks, empty ones.
    static char texts[][5] = {"ab", "AB", "ab  ", "a", "\xE9", "z", "b"};
    std::vector<AString> atoms = {nullptr};
    std::vector<TextReference> references = {{nullptr, 0}, {texts[0], 0}};
    for (char* t : texts) {
        atoms.push_back(process_atoms().intern(t, std::strlen(t)));
        references.push_back({t, static_cast<uint32_t>(std::strlen(t))});
        if (std::strlen(t) > 1) references.push_back({t, 1});
    }
    std::mt19937 random(5);
    auto random_record = [&] {
        std::string r(kSize, '\0');
        for (char& c : r) c = static_cast<char>("ab AB\0\x05\xE9z"[random() % 9]);
        // Small values, so that equal ones occur; some with the sign bit set.
        for (uint32_t at : {19u, 21u, 23u, 27u, 42u}) {
            int32_t v = static_cast<int32_t>(random() % 7) - 3;
            if (random() % 4 == 0) v = static_cast<int32_t>(random());
            std::memcpy(&r[at], &v, at == 19 || at == 21 ? 2 : 4);
        }
        double d = static_cast<double>(static_cast<int>(random() % 5) - 2) / 3;
        std::memcpy(&r[31], &d, 8);
        const unsigned char pd[3] = {static_cast<unsigned char>(random() % 10 << 4 | random() % 10),
                                     static_cast<unsigned char>(random() % 10 << 4),
                                     static_cast<unsigned char>(random() % 2 ? 0x0F : 0x0D)};
        std::memcpy(&r[39], pd, 3);
        r[12] = static_cast<char>(random() % 8);   // PSTRING lengths, some beyond the field
        const AString atom = atoms[random() % atoms.size()];
        std::memcpy(&r[46], &atom, sizeof atom);
        const TextReference& reference = references[random() % references.size()];
        std::memcpy(&r[46 + sizeof(AString)], &reference, sizeof reference);
        return r;
    };
    for (int32_t number = 1; number <= 13; ++number) {
        for (int32_t direction : {1, -1}) {
            const int32_t list[] = {number * direction, 0};
            KeySpec spec;
            ASSERT_EQ(key_from_list(&layout, list, spec), 0);
            RecordComparator comparator;
            ASSERT_TRUE(comparator.build(&layout, spec, layout.size));
            const FieldLayout& f = fields[number - 1];
            for (int k = 0; k < 3000; ++k) {
                std::string a = random_record(), b = random_record();
                if (k % 3 == 0) b.replace(f.offset, f.size, a, f.offset, f.size);
                Ufo* x = make_ufo(f.type, &a[f.offset], f.size, f.places, 0);
                Ufo* y = make_ufo(f.type, &b[f.offset], f.size, f.places, 0);
                const int expected = sign(x->Distincts(*y)) * direction;
                release_ufo(x);
                release_ufo(y);
                ASSERT_EQ(sign(comparator.compare(a.data(), b.data())), expected) << "field " << f.name << " " << direction;
                const uint32_t pa = comparator.prefix(a.data()), pb = comparator.prefix(b.data());
                if (pa != pb) ASSERT_EQ(pa < pb ? -1 : 1, expected) << "prefix of field " << f.name << " " << direction;
                if (expected == 0) ASSERT_EQ(pa, pb) << "field " << f.name;
            }
        }
    }
    EXPECT_EQ(g_values.depth, 0u);
    EXPECT_EQ(g_decimals.depth, 0u);
    clear_value_stack(g_values);
    g_ufo_platform = saved;
}

}  // namespace
}  // namespace t60::queues

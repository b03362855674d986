// record_packing_core_test.cpp - the stored form of large records (normalisation, run
// items, count headers, the plain fallback) and the chunked order sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/queues/order.h"
#include "data/queues/record_packing.h"

namespace t60::queues {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes pack(const Bytes& record) {
    Bytes out(record.size());
    uint32_t n = pack_record(record.data(), static_cast<uint32_t>(record.size()), out.data());
    out.resize(n);
    return out;
}

Bytes unpack(const Bytes& stored, uint32_t size) {
    Bytes out(size, 0xEE);
    uint32_t n = unpack_record(stored.data(), static_cast<uint32_t>(stored.size()), out.data(), size);
    out.resize(n);
    return out;
}

Bytes text_record(uint32_t size, unsigned char fill) { return Bytes(size, fill); }

// A record whose bytes never repeat four times: literal only.
Bytes varied(uint32_t size, uint32_t seed) {
    Bytes r(size);
    for (uint32_t i = 0; i < size; ++i) r[i] = static_cast<unsigned char>((i * 7 + seed) % 251);
    return r;
}

struct PackRow {
    int index;
    Bytes record;
    Bytes expected_start;   // the first bytes of the packed form
    bool plain;             // expected to be stored as a plain copy
};

TEST(RecordPacking, HeadersRunsAndRoundTrips) {
    // 100 blanks, varied bytes, then a tail of run equal bytes.
    auto with_tail = [](uint32_t size, uint32_t run, unsigned char c) {
        Bytes r(100, ' ');
        Bytes v = varied(size - 100, 3);
        r.insert(r.end(), v.begin(), v.end());
        std::fill(r.end() - run, r.end(), c);
        return r;
    };
    auto run_then_varied = [](uint32_t run) {
        Bytes r(run, 'x');
        Bytes v = varied(200, 1);
        r.insert(r.end(), v.begin(), v.end());
        return r;
    };
    const std::vector<PackRow> rows = {
        // a 128-byte record of one byte: one run item
        {1, text_record(128, ' '), {0x40, 0x80, ' '}, false},
        {2, run_then_varied(63), {63, 'x', 0x80 | 0x40, 200}, false},
        {3, run_then_varied(64), {0x40, 64, 'x', 0x80 | 0x40, 200}, false},
        {4, run_then_varied(8191), {0x5F, 0xFF, 'x'}, false},
        {5, run_then_varied(8192), {0x7F, 0x00, 0x20, 'x'}, false},
        {6, run_then_varied(65535), {0x7F, 0xFF, 0xFF, 'x'}, false},
        {7, run_then_varied(65536), {0x70, 0x00, 0x00, 0x01, 0x00, 'x'}, false},
        // three equal bytes at the very end are a run, four anywhere
        {8, with_tail(128, 3, 'z'), {0x40, 100, ' ', 0x80 | 25}, false},
        {9, with_tail(300, 3, 'z'), {0x40, 100, ' ', 0x80 | 0x40, 197}, false},
        {10, with_tail(300, 4, 'z'), {0x40, 100, ' ', 0x80 | 0x40, 196}, false},
        // nothing repeats: larger than the record less 14 bytes, a plain copy
        {11, varied(128, 0), {}, true},
        {12, varied(127 + 1000, 5), {}, true},
    };
    for (const PackRow& row : rows) {
        Bytes packed = pack(row.record);
        const uint32_t size = static_cast<uint32_t>(row.record.size());
        if (row.plain) {
            EXPECT_TRUE(packed.empty()) << "row " << row.index << ": packed " << packed.size() << " bytes";
            continue;
        }
        ASSERT_FALSE(packed.empty()) << "row " << row.index;
        EXPECT_LE(packed.size(), size - kPackedSlack) << "row " << row.index;
        ASSERT_GE(packed.size(), row.expected_start.size()) << "row " << row.index;
        EXPECT_EQ(Bytes(packed.begin(), packed.begin() + row.expected_start.size()), row.expected_start)
            << "row " << row.index;
        EXPECT_EQ(unpack(packed, size), row.record) << "row " << row.index;
    }
    // The run items of rows 8 to 10: 3 and 4 'z's at the end.
    for (int k : {7, 8, 9}) {
        Bytes p = pack(rows[k].record);
        EXPECT_EQ(Bytes(p.end() - 2, p.end()), (Bytes{static_cast<unsigned char>(k == 9 ? 4 : 3), 'z'})) << "row " << k + 1;
    }
}

TEST(RecordPacking, ThreeEqualBytesInsideStayLiteral) {
    Bytes r = varied(200, 9);
    r[50] = r[51] = r[52] = 'q';
    std::fill(r.begin() + 100, r.begin() + 190, ' ');
    Bytes packed = pack(r);
    ASSERT_FALSE(packed.empty());
    // literal 0..99 (100 bytes: two-byte header), run of 90 blanks, literal 190..199
    EXPECT_EQ(packed[0], 0x80 | 0x40);
    EXPECT_EQ(packed[1], 100);
    EXPECT_EQ(packed[102], 0x40);
    EXPECT_EQ(packed[103], 90);
    EXPECT_EQ(packed[104], ' ');
    EXPECT_EQ(packed[105], 0x80 | 10);
    EXPECT_EQ(unpack(packed, 200), r);
}

TEST(RecordPacking, DecodingStopsAtTheLimitAndAtTheEndOfTheStoredForm) {
    Bytes r(300, 'a');
    std::fill(r.begin() + 150, r.end(), 'b');
    Bytes packed = pack(r);
    Bytes out(300, 0xEE);
    EXPECT_EQ(unpack_record(packed.data(), static_cast<uint32_t>(packed.size()), out.data(), 10), 10u);
    EXPECT_EQ(out[10], 0xEE);
    // A truncated stored form decodes what it holds and no more.
    const unsigned char damaged[] = {0x80 | 20, 'a', 'b'};
    Bytes small(300, 0xEE);
    EXPECT_EQ(unpack_record(damaged, sizeof damaged, small.data(), 300), 2u);
    const unsigned char huge_run[] = {0x70, 0xFF, 0xFF, 0xFF, 0x7F, 'c'};
    EXPECT_EQ(unpack_record(huge_run, sizeof huge_run, small.data(), 300), 300u);
}

// A record of one CSTRING(20), one PSTRING(20), one CSTRING(10), and a CSTRING(20)
// with a STRING(4) declared over it.
const FieldLayout kTextFields[] = {
    {"C", kTypeCstring, 0, 20, 0, 0, nullptr, 0},
    {"P", kTypePstring, 20, 20, 0, 0, nullptr, 0},
    {"SMALL", kTypeCstring, 40, 10, 0, 0, nullptr, 0},
    {"O", kTypeCstring, 50, 20, 0, 0, nullptr, 0},
    {"OVER", kTypeString, 50, 4, 0, 0, nullptr, kFieldOver},
    {"ARR", kTypeCstring, 70, 16, 0, 3, nullptr, 0},
};
const GroupLayout kTextLayout = {128, 6, kTextFields};

TEST(RecordPacking, NormalisationStaysInsideEachField) {
    RecordMap map;
    ASSERT_TRUE(build_record_map(&kTextLayout, 128, map));
    EXPECT_EQ(map.count, 5u);   // C, P, and the three ARR elements
    struct Case {
        int index;
        uint32_t offset, size;
        std::string before, after;
    };
    const std::vector<Case> cases = {
        {1, 0, 20, std::string("AB\0xyzxyzxyzxyzxyzx", 20), std::string("AB") + std::string(18, '\0')},
        {2, 0, 20, std::string(20, 'N'), std::string(20, 'N')},   // no NUL: left alone
        {3, 20, 20, "\x03" "abc" + std::string(16, 'q'), "\x03" "abc" + std::string(16, 'c')},
        {4, 20, 20, std::string(1, '\0') + std::string(19, 'q'), std::string(20, '\0')},
        {5, 20, 20, "\x13" + std::string(19, 'q'), "\x13" + std::string(19, 'q')},   // counts the whole field
        {6, 20, 20, "\xC8" + std::string(19, 'q'), "\xC8" + std::string(19, 'q')},   // counts past it
        {7, 40, 10, std::string("A\0zzzzzzzz", 10), std::string("A\0zzzzzzzz", 10)},  // 15 bytes or fewer
        {8, 50, 20, std::string("A\0zzzzzzzzzzzzzzzzzz", 20), std::string("A\0zzzzzzzzzzzzzzzzzz", 20)},  // overlaid
        {9, 86, 16, std::string("AB\0zzzzzzzzzzzzz", 16), std::string("AB") + std::string(14, '\0')},
    };
    for (const Case& c : cases) {
        std::string record(128, '#');
        record.replace(c.offset, c.size, c.before);
        normalise_record(map, record.data());
        EXPECT_EQ(record.substr(c.offset, c.size), c.after) << "case " << c.index;
        EXPECT_EQ(record.substr(0, c.offset), std::string(c.offset, '#')) << "case " << c.index;
        EXPECT_EQ(record.substr(c.offset + c.size), std::string(128 - c.offset - c.size, '#')) << "case " << c.index;
    }
    release_record_map(map);
}

TEST(RecordPacking, ARecordMapIsRefusedForFieldsOutsideTheRecord) {
    RecordMap map;
    EXPECT_FALSE(build_record_map(&kTextLayout, 100, map));
    EXPECT_FALSE(build_record_map(nullptr, 128, map));
    // A group that holds itself is refused rather than followed for ever.
    FieldLayout self[1] = {{"SELF", kTypeGroup, 0, 8, 0, 0, nullptr, 0}};
    GroupLayout loop = {8, 1, self};
    self[0].group = &loop;
    EXPECT_FALSE(build_record_map(&loop, 200, map));
}

TEST(Order, FollowsAVectorThroughRandomInsertsAndErases) {
    std::mt19937 random(42);
    Order order;
    std::vector<uint32_t> model;
    for (int step = 0; step < 40000; ++step) {
        const bool insert = model.empty() || random() % 3 != 0;
        if (insert) {
            // Half at the end (the chunks of an order filled from the end), half anywhere.
            uint32_t at = random() % 2 ? static_cast<uint32_t>(model.size())
                                       : static_cast<uint32_t>(random() % (model.size() + 1));
            ASSERT_TRUE(order.insert(at, {static_cast<uint32_t>(step), 0}));
            model.insert(model.begin() + at, static_cast<uint32_t>(step));
        } else {
            uint32_t at = static_cast<uint32_t>(random() % model.size());
            order.erase(at);
            model.erase(model.begin() + at);
        }
        if (step % 997 == 0) {
            ASSERT_EQ(order.size(), model.size()) << "step " << step;
            std::vector<OrderItem> items(model.size());
            order.copy_to(items.data());
            std::vector<uint32_t> copy;
            for (const OrderItem& item : items) copy.push_back(item.entry);
            ASSERT_EQ(copy, model) << "step " << step;
            Order::Cursor at(order);
            for (uint32_t i = 0; i < model.size(); i += 37) ASSERT_EQ(at[i].entry, model[i]) << "step " << step;
            if (!model.empty()) {
                EXPECT_EQ(order.find(model.back()), static_cast<int64_t>(model.size() - 1));
            }
        }
    }
    std::vector<OrderItem> numbers(5000);
    for (uint32_t i = 0; i < numbers.size(); ++i) numbers[i] = {i * 3, i};
    ASSERT_TRUE(order.assign(numbers.data(), 5000));
    EXPECT_EQ(order.at(4999).entry, 4999u * 3);
    EXPECT_EQ(order.at(4999).prefix, 4999u);
    EXPECT_EQ(order.find(7), -1);
}

}  // namespace
}  // namespace t60::queues

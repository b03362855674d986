// queue_differential_core_test.cpp - seeded random sequences of every queue operation
// against a simple model: a vector of records and orders that are plain vectors, sorted
// by the merge rule written out literally, compared through the typed variables'
// own comparison. After each operation the record buffer, the status (error code),
// RECORDS, POINTER, POSITION and the change count must agree.
//
// Replay one sequence with QUEUE_SEED=<seed> (and QUEUE_OPERATIONS=<n>); odd seeds run
// under the locale with digraphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/queues/queue.h"
#include "values/decimal/decimal_stack.h"
#include "values/stack/value_stack.h"
#include "values/strings/locale_fake_system.h"
#include "values/strings/locale_tables.h"
#include "values/typed_variables/typed_variables.h"

namespace t60::queues {
namespace {

// The value and decimal stacks that the fixture's platform hands to the typed variables; TearDown
// expects both to be back at depth 0 after each run.
ValueStack g_values;
DecimalStack g_decimals;

// QUEUE,PRE(Q) NAME STRING(8), ID LONG, DATE DATE, AMOUNT DECIMAL(7,2), FILL STRING(n)
constexpr uint32_t kName = 0, kId = 8, kDate = 12, kAmount = 16, kFill = 20;

// Fields sit at the offsets of the constants above, and the record size is kFill plus fill, so a
// fill of 4 gives 24 bytes and a fill of 140 gives 160.
struct Layout {
    FieldLayout fields[5];
    GroupLayout group;
    explicit Layout(uint32_t fill) {
        fields[0] = {"Q:NAME", kTypeString, kName, 8, 0, 0, nullptr, 0};
        fields[1] = {"Q:ID", kTypeLong, kId, 4, 0, 0, nullptr, 0};
        fields[2] = {"Q:DATE", kTypeDate, kDate, 4, 0, 0, nullptr, 0};
        fields[3] = {"Q:AMOUNT", kTypeDecimal, kAmount, 4, 2, 0, nullptr, 0};
        fields[4] = {"Q:FILL", kTypeString, kFill, fill, 0, 0, nullptr, 0};
        group = {kFill + fill, 5, fields};
    }
};

// memcpy reads the four bytes in native order without needing the pointer to be aligned.
int32_t load32(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The comparison procedure: by date, then by id descending.
int32_t by_date_then_id(void* left, const GroupLayout*, void* right, const GroupLayout*) {
    // The layouts are ignored and the raw fields are compared. For equal dates 3 and 3 with ids 2
    // and 5, x < y returns 1, so the record with id 5 sorts first.
    const char* a = static_cast<const char*>(left);
    const char* b = static_cast<const char*>(right);
    int32_t x = load32(a + kDate), y = load32(b + kDate);
    if (x != y) return x < y ? -1 : 1;
    x = load32(a + kId);
    y = load32(b + kId);
    return x < y ? 1 : (x > y ? -1 : 0);
}

// A key of the pool as the calls name it, and as the model compares by it.
struct PoolKey {
    enum Form { by_list, by_text, by_procedure } form;
    std::vector<int32_t> fields;   // list form (and the model's view of a text key)
    std::string text;
    // make_key must return exactly this status. A keyed operation given a bad key ends with it on
    // both sides and never reaches the model, so the fields of the bad keys are never used.
    int status;                    // what making the key gives (75 for the bad ones)
};

// The index into this vector is the "key N" printed in POSITION messages. The text key "Q:NAME
// -Q:DATE id" is modelled as {1, -3, 2}, so its unprefixed lower-case "id" is taken as ID.
std::vector<PoolKey> key_pool() {
    return {
        {PoolKey::by_list, {1}, "", 0},
        {PoolKey::by_list, {-2}, "", 0},
        {PoolKey::by_list, {3, 1}, "", 0},
        {PoolKey::by_list, {-4, 2}, "", 0},
        {PoolKey::by_text, {1, -3, 2}, "Q:NAME -Q:DATE id", 0},
        {PoolKey::by_procedure, {}, "", 0},
        {PoolKey::by_text, {-1, 2}, "-NAME,+ID", 0},
        {PoolKey::by_list, {-1, 2}, "", 0},   // the same order as the one before
        {PoolKey::by_list, {9}, "", kQueueBadKey},
        {PoolKey::by_text, {}, "NAME,BOGUS", kQueueBadKey},
        {PoolKey::by_list, {2, 3}, "", 0},
        {PoolKey::by_list, {-3, -2}, "", 0},
        {PoolKey::by_list, {4}, "", 0},
        {PoolKey::by_list, {-4}, "", 0},
        {PoolKey::by_list, {3}, "", 0},
        {PoolKey::by_list, {-3}, "", 0},
        {PoolKey::by_list, {2, 1}, "", 0},
        {PoolKey::by_list, {1, -2}, "", 0},
        {PoolKey::by_list, {4, 1}, "", 0},
        {PoolKey::by_list, {-2, -1}, "", 0},
        {PoolKey::by_list, {2}, "", 0},
    };
}

// --- the model

class Model {
public:
    // Each field gets a left and a right typed variable made with no address; compare points them
    // at the two records before each comparison. reset then starts with one unkeyed order.
    explicit Model(const GroupLayout& layout) : layout_(layout) {
        for (uint32_t i = 0; i < layout.field_count; ++i) {
            const FieldLayout& f = layout.fields[i];
            left_.push_back(static_cast<VarUfo*>(make_ufo(f.type, nullptr, f.size, f.places, 0)));
            right_.push_back(static_cast<VarUfo*>(make_ufo(f.type, nullptr, f.size, f.places, 0)));
        }
        reset();
    }
    ~Model() {
        for (VarUfo* u : left_) release_ufo(u);
        for (VarUfo* u : right_) release_ufo(u);
    }

    // Two procedure keys are always equal to each other, since fields is empty for both; list keys
    // match only with the same numbers and signs.
    struct Key {
        bool procedure = false;
        std::vector<int32_t> fields;
        bool operator==(const Key& other) const { return procedure == other.procedure && fields == other.fields; }
    };
    // Each order keeps its own pointer, so choosing an order again brings back the pointer it had.
    // An unkeyed order keeps entries in the order they were added or placed.
    struct MOrder {
        std::vector<int> sequence;   // entry ids
        bool keyed = false;
        Key key;
        int current = 0;             // 1-based, 0 none
    };

    // Entry ids start again at 0 here. changes is left alone, because the run sets it from
    // queue_changes after each prepare.
    void reset() {
        entries_.clear();
        orders_.clear();
        orders_.push_back(std::make_shared<MOrder>());
        current_ = orders_.front();
        next_id_ = 0;
    }

    // The typed variables' comparison of two records by a key.
    int compare(const Key& key, const std::string& a, const std::string& b) {
        if (key.procedure) {
            return by_date_then_id(const_cast<char*>(a.data()), &layout_, const_cast<char*>(b.data()), &layout_);
        }
        for (int32_t n : key.fields) {
            // The number's magnitude picks the field and its sign picks the direction. With key
            // {-4, 2}, AMOUNT is compared first with the result negated, and ties fall through to
            // ID ascending.
            const uint32_t i = static_cast<uint32_t>(std::abs(n)) - 1;
            left_[i]->SetAddress(const_cast<char*>(a.data()) + layout_.fields[i].offset);
            right_[i]->SetAddress(const_cast<char*>(b.data()) + layout_.fields[i].offset);
            int c = left_[i]->Distincts(*right_[i]);
            if (c) return n < 0 ? -c : c;
        }
        return 0;
    }
    int compare_entries(const Key& key, int x, int y) { return compare(key, entries_[x], entries_[y]); }

    // The insert search and the find search, over positions 0..n-1, middle (lo+hi)/2.
    int insert_at(const MOrder& o, const std::string& record) {
        // This is an upper-bound search, so a record goes after every entry that compares equal to
        // it. With keys [1,2,2,3] and a record of key 2, lo ends at 3.
        int lo = 0, hi = static_cast<int>(o.sequence.size()) - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (compare(o.key, entries_[o.sequence[mid]], record) <= 0) lo = mid + 1;
            else hi = mid - 1;
        }
        return lo;
    }
    // On equality the search keeps going left, so it returns the first equal entry. With keys
    // [1,2,2,3] and key 2 it returns 1, and -1 when nothing is equal.
    int find(const MOrder& o, const std::string& record) {
        int lo = 0, hi = static_cast<int>(o.sequence.size()) - 1, found = -1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            int c = compare(o.key, entries_[o.sequence[mid]], record);
            if (c == 0) found = mid;
            if (c < 0) lo = mid + 1;
            else hi = mid - 1;
        }
        return found;
    }

    // The merge sort as written: ranges of high - low below 9 by binary insertion; longer
    // ones split at (low + high) / 2, halves sorted, nothing more when the first right
    // entry is not smaller than the last left one, else merged from the first left
    // entry greater than it, alternating right-while-not-greater, left-while-not-greater.
    void merge_sort(const Key& key, std::vector<int>& a, int low, int high) {
        // For a short range, each entry is placed after the sorted entries from low to k-1 that
        // are not greater than it. low + lo is never above k, so the insert index stays valid
        // after the erase.
        if (high - low < 9) {
            for (int k = low + 1; k <= high; ++k) {
                int x = a[k];
                int lo = 0, hi = k - low - 1;
                while (lo <= hi) {
                    int mid = (lo + hi) / 2;
                    if (compare_entries(key, a[low + mid], x) <= 0) lo = mid + 1;
                    else hi = mid - 1;
                }
                a.erase(a.begin() + k);
                a.insert(a.begin() + low + lo, x);
            }
            return;
        }
        int mid = (low + high) / 2;
        merge_sort(key, a, low, mid);
        merge_sort(key, a, mid + 1, high);
        // A first right entry not smaller than the last left one means the two halves are already
        // in order.
        if (compare_entries(key, a[mid + 1], a[mid]) >= 0) return;
        int start = low;
        while (compare_entries(key, a[start], a[mid + 1]) <= 0) ++start;
        std::vector<int> left(a.begin() + start, a.begin() + mid + 1);
        std::vector<int> right(a.begin() + mid + 1, a.begin() + high + 1);
        std::vector<int> out;
        size_t i = 0, j = 0;
        // Right entries not greater than the current left one are taken first, then left entries
        // not greater than the current right one, and the loop ends when either side runs out. On
        // ties, the first inner loop takes the right entry and the second takes the left one.
        while (true) {
            while (j < right.size() && compare_entries(key, right[j], left[i]) <= 0) out.push_back(right[j++]);
            if (j == right.size()) break;
            while (i < left.size() && compare_entries(key, left[i], right[j]) <= 0) out.push_back(left[i++]);
            if (i == left.size()) break;
        }
        // Only one of these two tails is non-empty. The merged run is copied back over the range
        // from start to high.
        out.insert(out.end(), left.begin() + static_cast<long>(i), left.end());
        out.insert(out.end(), right.begin() + static_cast<long>(j), right.end());
        std::copy(out.begin(), out.end(), a.begin() + start);
    }

    // A keyed order with an equal key is moved to the front and made current, without sorting.
    // Otherwise a copy of the current order's sequence is sorted, so entries that tie keep the
    // relative order the merge gives from that sequence.
    int choose(const Key& key, bool* sorted) {
        *sorted = false;
        for (size_t k = 0; k < orders_.size(); ++k) {
            if (orders_[k]->keyed && orders_[k]->key == key) {
                auto o = orders_[k];
                orders_.erase(orders_.begin() + static_cast<long>(k));
                orders_.insert(orders_.begin(), o);
                current_ = o;
                return 0;
            }
        }
        std::vector<int> sequence = current_->sequence;
        merge_sort(key, sequence, 0, static_cast<int>(sequence.size()) - 1);
        std::shared_ptr<MOrder> target;
        // At most 16 orders are kept. The front holds the most recently chosen one, so at the
        // limit the last order is reused.
        if (orders_.size() < 16) {
            target = std::make_shared<MOrder>();
        } else {
            size_t k = orders_.size() - 1;
            // The order to reuse is never the current one; if it would be, the order before it is
            // taken instead.
            if (orders_[k] == current_) --k;
            target = orders_[k];
            orders_.erase(orders_.begin() + static_cast<long>(k));
        }
        target->sequence = sequence;
        target->keyed = true;
        target->key = key;
        target->current = 0;
        orders_.insert(orders_.begin(), target);
        current_ = target;
        *sorted = true;
        return 0;
    }

    // ADD: at (0-based) in the current order, or -1 for its end, or by key.
    int add(std::string& buffer, int at, bool keyed) {
        const int e = next_id_++;
        entries_[e] = buffer;
        // For ADD(key) the current order was just chosen, so it is keyed and insert_at applies to
        // it.
        int current_at = keyed ? insert_at(*current_, buffer) : (at < 0 ? static_cast<int>(current_->sequence.size()) : at);
        for (auto& o : orders_) {
            int p;
            if (o == current_) p = current_at;
            else p = o->keyed ? insert_at(*o, buffer) : static_cast<int>(o->sequence.size());
            o->sequence.insert(o->sequence.begin() + p, e);
            // The current order points at the new entry. Other pointers move on by one when they
            // stood at or after p: a pointer of 5, which is index 4, with p = 2 becomes 6.
            if (o == current_) o->current = p + 1;
            else if (o->current - 1 >= p) ++o->current;
        }
        ++changes;
        return 0;
    }
    int get_at(std::string& buffer, int32_t position) {
        // GET at position 0 clears the pointer and still reports not found. Positions out of range
        // leave the buffer and the pointer unchanged.
        if (position == 0) {
            current_->current = 0;
            return kQueueNotFound;
        }
        if (position < 0 || position > static_cast<int32_t>(current_->sequence.size())) return kQueueNotFound;
        buffer = entries_[current_->sequence[position - 1]];
        current_->current = position;
        return 0;
    }
    int get_key(std::string& buffer) {
        int p = find(*current_, buffer);
        if (p < 0) return kQueueNotFound;
        // The buffer takes the whole stored record, so fields outside the key are overwritten by
        // the entry's.
        buffer = entries_[current_->sequence[p]];
        current_->current = p + 1;
        return 0;
    }
    // PUT needs a current entry. Orders whose key gives the same result for the old and new record
    // are left as they are.
    int put(const std::string& buffer, bool keyed) {
        if (current_->current == 0) return kQueueNotFound;
        const int e = current_->sequence[current_->current - 1];
        const std::string old = entries_[e];
        entries_[e] = buffer;
        for (auto& o : orders_) {
            if (!o->keyed || compare(o->key, old, buffer) == 0) continue;
            // A PUT without a key whose change affects the current order's key makes that order
            // unkeyed; the entry keeps its place in it.
            if (o == current_ && !keyed) {
                o->keyed = false;
                o->key = Key{};
                continue;
            }
            const int from = static_cast<int>(std::find(o->sequence.begin(), o->sequence.end(), e) - o->sequence.begin());
            o->sequence.erase(o->sequence.begin() + from);
            // The search runs with the entry already removed, so the entry lands after every equal
            // one.
            const int to = insert_at(*o, buffer);
            o->sequence.insert(o->sequence.begin() + to, e);
            if (o->current == from + 1) {
                o->current = to + 1;
            } else if (o->current) {
                // A pointer on another entry is shifted past the move. With from = 1, to = 4 and a
                // pointer of 3 (index 2): removal takes it to index 1, and since 1 is below 4 the
                // pointer becomes 2.
                int c = o->current - 1;
                if (c > from) --c;
                if (c >= to) ++c;
                o->current = c + 1;
            }
        }
        ++changes;
        return 0;
    }
    // The entry leaves every order. Pointers on it become 0, and pointers after it move back by
    // one.
    int remove() {
        if (current_->current == 0) return kQueueNotFound;
        const int e = current_->sequence[current_->current - 1];
        for (auto& o : orders_) {
            const int p = static_cast<int>(std::find(o->sequence.begin(), o->sequence.end(), e) - o->sequence.begin());
            o->sequence.erase(o->sequence.begin() + p);
            if (o->current == p + 1) o->current = 0;
            else if (o->current > p + 1) --o->current;
        }
        entries_.erase(e);
        ++changes;
        return 0;
    }
    int position(const std::string& buffer, int32_t& result) {
        int p = find(*current_, buffer);
        // A found record gives its 1-based place and status 0. Otherwise the result is the place
        // where the record would be added. In an unkeyed order the empty key makes every record
        // compare equal, so the result is 1 with status 0 whenever the order has entries.
        if (p >= 0) {
            result = p + 1;
            return 0;
        }
        result = insert_at(*current_, buffer) + 1;
        return kQueueNotFound;
    }
    void free_entries() {
        // A change is counted only when there were entries to free.
        if (!entries_.empty()) ++changes;
        entries_.clear();
        auto keep = current_;
        // The current order object is kept but emptied and unkeyed, and every other order is
        // dropped.
        keep->sequence.clear();
        keep->keyed = false;
        keep->key = Key{};
        keep->current = 0;
        orders_ = {keep};
    }
    // Only the first matching order is affected, and no change is counted. The current order keeps
    // its sequence and pointer and only loses its key; any other match is removed.
    void free_key(const Key& key) {
        for (size_t k = 0; k < orders_.size(); ++k) {
            if (!orders_[k]->keyed || !(orders_[k]->key == key)) continue;
            if (orders_[k] == current_) {
                current_->keyed = false;
                current_->key = Key{};
            } else {
                orders_.erase(orders_.begin() + static_cast<long>(k));
            }
            return;
        }
    }

    // Output is "keyed" or "unkeyed", followed by the current order's entries as describe renders
    // them.
    template <class Describe>
    std::string dump(Describe describe) {
        std::string out = current_->keyed ? "keyed" : "unkeyed";
        for (int e : current_->sequence) out += " " + describe(entries_[e]);
        return out;
    }
    int32_t records() const { return static_cast<int32_t>(current_->sequence.size()); }
    int32_t pointer() const { return current_->current; }
    // i is 0-based in the current order; at() throws if the id has no entry.
    const std::string& entry_at(size_t i) const { return entries_.at(current_->sequence[i]); }
    // The run sets this from queue_changes after each prepare and adds one for each SORT that
    // really sorted; add, put, remove and free_entries count their own changes.
    uint32_t changes = 0;

private:
    // This is a reference, so the layout must outlive the model. run_sequence declares its Layout
    // before the Model, so the Layout is destroyed after it.
    const GroupLayout& layout_;
    std::vector<VarUfo*> left_, right_;
    // Entry ids come from next_id_ and are not reused until reset.
    std::map<int, std::string> entries_;
    std::vector<std::shared_ptr<MOrder>> orders_;
    std::shared_ptr<MOrder> current_;
    int next_id_ = 0;
};

// --- the run

struct Differential : ::testing::Test {
    // The platform is replaced by one that serves this file's stacks, and the platform and locale
    // are saved so TearDown can restore them.
    void SetUp() override {
        init_value_stack(g_values, nullptr);
        g_decimals.init(nullptr);
        saved_platform_ = g_ufo_platform;
        g_ufo_platform = {};
        g_ufo_platform.values = []() -> ValueStack& { return g_values; };
        g_ufo_platform.decimals = []() -> DecimalStack& { return g_decimals; };
        saved_locale_ = process_locale();
    }
    // Digraphs: a sharp s sorts as "ss", AE as "AE" (texts are then compared in full;
    // without them the orders keep key prefixes of texts).
    void use_digraphs(bool on) {
        // Restoring the saved locale first means switching off also undoes an earlier digraph
        // setting.
        process_locale() = saved_locale_;
        // The literal is split after "\xC6" so that the hex escape ends there; written as one
        // piece, the following "AE" would be read as more hex digits of the same escape.
        if (on) apply_locale_setting(process_locale(), "TSLDIGRAPH", "\xDFss,\xC6" "AE", kSystem);
    }
    void TearDown() override {
        EXPECT_EQ(g_values.depth, 0u);
        EXPECT_EQ(g_decimals.depth, 0u);
        clear_value_stack(g_values);
        g_ufo_platform = saved_platform_;
        process_locale() = saved_locale_;
    }
    testing::FakeSystemLocale kSystem;
    UfoPlatform saved_platform_ = {};
    LocaleTables saved_locale_ = {};
};

// A DECIMAL(7,2) field holding cents.
void store_amount(char* field, int cents, bool negative_zero) {
    unsigned char bytes[4] = {};
    int v = cents < 0 ? -cents : cents;
    for (int nibble = 7; nibble >= 1; --nibble, v /= 10) {
        const int d = v % 10;
        bytes[nibble / 2] |= static_cast<unsigned char>(nibble % 2 ? d : d << 4);
    }
    // With negative_zero set, the sign nibble is set even for zero or positive cents, so 0 becomes
    // a negative zero, F0 00 00 00.
    if (cents < 0 || negative_zero) bytes[0] |= 0xF0;
    std::memcpy(field, bytes, 4);
}

// A record as name/id/date/amount bytes, for messages.
std::string describe(const std::string& r) {
    // The amount is shown as 8 hex digits, which fit with the terminator in 12 bytes.
    char amount[12];
    std::snprintf(amount, sizeof amount, "%02X%02X%02X%02X", static_cast<unsigned char>(r[kAmount]),
                  static_cast<unsigned char>(r[kAmount + 1]), static_cast<unsigned char>(r[kAmount + 2]),
                  static_cast<unsigned char>(r[kAmount + 3]));
    return "[" + r.substr(kName, 8) + "|" + std::to_string(load32(&r[kId])) + "|" + std::to_string(load32(&r[kDate])) +
           "|" + amount + "]";
}

// Frees the queue whatever way the run ends.
struct FreeAtEnd {
    // A failing ASSERT returns from run_sequence early, and this destructor still frees the queue.
    QueueBlock& q;
    ~FreeAtEnd() { queue_free(q); }
};

// Each step picks a buffer, an operation by weight, a pool key and a position. It runs the
// operation on the engine and on the model, then compares both results.
void run_sequence(uint32_t seed, int operations, uint32_t fill) {
    Layout layout(fill);
    const uint32_t size = layout.group.size;
    const std::vector<PoolKey> pool = key_pool();
    std::string buffer(size, ' ');
    // Assigning to buffer may move its storage, so q.buffer is pointed at it again at every step.
    QueueBlock q = {buffer.data(), &layout.group, nullptr, size};
    FreeAtEnd free_at_end{q};
    Model model(layout.group);
    std::mt19937 random(seed);
    // pick returns a value from 0 to n-1; n must not be 0.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    // Names built from these pieces give pairs that are equal only under the digraph setting.
    const char* letters[] = {"a", "b", "s", "ss", "\xDF", "A", "\xC6", "AE"};
    auto random_record = [&] {
        std::string r(size, ' ');
        std::string name;
        for (uint32_t k = 0, n = 1 + pick(3); k < n; ++k) name += letters[pick(8)];
        r.replace(kName, std::min<size_t>(name.size(), 8), name.substr(0, 8));
        // IDs range from -5 to 15, dates from 0 to 10 and amounts from -10 to 10 cents, so equal
        // keys are common.
        int32_t id = static_cast<int32_t>(pick(21)) - 5, date = static_cast<int32_t>(pick(11));
        std::memcpy(&r[kId], &id, 4);
        std::memcpy(&r[kDate], &date, 4);
        // One time in eight the sign nibble is set whatever the sign of cents.
        store_amount(&r[kAmount], static_cast<int>(pick(21)) - 10, pick(8) == 0);
        return r;
    };

    // Makes the pool key for a call (the text forms pop nothing here: the engine is
    // given the text itself).
    auto make_key = [&](const PoolKey& k, KeySpec& spec) {
        switch (k.form) {
        case PoolKey::by_list: {
            std::vector<int32_t> list = k.fields;
            list.push_back(0);
            return key_from_list(&layout.group, list.data(), spec);
        }
        case PoolKey::by_text:
            return key_from_text(&layout.group, k.text.data(), static_cast<uint32_t>(k.text.size()), spec);
        case PoolKey::by_procedure:
            return key_from_procedure(by_date_then_id, spec);
        }
        // Every form is handled above, so this return is not reached.
        return 0;
    };
    // Text keys take the field list written in the pool entry.
    auto model_key = [](const PoolKey& k) {
        Model::Key key;
        key.procedure = k.form == PoolKey::by_procedure;
        key.fields = k.fields;
        return key;
    };

    // Both arrays are indexed by op, and the weights add up to 97.
    const char* names[] = {"ADD", "ADD(ptr)", "ADD(key)", "GET(ptr)", "GET(key)", "PUT", "PUT(key)",
                           "DELETE", "SORT", "FREE(key)", "FREE(a)", "FREE"};
    const int weights[] = {18, 8, 14, 12, 10, 8, 5, 10, 8, 2, 1, 1};
    int total_weight = 0;
    for (int w : weights) total_weight += w;

    ASSERT_EQ(queue_prepare(q), 0);
    // The model starts from whatever count the engine reports after prepare.
    model.changes = queue_changes(q);
    for (int step = 0; step < operations; ++step) {
        // The next buffer: a new record, or a stored entry (found again by its key).
        if (model.records() && pick(2)) {
            buffer = model.entry_at(pick(static_cast<uint32_t>(model.records())));
            if (pick(3) == 0) buffer.replace(kName, 8, (letters[pick(8)] + std::string(8, ' ')).substr(0, 8));
        } else {
            buffer = random_record();
        }
        std::string expected_buffer = buffer;
        q.buffer = buffer.data();

        int roll = static_cast<int>(pick(static_cast<uint32_t>(total_weight)));
        int op = 0;
        while (roll >= weights[op]) roll -= weights[op++];
        // Any of the three ADD operations turns into DELETE once the queue holds more than 120
        // records.
        if (model.records() > 120 && op <= 2) op = 7;   // keep the queues small
        const PoolKey& pk = pool[pick(static_cast<uint32_t>(pool.size()))];
        KeySpec spec;
        int key_status = 0;
        // The keyed operations are ADD(key), GET(key), PUT(key), SORT and FREE(key).
        bool keyed_op = op == 2 || op == 4 || op == 6 || op == 8 || op == 9;
        if (keyed_op) {
            key_status = make_key(pk, spec);
            ASSERT_EQ(key_status, pk.status) << "key making, seed " << seed << " step " << step;
        }
        // Positions run from -1 to RECORDS + 3, which covers negative, zero, valid and
        // past-the-end values.
        const int32_t position = static_cast<int32_t>(pick(static_cast<uint32_t>(model.records()) + 5)) - 1;

        int status = 0, expected = 0;
        bool sorted = false;
        if (keyed_op && key_status) {
            status = expected = key_status;   // the exports stop here
        } else {
            switch (op) {
            case 0: status = queue_add(q); expected = model.add(expected_buffer, -1, false); break;
            case 1: {
                status = queue_add_at(q, position);
                // For the model, a position outside 1 to RECORDS + 1 means adding at the end.
                const bool inside = position >= 1 && position <= model.records() + 1;
                expected = model.add(expected_buffer, inside ? position - 1 : -1, false);
                break;
            }
            case 2:
                status = queue_add_key(q, spec);
                // A keyed operation first makes the order for its key current, then acts in it.
                expected = model.choose(model_key(pk), &sorted);
                if (!expected) expected = model.add(expected_buffer, -1, true);
                break;
            case 3: status = queue_get_at(q, position); expected = model.get_at(expected_buffer, position); break;
            case 4:
                status = queue_get_key(q, spec);
                expected = model.choose(model_key(pk), &sorted);
                if (!expected) expected = model.get_key(expected_buffer);
                break;
            case 5: status = queue_put(q, nullptr); expected = model.put(expected_buffer, false); break;
            case 6:
                status = queue_put(q, &spec);
                expected = model.choose(model_key(pk), &sorted);
                if (!expected) expected = model.put(expected_buffer, true);
                break;
            case 7: status = queue_delete(q); expected = model.remove(); break;
            case 8:
                status = queue_sort(q, spec);
                expected = model.choose(model_key(pk), &sorted);
                // Only a SORT that built a new order counts as a change.
                if (sorted) ++model.changes;
                break;
            // The model's free_key gives no status, so the engine must report 0 here.
            case 9: status = queue_free_key(q, spec); model.free_key(model_key(pk)); break;
            case 10: status = queue_free_entries(q); model.free_entries(); break;
            case 11:
                // After queue_free the queue has no object and no records. Preparing it again
                // restarts it, and the model is reset and resynced to match.
                queue_free(q);
                ASSERT_EQ(q.object, nullptr);
                ASSERT_EQ(queue_records(q), 0);
                ASSERT_EQ(queue_prepare(q), 0);
                model.reset();
                model.changes = queue_changes(q);
                break;
            }
        }
        // The message carries the environment settings that replay the run up to and including
        // this step.
        const std::string where = std::string(names[op]) + ", seed " + std::to_string(seed) + " step " +
                                  std::to_string(step) + " (QUEUE_SEED=" + std::to_string(seed) +
                                  " QUEUE_OPERATIONS=" + std::to_string(step + 1) + ")";
        ASSERT_EQ(status, expected) << where;
        ASSERT_TRUE(buffer == expected_buffer) << where << ": the record buffer differs: " << describe(buffer)
                                               << " against the model's " << describe(expected_buffer);
        ASSERT_EQ(queue_records(q), model.records()) << where;
        ASSERT_EQ(queue_pointer(q), model.pointer()) << where;
        ASSERT_EQ(static_cast<uint32_t>(queue_changes(q)), model.changes) << where;
        int32_t got = 0, want = 0;
        // POSITION is checked against the buffer as the operation left it, in whichever order is
        // current.
        const int got_status = queue_position(q, got);
        const int want_status = model.position(buffer, want);
        ASSERT_EQ(got_status, want_status) << where << ": POSITION's status; key " << (&pk - pool.data()) << " buffer "
                                           << describe(buffer) << " model order " << model.dump(describe);
        ASSERT_EQ(got, want) << where << ": POSITION of " << describe(buffer) << " in " << model.dump(describe);
    }
}

// A missing or empty variable gives the default. strtoul turns text that is not a number into 0.
uint32_t env_number(const char* name, uint32_t otherwise) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : otherwise;
}

// Plain records (24 bytes) and packed ones (160 bytes, most of them blanks), under a
// locale with digraphs and under the default one; two seeds of 15,000 operations each
// for every pair, 120,000 in all.
TEST_F(Differential, RandomOperationsAgreeWithTheModel) {
    // A QUEUE_SEED of 0, the default, runs every seed in the list.
    const uint32_t only = env_number("QUEUE_SEED", 0);
    const int operations = static_cast<int>(env_number("QUEUE_OPERATIONS", 15000));
    for (bool digraphs : {true, false}) {
        use_digraphs(digraphs);
        for (uint32_t fill : {4u, 140u}) {
            for (uint32_t seed : {1u, 2u, 3u, 4u, only}) {
                // Without a chosen seed, seeds 1 and 3 run with digraphs and 2 and 4 without, and
                // the extra 0 in the list is skipped. With a chosen seed, only it runs, with
                // digraphs if it is odd and for both record sizes.
                if (only ? seed != only || digraphs != (only % 2 == 1) : !seed || (seed % 2 == 1) != digraphs) continue;
                SCOPED_TRACE("record of " + std::to_string(kFill + fill) + " bytes" +
                             (digraphs ? ", digraphs" : ", no digraphs"));
                run_sequence(seed, operations, fill);
                // Testing stops after the first run with a fatal failure.
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace t60::queues

// queue.cpp - queue objects: the entry store, the cached orders, their sorts and
// searches, and the operations on them.
#include "data/queues/queue.h"

#include <cstring>
#include <new>

#include "data/queues/order.h"
#include "data/queues/record_packing.h"
#include "kernel/allocator.h"

namespace t60::queues {

static uint32_t no_clock() { return 0; }
uint32_t (*g_queue_clock)() = no_clock;

namespace {

constexpr uint32_t kMaxOrders = 16;
constexpr uint32_t kCounterFactor = 25781083u;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The stored entries, each named by a 32-bit number that stays its own while it lives
// (orders hold these numbers). Plain entries sit in pages of 2^shift records each, so
// an entry never moves and a new one costs no allocation of its own; packed entries are
// blocks of their own (a 32-bit length, then the packed bytes). Released numbers are
// reused, newest first; free_ always has room for every number handed out, so that a
// release never allocates.
class EntryStore {
public:
    bool init(uint32_t size, bool packed) {
        size_ = size;
        packed_ = packed;
        uint32_t per_page = 1;
        shift_ = 0;
        while (size_ && uint64_t{per_page} * 2 * size_ <= 65536) {
            per_page *= 2;
            ++shift_;
        }
        if (!size_) shift_ = 16;
        return true;
    }
    void destroy() {
        for (uint32_t p = 0; p < page_count_; ++p) std::free(pages_[p]);
        if (blocks_) {
            for (uint32_t e = 0; e < next_; ++e) std::free(blocks_[e]);
        }
        std::free(pages_);
        std::free(blocks_);
        std::free(free_);
        *this = EntryStore{};
    }
    uint32_t live() const { return next_ - free_count_; }

    // A new entry holding the record (already in its stored form when packed); false
    // when memory runs out.
    bool add(const unsigned char* stored, uint32_t length, uint32_t& entry) {
        uint32_t e;
        if (free_count_) {
            e = free_[free_count_ - 1];
        } else {
            e = next_;
            if (e == kNone) return false;
            if (!grow(e + 1)) return false;
        }
        if (packed_) {
            unsigned char* block = make_block(stored, length);
            if (!block) return false;
            blocks_[e] = block;
        } else {
            std::memcpy(plain(e), stored, size_);
        }
        if (free_count_) --free_count_;
        else ++next_;
        entry = e;
        return true;
    }
    bool replace(uint32_t e, const unsigned char* stored, uint32_t length) {
        if (!packed_) {
            std::memcpy(plain(e), stored, size_);
            return true;
        }
        unsigned char* block = make_block(stored, length);
        if (!block) return false;
        std::free(blocks_[e]);
        blocks_[e] = block;
        return true;
    }
    void release(uint32_t e) {
        if (packed_) {
            std::free(blocks_[e]);
            blocks_[e] = nullptr;
        }
        free_[free_count_++] = e;
    }
    void release_all() {
        if (packed_) {
            for (uint32_t e = 0; e < next_; ++e) {
                std::free(blocks_[e]);
                blocks_[e] = nullptr;
            }
        }
        free_count_ = 0;
        next_ = 0;
    }
    // The first limit bytes of the entry: in place for a plain store, decoded into
    // scratch for a packed one.
    const char* view(uint32_t e, char* scratch, uint32_t limit) const {
        if (!packed_) return plain(e);
        unpack(e, scratch, limit);
        return scratch;
    }
    void load(uint32_t e, char* out) const {
        if (!packed_) std::memcpy(out, plain(e), size_);
        else unpack(e, out, size_);
    }

private:
    char* plain(uint32_t e) const { return pages_[e >> shift_] + (e & ((1u << shift_) - 1)) * size_; }
    void unpack(uint32_t e, char* out, uint32_t limit) const {
        const unsigned char* block = blocks_[e];
        uint32_t length;
        std::memcpy(&length, block, 4);
        if (length == size_) std::memcpy(out, block + 4, limit);
        else unpack_record(block + 4, length, reinterpret_cast<unsigned char*>(out), limit);
    }
    unsigned char* make_block(const unsigned char* stored, uint32_t length) {
        auto* block = static_cast<unsigned char*>(allocate(size_t{length} + 4));
        if (!block) return nullptr;
        std::memcpy(block, &length, 4);
        std::memcpy(block + 4, stored, length);
        return block;
    }
    // Room for entries 0..n-1 (numbers, pages or block slots, and the free list).
    bool grow(uint32_t n) {
        if (n > free_capacity_) {
            uint32_t capacity = free_capacity_ ? free_capacity_ : 64;
            while (capacity < n) capacity = capacity > 0x7FFFFFFFu ? kNone : capacity * 2;
            auto* list = static_cast<uint32_t*>(reallocate(free_, size_t{capacity} * 4));
            if (!list) return false;
            free_ = list;
            if (packed_) {
                auto* blocks = static_cast<unsigned char**>(reallocate(blocks_, size_t{capacity} * sizeof(void*)));
                if (!blocks) return false;
                blocks_ = blocks;
            }
            free_capacity_ = capacity;
        }
        if (!packed_) {
            uint32_t pages_needed = ((n - 1) >> shift_) + 1;
            if (pages_needed > page_count_) {
                if (pages_needed > page_capacity_) {
                    uint32_t capacity = page_capacity_ ? page_capacity_ * 2 : 16;
                    auto* pages = static_cast<char**>(reallocate(pages_, size_t{capacity} * sizeof(char*)));
                    if (!pages) return false;
                    pages_ = pages;
                    page_capacity_ = capacity;
                }
                char* page = static_cast<char*>(allocate((size_t{size_} << shift_) ? (size_t{size_} << shift_) : 1));
                if (!page) return false;
                pages_[page_count_++] = page;
            }
        }
        return true;
    }

    uint32_t size_ = 0;
    bool packed_ = false;
    uint32_t shift_ = 0;
    char** pages_ = nullptr;
    uint32_t page_count_ = 0, page_capacity_ = 0;
    unsigned char** blocks_ = nullptr;
    uint32_t* free_ = nullptr;
    uint32_t free_count_ = 0, free_capacity_ = 0;
    uint32_t next_ = 0;
};

// A cached order: its sequence, its key (none for an order that keeps entries where
// they were put) with the comparison built for it, and its current entry's position
// (1-based; 0 for none).
struct CachedOrder {
    Order sequence;
    bool keyed = false;
    KeySpec key;
    RecordComparator comparator;
    uint32_t current = 0;
};

// An order that no longer follows a key keeps its entries where they are.
void drop_key(CachedOrder& order) {
    order.keyed = false;
    order.key = KeySpec{};
    order.comparator = RecordComparator{};
}

CachedOrder* new_order() {
    void* block = allocate(sizeof(CachedOrder));
    return block ? new (block) CachedOrder : nullptr;
}

void delete_order(CachedOrder* order) {
    if (!order) return;
    order->~CachedOrder();
    std::free(order);
}

}  // namespace

// The queue object. orders_ lists the cached orders most recently used first; current_
// is one of them. scratch_ holds four record buffers: two for comparisons of stored
// entries, one for the entry a PUT or DELETE replaces, one for a packed record.
class QueueObject {
public:
    uint32_t size = 0;
    const GroupLayout* layout = nullptr;
    EntryStore store;
    RecordMap map;
    bool packed = false;
    CachedOrder* orders[kMaxOrders] = {};
    uint32_t order_count = 0;
    CachedOrder* current = nullptr;
    uint32_t changes = 0;
    char* scratch = nullptr;

    char* scratch_a() { return scratch; }
    char* scratch_b() { return scratch + size; }
    char* scratch_old() { return scratch + 2 * size; }
    unsigned char* scratch_pack() { return reinterpret_cast<unsigned char*>(scratch + 3 * size); }

    void destroy() {
        for (uint32_t k = 0; k < order_count; ++k) delete_order(orders[k]);
        store.destroy();
        release_record_map(map);
        std::free(scratch);
    }

    // The stored form of a record (normalised first when packed) into *stored.
    uint32_t stored_form(char* record, const unsigned char** stored) {
        if (!packed) {
            *stored = reinterpret_cast<const unsigned char*>(record);
            return size;
        }
        normalise_record(map, record);
        uint32_t n = pack_record(reinterpret_cast<const unsigned char*>(record), size, scratch_pack());
        if (!n) {
            *stored = reinterpret_cast<const unsigned char*>(record);
            return size;
        }
        *stored = scratch_pack();
        return n;
    }

    // An entry of the order against a record whose key prefix is given: the record is
    // read only when the prefixes are equal.
    int compare_entry(const CachedOrder& o, const OrderItem& item, const char* record, uint32_t prefix) {
        if (o.comparator.prefixed() && item.prefix != prefix) return item.prefix < prefix ? -1 : 1;
        const uint32_t limit = o.comparator.extent(size);
        return o.comparator.compare(store.view(item.entry, scratch_a(), limit), record);
    }

    // The insert search: the position after the last entry that is not greater than the
    // record, by a binary search over positions 0..n-1 (middle (low + high) / 2). With
    // skip below size(), the search runs over the sequence without that position.
    uint32_t insert_position(const CachedOrder& o, const char* record, uint32_t skip = kNone) {
        Order::Cursor at(o.sequence);
        const uint32_t prefix = o.comparator.prefix(record);
        const uint32_t n = o.sequence.size() - (skip < o.sequence.size() ? 1 : 0);
        int64_t low = 0, high = int64_t{n} - 1;
        while (low <= high) {
            const auto mid = static_cast<uint32_t>((low + high) / 2);
            const uint32_t real = mid < skip ? mid : mid + 1;
            if (compare_entry(o, at[real], record, prefix) <= 0) low = mid + 1;
            else high = int64_t{mid} - 1;
        }
        return static_cast<uint32_t>(low);
    }

    // The find search: the lowest position whose entry equals the record, or kNone.
    uint32_t find_position(const CachedOrder& o, const char* record) {
        Order::Cursor at(o.sequence);
        const uint32_t prefix = o.comparator.prefix(record);
        int64_t low = 0, high = int64_t{o.sequence.size()} - 1;
        uint32_t found = kNone;
        while (low <= high) {
            const auto mid = static_cast<uint32_t>((low + high) / 2);
            const int c = compare_entry(o, at[mid], record, prefix);
            if (c == 0) found = mid;
            if (c < 0) low = mid + 1;
            else high = int64_t{mid} - 1;
        }
        return found;
    }

    // Where entry e (whose record is given) stands in the order.
    uint32_t locate(const CachedOrder& o, uint32_t e, const char* record) {
        if (o.keyed) {
            uint32_t p = find_position(o, record);
            if (p != kNone) {
                Order::Cursor at(o.sequence);
                const uint32_t prefix = o.comparator.prefix(record);
                for (; p < o.sequence.size(); ++p) {
                    if (at[p].entry == e) return p;
                    if (compare_entry(o, at[p], record, prefix) != 0) break;
                }
            }
        }
        return static_cast<uint32_t>(o.sequence.find(e));
    }

    void to_front(CachedOrder* o) {
        uint32_t k = 0;
        while (orders[k] != o) ++k;
        std::memmove(orders + 1, orders, k * sizeof(CachedOrder*));
        orders[0] = o;
    }

    int choose_order(const KeySpec& key, bool* sorted);
    bool sort(OrderItem* items, uint32_t n, const RecordComparator& comparator);
};

namespace {

// The merge sort of an order's entries, exactly as the queues have always sorted (the
// positions of equal keys show it): ranges of up to 9 entries by binary insertion,
// longer ones split at (low + high) / 2, the halves sorted, then merged through the
// merge buffer from the first left entry that is greater than the first right entry,
// alternately taking right entries while they are not greater than the current left
// one and left entries while they are not greater than the current right one.
template <class Compare>
class MergeSort {
public:
    MergeSort(OrderItem* items, OrderItem* buffer, Compare compare) : a_(items), buffer_(buffer), compare_(compare) {}

    void sort(int64_t low, int64_t high) {
        if (high - low < 9) {
            insertion(low, high);
            return;
        }
        const int64_t mid = (low + high) / 2;
        sort(low, mid);
        sort(mid + 1, high);
        if (compare_(a_[mid + 1], a_[mid]) >= 0) return;
        merge(low, mid, high);
    }

private:
    // Positions low..end-1 hold a sorted run: the position after its last entry that is
    // not greater than x.
    int64_t upper(int64_t low, int64_t end, const OrderItem& x) {
        int64_t lo = 0, hi = end - low - 1;
        while (lo <= hi) {
            const int64_t mid = (lo + hi) / 2;
            if (compare_(a_[low + mid], x) <= 0) lo = mid + 1;
            else hi = mid - 1;
        }
        return low + lo;
    }
    void insertion(int64_t low, int64_t high) {
        for (int64_t k = low + 1; k <= high; ++k) {
            const OrderItem x = a_[k];
            const int64_t p = upper(low, k, x);
            std::memmove(a_ + p + 1, a_ + p, static_cast<size_t>(k - p) * sizeof(OrderItem));
            a_[p] = x;
        }
    }
    void merge(int64_t low, int64_t mid, int64_t high) {
        const OrderItem first_right = a_[mid + 1];
        const int64_t start = upper(low, mid + 1, first_right);
        const int64_t left = mid + 1 - start;
        std::memcpy(buffer_, a_ + start, static_cast<size_t>(left) * sizeof(OrderItem));
        int64_t i = 0, j = mid + 1, out = start;
        for (;;) {
            while (j <= high && compare_(a_[j], buffer_[i]) <= 0) a_[out++] = a_[j++];
            if (j > high) {
                std::memcpy(a_ + out, buffer_ + i, static_cast<size_t>(left - i) * sizeof(OrderItem));
                return;
            }
            while (i < left && compare_(buffer_[i], a_[j]) <= 0) a_[out++] = buffer_[i++];
            if (i == left) return;
        }
    }

    OrderItem* a_;
    OrderItem* buffer_;
    Compare compare_;
};

}  // namespace

bool QueueObject::sort(OrderItem* items, uint32_t n, const RecordComparator& comparator) {
    if (n < 2) return true;
    auto* buffer = static_cast<OrderItem*>(allocate((size_t{n} / 2 + 1) * sizeof(OrderItem)));
    if (!buffer) return false;
    const uint32_t limit = comparator.extent(size);
    char* a = scratch_a();
    char* b = scratch_b();
    EntryStore& entries = store;
    auto compare = [&](const OrderItem& x, const OrderItem& y) {
        if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
        return comparator.compare(entries.view(x.entry, a, limit), entries.view(y.entry, b, limit));
    };
    MergeSort<decltype(compare)>(items, buffer, compare).sort(0, int64_t{n} - 1);
    std::free(buffer);
    return true;
}

// Choosing the order of a key: a cached order with the same key, or a new one sorted
// from the current order's sequence (when 16 are cached, the least recently used one
// is reused, or the one before it when that is the current order). The chosen order is
// moved to the front and becomes current. *sorted tells whether a new order was made.
int QueueObject::choose_order(const KeySpec& key, bool* sorted) {
    if (sorted) *sorted = false;
    for (uint32_t k = 0; k < order_count; ++k) {
        CachedOrder* cached = orders[k];
        if (cached->keyed && cached->key.same(key)) {
            to_front(cached);
            current = cached;
            return 0;
        }
    }
    RecordComparator comparator;
    if (!comparator.build(layout, key, size)) return kQueueBadKey;
    const uint32_t n = current->sequence.size();
    auto* items = static_cast<OrderItem*>(allocate((n ? n : 1) * sizeof(OrderItem)));
    if (!items) return kQueueNoMemory;
    current->sequence.copy_to(items);
    if (comparator.prefixed()) {
        for (uint32_t i = 0; i < n; ++i) {
            items[i].prefix = comparator.prefix(store.view(items[i].entry, scratch_a(), comparator.extent(size)));
        }
    } else {
        for (uint32_t i = 0; i < n; ++i) items[i].prefix = 0;
    }
    CachedOrder* fresh = nullptr;
    if (order_count < kMaxOrders) fresh = new_order();
    bool ok = (order_count == kMaxOrders || fresh) && sort(items, n, comparator);
    CachedOrder* target = fresh;
    if (ok && !target) {
        target = orders[order_count - 1];
        if (target == current) target = orders[order_count - 2];
    }
    ok = ok && target->sequence.assign(items, n);
    std::free(items);
    if (!ok) {
        delete_order(fresh);
        return kQueueNoMemory;
    }
    if (fresh) {
        std::memmove(orders + 1, orders, order_count * sizeof(CachedOrder*));
        orders[0] = fresh;
        ++order_count;
    } else {
        to_front(target);
    }
    target->keyed = true;
    target->key = key;
    target->comparator = comparator;
    target->current = 0;
    current = target;
    if (sorted) *sorted = true;
    return 0;
}

namespace {

int create_object(QueueBlock& q) {
    void* block = allocate(sizeof(QueueObject));
    if (!block) return kQueueNoMemory;
    auto* o = new (block) QueueObject;
    o->size = q.size;
    o->layout = q.layout;
    // Records that cannot be mapped are stored as plain copies.
    o->packed = q.size >= kPackedFrom && build_record_map(q.layout, q.size, o->map);
    o->store.init(q.size, o->packed);
    o->scratch = static_cast<char*>(allocate(size_t{q.size} * 4 + 1));
    CachedOrder* natural = new_order();
    if (!o->scratch || !natural) {
        delete_order(natural);
        o->destroy();
        std::free(o);
        return kQueueNoMemory;
    }
    o->orders[0] = natural;
    o->order_count = 1;
    o->current = natural;
    o->changes = g_queue_clock() * kCounterFactor;
    q.object = o;
    return 0;
}

// Every cached order takes entry e: the current one at position at (kNone: at the end),
// the others at their key position (orders without key at their end). Every order has
// reserved room. The entry becomes the current order's current entry.
void place_new_entry(QueueObject& o, uint32_t e, const char* record, uint32_t at) {
    for (uint32_t k = 0; k < o.order_count; ++k) {
        CachedOrder& order = *o.orders[k];
        uint32_t p;
        if (&order == o.current && at != kNone) p = at;
        else if (&order != o.current && order.keyed) p = o.insert_position(order, record);
        else p = order.sequence.size();
        order.sequence.insert(p, {e, order.comparator.prefix(record)});
        if (&order == o.current) order.current = p + 1;
        else if (order.current > p) ++order.current;
    }
}

bool reserve_all(QueueObject& o) {
    for (uint32_t k = 0; k < o.order_count; ++k) {
        if (!o.orders[k]->sequence.reserve()) return false;
    }
    return true;
}

// ADD with the entry's place in the current order given by at (kNone: its end) or, for
// keyed, by its key.
int add_entry(QueueBlock& q, uint32_t at, bool keyed) {
    QueueObject& o = *q.object;
    char* record = static_cast<char*>(q.buffer);
    const unsigned char* stored;
    const uint32_t length = o.stored_form(record, &stored);
    if (o.store.live() == 0x7FFFFFFFu || !reserve_all(o)) return kQueueNoMemory;
    uint32_t e;
    if (!o.store.add(stored, length, e)) return kQueueNoMemory;
    if (keyed) at = o.insert_position(*o.current, record);
    place_new_entry(o, e, record, at);
    ++o.changes;
    return 0;
}

// A key's order chosen for a keyed call, the queue object made first.
int with_key(QueueBlock& q, const KeySpec& key, bool* sorted = nullptr) {
    if (int status = queue_prepare(q)) return status;
    return q.object->choose_order(key, sorted);
}

}  // namespace

int queue_prepare(QueueBlock& q) {
    if (!q.buffer && q.size) return kQueueNull;
    if (q.object) return 0;
    int status = create_object(q);
    if (status) queue_free(q);
    return status;
}

int queue_check_key(const QueueBlock& q, const KeySpec& key) {
    RecordComparator comparator;
    return comparator.build(q.layout, key, q.size) ? 0 : kQueueBadKey;
}

int queue_add(QueueBlock& q) {
    if (int status = queue_prepare(q)) return status;
    return add_entry(q, kNone, false);
}

int queue_add_at(QueueBlock& q, int32_t position) {
    if (int status = queue_prepare(q)) return status;
    const uint32_t n = q.object->current->sequence.size();
    uint32_t at = kNone;
    if (position >= 1 && static_cast<uint32_t>(position) <= n + 1) at = static_cast<uint32_t>(position) - 1;
    return add_entry(q, at, false);
}

int queue_add_key(QueueBlock& q, const KeySpec& key) {
    if (int status = with_key(q, key)) return status;
    return add_entry(q, kNone, true);
}

int queue_get_at(QueueBlock& q, int32_t position) {
    if (int status = queue_prepare(q)) return status;
    QueueObject& o = *q.object;
    CachedOrder& order = *o.current;
    if (position == 0) {
        order.current = 0;
        return kQueueNotFound;
    }
    if (position < 0 || static_cast<uint32_t>(position) > order.sequence.size()) return kQueueNotFound;
    o.store.load(order.sequence.at(static_cast<uint32_t>(position) - 1).entry, static_cast<char*>(q.buffer));
    order.current = static_cast<uint32_t>(position);
    return 0;
}

int queue_get_key(QueueBlock& q, const KeySpec& key) {
    if (int status = with_key(q, key)) return status;
    QueueObject& o = *q.object;
    CachedOrder& order = *o.current;
    const uint32_t p = o.find_position(order, static_cast<const char*>(q.buffer));
    if (p == kNone) return kQueueNotFound;
    o.store.load(order.sequence.at(p).entry, static_cast<char*>(q.buffer));
    order.current = p + 1;
    return 0;
}

int queue_put(QueueBlock& q, const KeySpec* key) {
    if (int status = key ? with_key(q, *key) : queue_prepare(q)) return status;
    QueueObject& o = *q.object;
    CachedOrder& current = *o.current;
    // The rule for a PUT without a current entry is ours: nothing is replaced.
    if (current.current == 0 || current.current > current.sequence.size()) return kQueueNotFound;
    const uint32_t e = current.sequence.at(current.current - 1).entry;
    char* old_record = o.scratch_old();
    o.store.load(e, old_record);
    char* record = static_cast<char*>(q.buffer);
    const unsigned char* stored;
    const uint32_t length = o.stored_form(record, &stored);
    // Where the entry stands in each keyed order whose compared fields change, found
    // while the stored copy still holds the old record.
    uint32_t old_at[kMaxOrders];
    for (uint32_t k = 0; k < o.order_count; ++k) {
        CachedOrder& order = *o.orders[k];
        old_at[k] = kNone;
        if (!order.keyed || order.comparator.compare(old_record, record) == 0) continue;
        if (&order == &current && !key) continue;
        old_at[k] = &order == &current ? current.current - 1 : o.locate(order, e, old_record);
    }
    if (!reserve_all(o)) return kQueueNoMemory;
    if (!o.store.replace(e, stored, length)) return kQueueNoMemory;
    for (uint32_t k = 0; k < o.order_count; ++k) {
        CachedOrder& order = *o.orders[k];
        if (&order == &current && !key && order.keyed && order.comparator.compare(old_record, record) != 0) {
            drop_key(order);   // the entry stays where it is
            continue;
        }
        const uint32_t from = old_at[k];
        if (from == kNone || from >= order.sequence.size()) continue;
        const uint32_t to = o.insert_position(order, record, from);
        if (to == from) {
            order.sequence.set_prefix(from, order.comparator.prefix(record));
            continue;
        }
        order.sequence.insert(to < from ? to : to + 1, {e, order.comparator.prefix(record)});
        order.sequence.erase(to < from ? from + 1 : from);
        if (order.current) {
            uint32_t c = order.current - 1;
            if (c == from) {
                c = to;
            } else {
                if (c > from) --c;
                if (c >= to) ++c;
            }
            order.current = c + 1;
        }
    }
    ++o.changes;
    return 0;
}

int queue_delete(QueueBlock& q) {
    if (int status = queue_prepare(q)) return status;
    QueueObject& o = *q.object;
    CachedOrder& current = *o.current;
    if (current.current == 0 || current.current > current.sequence.size()) return kQueueNotFound;
    const uint32_t e = current.sequence.at(current.current - 1).entry;
    char* old_record = o.scratch_old();
    o.store.load(e, old_record);
    for (uint32_t k = 0; k < o.order_count; ++k) {
        CachedOrder& order = *o.orders[k];
        const uint32_t p = &order == &current ? current.current - 1 : o.locate(order, e, old_record);
        if (p >= order.sequence.size()) continue;
        order.sequence.erase(p);
        if (order.current == p + 1) order.current = 0;
        else if (order.current > p + 1) --order.current;
    }
    o.store.release(e);
    ++o.changes;
    return 0;
}

int queue_sort(QueueBlock& q, const KeySpec& key) {
    bool sorted = false;
    if (int status = with_key(q, key, &sorted)) return status;
    if (sorted) ++q.object->changes;
    return 0;
}

int queue_position(QueueBlock& q, int32_t& position) {
    position = 0;
    if (int status = queue_prepare(q)) return status;
    QueueObject& o = *q.object;
    const char* record = static_cast<const char*>(q.buffer);
    const uint32_t p = o.find_position(*o.current, record);
    if (p != kNone) {
        position = static_cast<int32_t>(p + 1);
        return 0;
    }
    position = static_cast<int32_t>(o.insert_position(*o.current, record) + 1);
    return kQueueNotFound;
}

int32_t queue_pointer(const QueueBlock& q) {
    return q.object ? static_cast<int32_t>(q.object->current->current) : 0;
}

int32_t queue_records(const QueueBlock& q) {
    return q.object ? static_cast<int32_t>(q.object->current->sequence.size()) : 0;
}

int32_t queue_changes(const QueueBlock& q) {
    return q.object ? static_cast<int32_t>(q.object->changes) : 0;
}

void queue_free(QueueBlock& q) {
    if (!q.object) return;
    q.object->destroy();
    q.object->~QueueObject();
    std::free(q.object);
    q.object = nullptr;
}

int queue_free_entries(QueueBlock& q) {
    if (!q.object) return 0;
    QueueObject& o = *q.object;
    const bool had_entries = o.store.live() != 0;
    CachedOrder* keep = o.current;
    for (uint32_t k = 0; k < o.order_count; ++k) {
        if (o.orders[k] != keep) delete_order(o.orders[k]);
    }
    keep->sequence.clear();
    drop_key(*keep);
    keep->current = 0;
    o.orders[0] = keep;
    o.order_count = 1;
    o.store.release_all();
    if (had_entries) ++o.changes;
    return 0;
}

int queue_free_key(QueueBlock& q, const KeySpec& key) {
    if (!q.object) return 0;
    QueueObject& o = *q.object;
    for (uint32_t k = 0; k < o.order_count; ++k) {
        CachedOrder* order = o.orders[k];
        if (!order->keyed || !order->key.same(key)) continue;
        if (order == o.current) {
            drop_key(*order);
        } else {
            delete_order(order);
            std::memmove(o.orders + k, o.orders + k + 1, (o.order_count - k - 1) * sizeof(CachedOrder*));
            --o.order_count;
        }
        return 0;
    }
    return 0;
}

}  // namespace t60::queues

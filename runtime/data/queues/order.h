// order.h - one sequence of a queue's entries: 32-bit entry numbers in chunks, each
// with its key prefix.
//
// An order of a million entries must take an insertion in the middle without moving a
// million numbers: the items live in chunks of at most kOrderChunk, and an insertion
// moves the tail of one chunk (a full chunk is split in two first). Positions are found
// through a Fenwick tree over the chunks' counts, so that position -> (chunk, offset)
// and (chunk, offset) -> position both cost a walk of log2(chunks) steps in a small
// array.
//
// Invariants: no chunk is empty; count_ is the sum of the chunks' counts; fenwick_[i]
// is the Fenwick sum of chunk counts for chunk index i (1-based internally). Every
// change that allocates leaves the order as it was when the allocation fails.
#pragma once
#include <cstdint>

namespace t60::queues {

constexpr uint32_t kOrderChunk = 1024;

// An entry of an order: the entry's number and its key prefix, a 32-bit value that
// orders as the key's first component does (RecordComparator::prefix; 0 when the order
// has none), so that most comparisons of a search or a sort never touch the record.
struct OrderItem {
    uint32_t entry;
    uint32_t prefix;
};

class Order {
public:
    Order() = default;
    Order(const Order&) = delete;
    Order& operator=(const Order&) = delete;
    ~Order() { clear(); }

    uint32_t size() const { return count_; }
    // The item at position i (0-based, below size()).
    const OrderItem& at(uint32_t i) const;
    // Makes sure that the next insert needs no memory; false when memory runs out.
    bool reserve();
    // Inserts entry at position i (0 <= i <= size()); false when memory runs out, never
    // after a successful reserve().
    bool insert(uint32_t i, OrderItem item);
    // Gives the item at position i (below size()) another prefix.
    void set_prefix(uint32_t i, uint32_t prefix);
    // Removes the entry at position i (below size()); never allocates.
    void erase(uint32_t i);
    // The first position holding the entry, or -1.
    int64_t find(uint32_t entry) const;
    // Replaces the whole sequence by n items (the order is unchanged on failure).
    bool assign(const OrderItem* items, uint32_t n);
    // Copies the sequence into out (room for size() items).
    void copy_to(OrderItem* out) const;
    void clear();

    // A reader of positions that remembers the last chunk it used, for searches that
    // probe positions near each other.
    class Cursor {
    public:
        explicit Cursor(const Order& order) : order_(order) {}
        const OrderItem& operator[](uint32_t i);

    private:
        const Order& order_;
        const OrderItem* items_ = nullptr;
        uint32_t first_ = 1, last_ = 0;   // positions covered by items_, inclusive
    };

private:
    struct Chunk {
        uint32_t count;
        OrderItem items[kOrderChunk];
    };
    // The chunk holding position i and the position of its first entry.
    uint32_t locate(uint32_t i, uint32_t* start) const;
    void add_count(uint32_t chunk, int32_t delta);
    void rebuild_fenwick();
    bool reserve_chunks(uint32_t n);
    Chunk* take_spare();

    Chunk* spare_ = nullptr;   // a free chunk kept by reserve()
    Chunk** chunks_ = nullptr;
    uint32_t* fenwick_ = nullptr;
    uint32_t chunk_count_ = 0;
    uint32_t chunk_capacity_ = 0;
    uint32_t count_ = 0;
    uint32_t top_bit_ = 0;   // the highest power of two not above chunk_count_
};

}  // namespace t60::queues

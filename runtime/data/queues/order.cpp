// order.cpp - the chunked sequence of entry numbers behind every queue order.
#include "data/queues/order.h"

#include <cstring>

#include "kernel/allocator.h"

namespace t60::queues {

// The position is split into its chunk and the offset inside that chunk, so reading an item costs
// one Fenwick walk and no scan of the chunks.
const OrderItem& Order::at(uint32_t i) const {
    uint32_t start;
    uint32_t c = locate(i, &start);
    return chunks_[c]->items[i - start];
}

// Fenwick descent: starting at the highest power of two, each step is taken while the counts
// summed so far stay at or below i. pos ends as the number of whole chunks before i, which is the
// 0-based index of the chunk holding i. Example with counts 1024, 1024 and 500 and i = 1500:
// fenwick_[2] = 2048 is too large, fenwick_[1] = 1024 fits, so the result is chunk 1 with start
// 1024.
uint32_t Order::locate(uint32_t i, uint32_t* start) const {
    uint32_t pos = 0, sum = 0;
    for (uint32_t step = top_bit_; step; step >>= 1) {
        if (pos + step <= chunk_count_ && sum + fenwick_[pos + step] <= i) {
            pos += step;
            sum += fenwick_[pos];
        }
    }
    *start = sum;
    return pos;
}

void Order::add_count(uint32_t chunk, int32_t delta) {
    // The tree is 1-based, hence chunk + 1. j & -j is the lowest set bit, and a negative delta is
    // added through unsigned wraparound.
    for (uint32_t j = chunk + 1; j <= chunk_count_; j += j & (0u - j)) fenwick_[j] += static_cast<uint32_t>(delta);
}

void Order::rebuild_fenwick() {
    // Linear build: every node first holds its own chunk's count, then adds its sum into its
    // parent j + lowbit(j).
    for (uint32_t j = 1; j <= chunk_count_; ++j) fenwick_[j] = chunks_[j - 1]->count;
    for (uint32_t j = 1; j <= chunk_count_; ++j) {
        uint32_t k = j + (j & (0u - j));
        if (k <= chunk_count_) fenwick_[k] += fenwick_[j];
    }
    // locate starts its descent from top_bit_, so it must be recomputed whenever chunk_count_
    // changes.
    top_bit_ = 0;
    if (chunk_count_) {
        top_bit_ = 1;
        while (top_bit_ * 2 <= chunk_count_) top_bit_ *= 2;
    }
}

bool Order::reserve_chunks(uint32_t n) {
    if (n <= chunk_capacity_) return true;
    // Capacity doubles, starting at 4 chunks. The Fenwick array needs one more slot because it is
    // indexed from 1.
    uint32_t capacity = chunk_capacity_ ? chunk_capacity_ * 2 : 4;
    while (capacity < n) capacity *= 2;
    auto* chunks = static_cast<Chunk**>(reallocate(chunks_, capacity * sizeof(Chunk*)));
    if (!chunks) return false;
    chunks_ = chunks;
    auto* fenwick = static_cast<uint32_t*>(reallocate(fenwick_, (capacity + 1) * sizeof(uint32_t)));
    if (!fenwick) return false;
    fenwick_ = fenwick;
    chunk_capacity_ = capacity;
    return true;
}

// One spare chunk plus room for one more chunk pointer covers the most an insert can need, either
// a new chunk at the end or a split.
bool Order::reserve() {
    if (!spare_) spare_ = static_cast<Chunk*>(allocate(sizeof(Chunk)));
    return spare_ && reserve_chunks(chunk_count_ + 1);
}

Order::Chunk* Order::take_spare() {
    Chunk* chunk = spare_;
    spare_ = nullptr;
    return chunk;
}

bool Order::insert(uint32_t i, OrderItem item) {
    uint32_t c, off;
    if (i == count_ && (count_ == 0 || chunks_[chunk_count_ - 1]->count == kOrderChunk)) {
        // Appending behind a full (or no) chunk starts a new one: orders filled from the
        // end keep their chunks full.
        if (!reserve()) return false;
        Chunk* chunk = take_spare();
        chunk->count = 1;
        chunk->items[0] = item;
        chunks_[chunk_count_++] = chunk;
        ++count_;
        rebuild_fenwick();
        return true;
    }
    // This is an append into a last chunk that is not full. locate(count_) would return
    // chunk_count_, one past the last chunk, so this case is handled apart.
    if (i == count_) {
        c = chunk_count_ - 1;
        off = chunks_[c]->count;
    } else {
        uint32_t start;
        c = locate(i, &start);
        off = i - start;
    }
    // A full chunk is split into halves of 512 before the insert, and the upper half takes the
    // spare. For example, off = 700 goes into the upper half at offset 188, while off = 512 goes
    // to the end of the lower half.
    if (chunks_[c]->count == kOrderChunk) {
        if (!reserve()) return false;
        Chunk* upper = take_spare();
        Chunk* lower = chunks_[c];
        const uint32_t keep = kOrderChunk / 2;
        upper->count = kOrderChunk - keep;
        std::memcpy(upper->items, lower->items + keep, upper->count * sizeof(OrderItem));
        lower->count = keep;
        // The pointers after c move up one slot. Room for them was ensured by reserve().
        std::memmove(chunks_ + c + 2, chunks_ + c + 1, (chunk_count_ - c - 1) * sizeof(Chunk*));
        chunks_[c + 1] = upper;
        ++chunk_count_;
        if (off > keep) {
            ++c;
            off -= keep;
        }
        Chunk* target = chunks_[c];
        std::memmove(target->items + off + 1, target->items + off, (target->count - off) * sizeof(OrderItem));
        target->items[off] = item;
        ++target->count;
        ++count_;
        // The chunk count changed, so every Fenwick node after c is stale and the whole tree is
        // rebuilt.
        rebuild_fenwick();
        return true;
    }
    Chunk* target = chunks_[c];
    std::memmove(target->items + off + 1, target->items + off, (target->count - off) * sizeof(OrderItem));
    target->items[off] = item;
    ++target->count;
    ++count_;
    // Only one chunk's count changed, so updating the path to the root suffices.
    add_count(c, 1);
    return true;
}

void Order::set_prefix(uint32_t i, uint32_t prefix) {
    uint32_t start;
    uint32_t c = locate(i, &start);
    chunks_[c]->items[i - start].prefix = prefix;
}

void Order::erase(uint32_t i) {
    uint32_t start;
    uint32_t c = locate(i, &start);
    Chunk* chunk = chunks_[c];
    uint32_t off = i - start;
    std::memmove(chunk->items + off, chunk->items + off + 1, (chunk->count - off - 1) * sizeof(OrderItem));
    --chunk->count;
    --count_;
    // An emptied chunk is removed to keep every chunk non-empty. It becomes the spare when none is
    // held, otherwise it is freed.
    if (chunk->count) {
        add_count(c, -1);
        return;
    }
    if (spare_) std::free(chunk);
    else spare_ = chunk;
    std::memmove(chunks_ + c, chunks_ + c + 1, (chunk_count_ - c - 1) * sizeof(Chunk*));
    --chunk_count_;
    rebuild_fenwick();
}

// The result is int64 so that -1 stays apart from every uint32 position.
int64_t Order::find(uint32_t entry) const {
    int64_t base = 0;
    for (uint32_t c = 0; c < chunk_count_; ++c) {
        const Chunk* chunk = chunks_[c];
        for (uint32_t k = 0; k < chunk->count; ++k) {
            if (chunk->items[k].entry == entry) return base + k;
        }
        base += chunk->count;
    }
    return -1;
}

// Everything is allocated before clear(), so a failure leaves the current sequence untouched.
// Chunks are filled full and only the last one is partial: n = 2500 gives three chunks of 1024,
// 1024 and 452. n = 0 gives no chunks but still a one-pointer array.
bool Order::assign(const OrderItem* items, uint32_t n) {
    const uint32_t needed = (n + kOrderChunk - 1) / kOrderChunk;
    auto** chunks = static_cast<Chunk**>(allocate((needed ? needed : 1) * sizeof(Chunk*)));
    auto* fenwick = static_cast<uint32_t*>(allocate((needed + 1) * sizeof(uint32_t)));
    uint32_t made = 0;
    bool ok = chunks && fenwick;
    for (; ok && made < needed; ++made) {
        chunks[made] = static_cast<Chunk*>(allocate(sizeof(Chunk)));
        if (!chunks[made]) ok = false;
    }
    if (!ok) {
        for (uint32_t k = 0; chunks && k < made; ++k) std::free(chunks[k]);
        std::free(chunks);
        std::free(fenwick);
        return false;
    }
    clear();
    for (uint32_t k = 0; k < needed; ++k) {
        uint32_t m = n - k * kOrderChunk < kOrderChunk ? n - k * kOrderChunk : kOrderChunk;
        chunks[k]->count = m;
        std::memcpy(chunks[k]->items, items + k * kOrderChunk, m * sizeof(OrderItem));
    }
    chunks_ = chunks;
    fenwick_ = fenwick;
    // The capacity is exactly what is needed, so the next insert that adds a chunk doubles it.
    chunk_count_ = chunk_capacity_ = needed;
    count_ = n;
    rebuild_fenwick();
    return true;
}

void Order::copy_to(OrderItem* out) const {
    for (uint32_t c = 0; c < chunk_count_; ++c) {
        std::memcpy(out, chunks_[c]->items, chunks_[c]->count * sizeof(OrderItem));
        out += chunks_[c]->count;
    }
}

void Order::clear() {
    // The spare goes too, and take_spare leaves spare_ null.
    std::free(take_spare());
    for (uint32_t c = 0; c < chunk_count_; ++c) std::free(chunks_[c]);
    std::free(chunks_);
    std::free(fenwick_);
    chunks_ = nullptr;
    fenwick_ = nullptr;
    chunk_count_ = chunk_capacity_ = count_ = top_bit_ = 0;
}

const OrderItem& Order::Cursor::operator[](uint32_t i) {
    // first_ = 1 and last_ = 0 start as an empty range, so the first read always locates. Later
    // reads stay in the remembered chunk while i falls inside it.
    if (i < first_ || i > last_) {
        uint32_t start;
        uint32_t c = order_.locate(i, &start);
        items_ = order_.chunks_[c]->items;
        first_ = start;
        last_ = start + order_.chunks_[c]->count - 1;
    }
    return items_[i - first_];
}

}  // namespace t60::queues

// parse_tree.cpp - the arena of parse trees, and the levels of the binary operators.
#include "data/evaluator/parse_tree.h"
#include <new>
#include "kernel/allocator.h"

namespace t60 {

int operator_level(BinaryOp op) {
    switch (op) {
    case BinaryOp::Or: case BinaryOp::Xor: return 1;
    case BinaryOp::And: return 2;
    case BinaryOp::Eq: case BinaryOp::Ne: case BinaryOp::Lt: case BinaryOp::Le:
    case BinaryOp::Gt: case BinaryOp::Ge: return 4;
    case BinaryOp::Concat: return 5;
    case BinaryOp::Add: case BinaryOp::Sub: return 6;
    case BinaryOp::Mul: case BinaryOp::Div: case BinaryOp::Mod: return 7;
    case BinaryOp::Pow: return 8;
    }
    return 0;
}

void* Arena::take(size_t size) {
    constexpr size_t kAlign = alignof(Node) > alignof(double) ? alignof(Node) : alignof(double);
    constexpr size_t kHeader = (sizeof(Chunk) + kAlign - 1) & ~(kAlign - 1);
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (current_ && current_->size - current_->used >= size) {
        void* p = reinterpret_cast<char*>(current_) + kHeader + current_->used;
        current_->used += size;
        return p;
    }
    // The next chunk (kept ones first, after a reset), else a new one at least twice
    // the size of the last, so that a long text takes few chunks.
    Chunk* next = current_ ? current_->next : first_;
    if (next && next->size >= size) {
        next->used = 0;
        current_ = next;
        return take(size);
    }
    size_t grown = current_ ? current_->size * 2 : kChunkSize;
    size_t chunk_size = size > grown ? size : grown;
    auto* chunk = static_cast<Chunk*>(allocate(kHeader + chunk_size));
    if (!chunk) return nullptr;
    chunk->size = chunk_size;
    chunk->used = 0;
    // Insert after the current chunk, so that chunks kept by a reset stay in the list.
    if (current_) {
        chunk->next = current_->next;
        current_->next = chunk;
    } else {
        chunk->next = first_;
        first_ = chunk;
    }
    current_ = chunk;
    return take(size);
}

void Arena::reset() {
    // The chunks after the first are given back; the first is kept, unless it was
    // outgrown (then the largest one stays, so the next text fits at once).
    Chunk* keep = first_;
    for (Chunk* c = first_; c; c = c->next) {
        if (c->size > keep->size) keep = c;
    }
    for (Chunk* c = first_; c;) {
        Chunk* next = c->next;
        if (c != keep) release(c);
        c = next;
    }
    first_ = keep;
    if (keep) {
        keep->next = nullptr;
        keep->used = 0;
    }
    current_ = keep;
}

void Arena::clear() {
    for (Chunk* c = first_; c;) {
        Chunk* next = c->next;
        release(c);
        c = next;
    }
    first_ = current_ = nullptr;
}

ParseTree* new_parse_tree() { return create<ParseTree>(); }

void free_parse_tree(ParseTree* tree) {
    if (!tree) return;
    tree->~ParseTree();
    release(tree);
}

}  // namespace t60

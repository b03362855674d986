// queue_exports.cpp - the Tsl$...queue exports: argument forms, error state and the
// value stack around the queue engine.
#include <windows.h>
#include <cstdarg>
#include <cstddef>
#include <new>

#include "data/queues/queue.h"
#include "kernel/allocator.h"
#include "kernel/error_state.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"

using namespace t60;
using namespace t60::queues;

// Turns each Tsl$...queue export into an engine call: the thread's error state is cleared, the
// control block is viewed as a QueueBlock, a key is built from a 0-ended field list, a popped
// string or a compare procedure, and the engine's status is set as the error. The keyed forms meet
// in run_keyed, which makes the object and checks the key before dispatching, while the FREE forms
// skip that step. Calls that read the descriptor or the change counter go through prepared, so the
// object exists first. NEWqueue and DISPOSEqueue own a block and buffer allocated together. The
// static_asserts pin QueueBlock to TslQueue's layout, so the cast in as_block reads the same four
// words.
static_assert(sizeof(QueueBlock) == sizeof(TslQueue));
static_assert(offsetof(QueueBlock, buffer) == offsetof(TslQueue, buffer));
static_assert(offsetof(QueueBlock, layout) == offsetof(TslQueue, descriptor));
static_assert(offsetof(QueueBlock, object) == offsetof(TslQueue, object));
static_assert(offsetof(QueueBlock, size) == offsetof(TslQueue, size));

namespace {

QueueBlock* as_block(TslQueue* queue) { return reinterpret_cast<QueueBlock*>(queue); }

// Reports a status; 0 leaves the cleared state as it is.
void report(int status) {
    if (status) set_error(status);
}

// The common opening of a call: the error state cleared, the block checked (7 for none).
QueueBlock* open_call(TslQueue* queue) {
    // Cleared first, so a status left by an earlier call is never reported for this one.
    clear_error();
    // The null is still returned; callers stop on it with 7 already set.
    if (!queue) set_error(kQueueNull);
    return as_block(queue);
}

// The key of a key-list call: field numbers read until 0.
int key_from_arguments(const QueueBlock& q, va_list args, KeySpec& key) {
    int32_t list[kMaxKeyParts + 1];
    uint32_t n = 0;
    bool unknown = false;
    // Without a layout no field exists, so any nonzero number counts as unknown.
    const int64_t fields = q.layout ? q.layout->field_count : 0;
    // Reading goes on past an unknown number up to the terminating 0, so the whole list is
    // consumed; numbers past kMaxKeyParts are read but not kept.
    for (int32_t number; (number = va_arg(args, int32_t)) != 0;) {
        // The magnitude is taken in 64 bits so negating the lowest int32 cannot overflow; a
        // negative number asks for that field descending.
        if ((number < 0 ? -int64_t{number} : int64_t{number}) > fields) unknown = true;
        if (n < kMaxKeyParts) list[n++] = number;
    }
    list[n] = 0;
    // This also catches an unknown number among those past kMaxKeyParts, which key_from_list never
    // sees.
    if (unknown) return kKeyUnknownField;
    return key_from_list(q.layout, list, key);
}

// -1: the key string of a ...skey call, popped whatever else happens.
int key_from_stack(const QueueBlock* q, KeySpec& key) {
    // Popped before the null test, so the string leaves the value stack even when the call fails.
    DynStr text = pop_dynstr(thread_stack());
    text.clip();
    if (!q) return kQueueNull;
    return key_from_text(q->layout, text.c_str(), text.length(), key);
}

// A keyed call: the object made, then the key made and checked; 0 or the status that
// ends the call.
int keyed_opening(QueueBlock* q, int key_status, const KeySpec& key) {
    if (!q) return kQueueNull;
    // The object is made before the key status is looked at, so a call with a bad key still leaves
    // a prepared queue.
    if (int status = queue_prepare(*q)) return status;
    if (key_status) return key_status;
    // A key built without error can still name a field outside the record (kQueueBadKey).
    return queue_check_key(*q, key);
}

enum class Keyed { add, get, put, sort, free };

void run_keyed(QueueBlock* q, Keyed what, int key_status, const KeySpec& key) {
    // open_call has already set 7.
    if (!q) return;
    if (what == Keyed::free) {
        // The FREE forms make no object; a key they cannot make is still reported.
        if (key_status) report(key_status);
        else report(queue_free_key(*q, key));
        return;
    }
    if (int status = keyed_opening(q, key_status, key)) {
        report(status);
        return;
    }
    switch (what) {
    case Keyed::add: report(queue_add_key(*q, key)); break;
    case Keyed::get: report(queue_get_key(*q, key)); break;
    case Keyed::put: report(queue_put(*q, &key)); break;
    case Keyed::sort: report(queue_sort(*q, key)); break;
    case Keyed::free: break;
    }
}

void keyed_list(TslQueue* queue, Keyed what, va_list args) {
    QueueBlock* q = open_call(queue);
    if (!q) return;
    KeySpec key;
    int status = key_from_arguments(*q, args, key);
    run_keyed(q, what, status, key);
}

void keyed_text(TslQueue* queue, Keyed what) {
    // No early return here: key_from_stack must pop the string even for a null block.
    QueueBlock* q = open_call(queue);
    KeySpec key;
    int status = key_from_stack(q, key);
    run_keyed(q, what, status, key);
}

void keyed_procedure(TslQueue* queue, Keyed what, TslQueueCompare compare) {
    QueueBlock* q = open_call(queue);
    KeySpec key;
    // A procedure key cannot fail, so the status passed on is 0.
    key_from_procedure(reinterpret_cast<CompareProcedure>(compare), key);
    run_keyed(q, what, 0, key);
}

// A call on the record buffer with its object made: the block, or null with the error
// reported.
QueueBlock* prepared(TslQueue* queue) {
    QueueBlock* q = open_call(queue);
    if (!q) return nullptr;
    if (int status = queue_prepare(*q)) {
        report(status);
        return nullptr;
    }
    return q;
}

// Read only after prepared has returned a block, so queue is not null here.
void* record_of(TslQueue* queue) { return queue->buffer; }

}  // namespace

extern "C" {

void T60_CALL Tsl$ADDqueue(TslQueue* queue) {
    if (QueueBlock* q = open_call(queue)) report(queue_add(*q));
}

void T60_CALL Tsl$ADDqueueptr(TslQueue* queue, int position) {
    if (QueueBlock* q = open_call(queue)) report(queue_add_at(*q, position));
}

// The field numbers follow queue and end with 0, as key_from_arguments reads them.
void T60_CALL Tsl$ADDqueuekey(TslQueue* queue, ...) {
    va_list args;
    va_start(args, queue);
    keyed_list(queue, Keyed::add, args);
    va_end(args);
}

void T60_CALL Tsl$ADDqueueskey(TslQueue* queue) { keyed_text(queue, Keyed::add); }

void T60_CALL Tsl$ADDqueuefkey(TslQueue* queue, TslQueueCompare compare) {
    keyed_procedure(queue, Keyed::add, compare);
}

void T60_CALL Tsl$GETqueueptr(TslQueue* queue, int position) {
    if (QueueBlock* q = open_call(queue)) report(queue_get_at(*q, position));
}

void T60_CALL Tsl$GETqueuekey(TslQueue* queue, ...) {
    va_list args;
    va_start(args, queue);
    keyed_list(queue, Keyed::get, args);
    va_end(args);
}

void T60_CALL Tsl$GETqueueskey(TslQueue* queue) { keyed_text(queue, Keyed::get); }

void T60_CALL Tsl$GETqueuefkey(TslQueue* queue, TslQueueCompare compare) {
    keyed_procedure(queue, Keyed::get, compare);
}

void T60_CALL Tsl$PUTqueue(TslQueue* queue) {
    if (QueueBlock* q = open_call(queue)) report(queue_put(*q, nullptr));
}

void T60_CALL Tsl$PUTqueuekey(TslQueue* queue, ...) {
    va_list args;
    va_start(args, queue);
    keyed_list(queue, Keyed::put, args);
    va_end(args);
}

void T60_CALL Tsl$PUTqueueskey(TslQueue* queue) { keyed_text(queue, Keyed::put); }

void T60_CALL Tsl$PUTqueuefkey(TslQueue* queue, TslQueueCompare compare) {
    keyed_procedure(queue, Keyed::put, compare);
}

void T60_CALL Tsl$DELETEqueue(TslQueue* queue) {
    if (QueueBlock* q = open_call(queue)) report(queue_delete(*q));
}

void T60_CALL Tsl$SORTqueuekey(TslQueue* queue, ...) {
    va_list args;
    va_start(args, queue);
    keyed_list(queue, Keyed::sort, args);
    va_end(args);
}

void T60_CALL Tsl$SORTqueueskey(TslQueue* queue) { keyed_text(queue, Keyed::sort); }

void T60_CALL Tsl$SORTqueuefkey(TslQueue* queue, TslQueueCompare compare) {
    keyed_procedure(queue, Keyed::sort, compare);
}

int T60_CALL Tsl$POSITIONqueue(TslQueue* queue) {
    QueueBlock* q = open_call(queue);
    if (!q) return 0;
    int32_t position = 0;
    // position keeps the engine's answer even with kQueueNotFound: the place the buffer would
    // take.
    report(queue_position(*q, position));
    return position;
}

int T60_CALL Tsl$POINTERqueue(TslQueue* queue) {
    QueueBlock* q = open_call(queue);
    // No object is made here, so a queue never used reports 0.
    return q ? queue_pointer(*q) : 0;
}

int T60_CALL Tsl$RECORDSqueue(TslQueue* queue) {
    QueueBlock* q = open_call(queue);
    return q ? queue_records(*q) : 0;
}

int T60_CALL Tsl$NUMCHANGESqueue(TslQueue* queue) {
    // The object is made first, so a new queue's change counter is already seeded.
    QueueBlock* q = prepared(queue);
    return q ? queue_changes(*q) : 0;
}

void T60_CALL Tsl$CLEARqueue(TslQueue* queue, int how) {
    // Only the record buffer is cleared; the stored entries stay.
    if (QueueBlock* q = prepared(queue)) clear_group(q->buffer, q->layout, how);
}

void T60_CALL Tsl$FREEqueue(TslQueue* queue) {
    if (!queue) {
        set_error(kQueueNull);
        return;
    }
    queue_free(*as_block(queue));
}

void T60_CALL Tsl$FREEqueuea(TslQueue* queue) {
    if (QueueBlock* q = open_call(queue)) report(queue_free_entries(*q));
}

void T60_CALL Tsl$FREEqueuekey(TslQueue* queue, ...) {
    va_list args;
    va_start(args, queue);
    keyed_list(queue, Keyed::free, args);
    va_end(args);
}

void T60_CALL Tsl$FREEqueueskey(TslQueue* queue) { keyed_text(queue, Keyed::free); }

void T60_CALL Tsl$FREEqueuefkey(TslQueue* queue, TslQueueCompare compare) {
    keyed_procedure(queue, Keyed::free, compare);
}

// The block and the record buffer in one allocation, the buffer cleared as a declared
// QUEUE's is; a record size that cannot be allocated behind the block gives null.
TslQueue* T60_CALL Tsl$NEWqueue(const GroupDescriptor* descriptor) {
    clear_error();
    const uint32_t size = descriptor ? descriptor->size : 0;
    // Guards the sum below: a size within sizeof(TslQueue) of SIZE_MAX would otherwise wrap to a
    // tiny allocation.
    if (size > SIZE_MAX - sizeof(TslQueue)) {
        set_error(kQueueNoMemory);
        return nullptr;
    }
    void* block = allocate_zeroed(1, sizeof(TslQueue) + size);
    if (!block) {
        set_error(kQueueNoMemory);
        return nullptr;
    }
    auto* queue = static_cast<TslQueue*>(block);
    // The buffer starts right after the block in the same allocation: a 40-byte record occupies
    // the 40 bytes following the block.
    queue->buffer = static_cast<char*>(block) + sizeof(TslQueue);
    queue->descriptor = descriptor;
    queue->object = nullptr;
    queue->size = size;
    if (descriptor) clear_group(queue->buffer, reinterpret_cast<const GroupLayout*>(descriptor), 0);
    return queue;
}

void T60_CALL Tsl$DISPOSEqueue(TslQueue* queue) {
    clear_error();
    if (!queue) {
        set_error(kQueueNull);
        return;
    }
    // Entries and object go before the one allocation that holds both block and buffer is
    // released.
    queue_free(*as_block(queue));
    std::free(queue);
}

TslUfo* T60_CALL Tsl$WHATqueue(TslQueue* queue, int index) {
    return prepared(queue) ? Tsl$WHAT(record_of(queue), queue->descriptor, index) : nullptr;
}

void T60_CALL Tsl$WHOqueue(TslQueue* queue, int index) {
    if (prepared(queue)) Tsl$WHO(record_of(queue), queue->descriptor, index);
    else push_borrowed(thread_stack(), "", 0);
}

int T60_CALL Tsl$WHEREqueue(TslQueue* queue, const void* field_address) {
    return prepared(queue) ? Tsl$WHERE(record_of(queue), queue->descriptor, field_address) : 0;
}

int T60_CALL Tsl$ISGROUPqueue(TslQueue* queue, int index) {
    return prepared(queue) ? Tsl$ISGROUP(record_of(queue), queue->descriptor, index) : 0;
}

int T60_CALL Tsl$HOWMANYqueue(TslQueue* queue, int index) {
    return prepared(queue) ? Tsl$HOWMANY(record_of(queue), queue->descriptor, index) : 0;
}

TslUfo* T60_CALL Tsl$GETGROUPqueue(TslQueue* queue, int index) {
    return prepared(queue) ? Tsl$GETGROUP(record_of(queue), queue->descriptor, index) : nullptr;
}

}  // extern "C"

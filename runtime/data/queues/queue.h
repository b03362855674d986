// queue.h - QUEUEs: the language's in-memory tables (stored entries and up to 16 cached
// orders of them), the engine behind the Tsl$...queue exports and folder listings.
//
// The engine is quiet: every operation returns a status (0 or an error code of the
// thread's error state) and the exports report it. No operation locks: a queue belongs to
// whoever declares it.
#pragma once
#include <cstdint>

#include "data/queues/queue_keys.h"
#include "values/typed_variables/typed_variables.h"

namespace t60::queues {

class QueueObject;

// The control block that compiled code lays out for every QUEUE declaration (and that
// Tsl$NEWqueue makes, with the record buffer right behind it), four 32-bit words:
//   buffer  the record buffer (the program's)
//   layout  the record's class descriptor (the one GROUPs use)
//   object  the queue object, null until the first operation makes it
//   size    the record size in bytes
struct QueueBlock {
    void* buffer;
    const GroupLayout* layout;
    QueueObject* object;
    uint32_t size;
};

// Statuses, the error codes the exports set.
constexpr int kQueueNull = 7;         // no control block (or one without a record buffer)
constexpr int kQueueNoMemory = 8;
constexpr int kQueueNotFound = 30;    // no entry with the key, a position outside 1..RECORDS
constexpr int kQueueBadKey = 75;      // a key naming a field the record does not have

// CLOCK (hundredths since midnight, plus 1), the seed of a new queue's change counter;
// the Windows build installs the system's clock, core tests their own.
extern uint32_t (*g_queue_clock)();

// Makes the queue object when there is none yet (one empty order without key, change
// counter CLOCK times 25781083). On failure the queue is freed: kQueueNoMemory.
int queue_prepare(QueueBlock& q);

// ADD: the buffer at the end of the current order (at its key position in every other
// keyed order, at the end of orders without key); the new entry becomes current.
int queue_add(QueueBlock& q);
// ADD at a position of the current order (below 1 or beyond RECORDS+1: at the end).
int queue_add_at(QueueBlock& q, int32_t position);
// ADD by key: the key's order becomes current and takes the entry after every entry
// with an equal key.
int queue_add_key(QueueBlock& q, const KeySpec& key);
// GET by position: 0 clears the current entry (kQueueNotFound); outside 1..RECORDS
// kQueueNotFound.
int queue_get_at(QueueBlock& q, int32_t position);
// GET by key: the lowest position whose key equals the buffer's; none: kQueueNotFound
// with the buffer unchanged.
int queue_get_key(QueueBlock& q, const KeySpec& key);
// PUT: the buffer replaces the current entry, which moves to its new key position in
// every keyed order whose compared fields changed; without a key, a keyed current order
// whose fields changed keeps the entry in place and loses its key. No current entry:
// kQueueNotFound, nothing changed.
int queue_put(QueueBlock& q, const KeySpec* key);
// DELETE: the current entry leaves every order (no order keeps it as current).
int queue_delete(QueueBlock& q);
// SORT: the key's order becomes current (sorted when it is new).
int queue_sort(QueueBlock& q, const KeySpec& key);
// POSITION: the position of the first entry equal to the buffer by the current order's
// key; none: the position the buffer would take, and kQueueNotFound.
int queue_position(QueueBlock& q, int32_t& position);
// POINTER and RECORDS: 0 for a queue without object.
int32_t queue_pointer(const QueueBlock& q);
int32_t queue_records(const QueueBlock& q);
int32_t queue_changes(const QueueBlock& q);
// FREE: every entry, order and the object go; the block's object word becomes null.
void queue_free(QueueBlock& q);
// FREE keeping the object and its change counter: one empty order without key.
int queue_free_entries(QueueBlock& q);
// FREE of one key's order: the current order keeps its sequence without key; any
// other is discarded.
int queue_free_key(QueueBlock& q, const KeySpec& key);

// Checks a key against the queue's record (a field outside the record: kQueueBadKey).
int queue_check_key(const QueueBlock& q, const KeySpec& key);

}  // namespace t60::queues

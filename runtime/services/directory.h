// directory.h - folder listings into QUEUEs (DIRECTORY and LFNDIRECTORY).
#pragma once
#include <cstdint>

#include "data/queues/queue.h"

namespace t60 {

// The records a listing appends, one per folder entry (LONG little-endian, STRING
// blank-padded, no gaps):
//   DIRECTORY (26 bytes)        LFNDIRECTORY (282 bytes)
//   0   name STRING(13), 8.3    0   name STRING(256), the long name
//                               256 short name STRING(13), the alternate 8.3 name or,
//                                   when the system has none, the long name
//   13  date LONG               269 date LONG   standard date of the last write (local)
//   17  time LONG               273 time LONG   standard time of it, to the second
//   21  size LONG               277 size LONG   the low 32 bits
//   25  attributes BYTE         281 attributes BYTE   masked with 0x37
#pragma pack(push, 1)
struct DosListingRecord {
    char name[13];
    int32_t date;
    int32_t time;
    int32_t size;
    uint8_t attributes;
};
struct LongListingRecord {
    char name[256];
    char short_name[13];
    int32_t date;
    int32_t time;
    int32_t size;
    uint8_t attributes;
};
#pragma pack(pop)
static_assert(sizeof(DosListingRecord) == 26 && sizeof(LongListingRecord) == 282);

enum class Listing { dos, long_names };

// Appends one record per entry that matches the file pattern (a program text with
// wildcards) and the attribute mask, in the order the system reports them; the queue is
// not cleared first. An entry is taken when its hidden, system and folder bits (a) are
// none, or when the mask's such bits (m) are not none and share a bit with a. Returns 0
// (also when nothing matches or the file pattern cannot be searched); 75 when the
// queue's record is shorter than the layout (nothing is written); 7 for a queue without
// record buffer; 8 when an entry cannot be added (the listing stops).
int list_folder(queues::QueueBlock& queue, const char* pattern, int mask, Listing layout);

}  // namespace t60

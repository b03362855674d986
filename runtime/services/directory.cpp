// directory.cpp - folder listings into QUEUEs, and their exports.
#include "services/directory.h"

#include <windows.h>
#include <cstring>

#include "kernel/error_state.h"
#include "services/file_charset.h"
#include "services/stack_args.h"
#include "t60runx.h"
#include "values/dates/dates.h"
#include "values/stack/value_stack_access.h"

namespace t60 {

namespace {

// Only these three bits decide whether an entry is listed; every other attribute bit is ignored by
// taken().
constexpr DWORD kSelectBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;   // 0x16
constexpr DWORD kKeptBits = 0x37;

// A plain entry (a == 0) is always listed, whatever the mask. A folder is listed only when the
// mask holds the folder, hidden or system bit it carries: a folder with mask 0 is skipped, and a
// hidden folder with a mask holding just the hidden bit is listed.
bool taken(DWORD attributes, int mask) {
    const DWORD a = attributes & kSelectBits;
    const DWORD m = static_cast<DWORD>(mask) & kSelectBits;
    return a == 0 || (m != 0 && (a & m) != 0);
}

// A name from the system into a blank-padded field, in the program's character set.
void put_name(char* field, uint32_t size, const char* name) {
    // strnlen stops at size, so a longer name is cut to the field and no NUL is written. Only the
    // copied bytes are converted; the blank padding stays as it is.
    uint32_t n = static_cast<uint32_t>(strnlen(name, size));
    std::memset(field, ' ', size);
    std::memcpy(field, name, n);
    from_file_charset(field, n);
}

// The last write as local time.
bool local_write_time(const WIN32_FIND_DATAA& found, FILETIME& local) {
    return FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) != 0;
}

void fill_long(LongListingRecord& r, const WIN32_FIND_DATAA& found) {
    put_name(r.name, sizeof r.name, found.cFileName);
    put_name(r.short_name, sizeof r.short_name, found.cAlternateFileName[0] ? found.cAlternateFileName : found.cFileName);
    FILETIME local;
    SYSTEMTIME t;
    // If either conversion fails, date and time are both 0 rather than partly set.
    if (local_write_time(found, local) && FileTimeToSystemTime(&local, &t)) {
        r.date = day_number(t.wYear, t.wMonth, t.wDay);
        r.time = time_from_parts(t.wHour, t.wMinute, t.wSecond, 0);
    } else {
        r.date = r.time = 0;
    }
    r.size = static_cast<int32_t>(found.nFileSizeLow);
    r.attributes = static_cast<uint8_t>(found.dwFileAttributes & kKeptBits);
}

// The DOS form: the 8.3 name, the date and time as a DOS directory entry holds them
// (two-second steps).
void fill_dos(DosListingRecord& r, const WIN32_FIND_DATAA& found) {
    put_name(r.name, sizeof r.name, found.cAlternateFileName[0] ? found.cAlternateFileName : found.cFileName);
    FILETIME local;
    WORD dos_date = 0, dos_time = 0;
    if (local_write_time(found, local) && FileTimeToDosDateTime(&local, &dos_date, &dos_time)) {
        // A DOS date holds the year since 1980 in bits 9 and up, the month in bits 5 to 8 and the
        // day in bits 0 to 4.
        r.date = day_number(1980 + (dos_date >> 9), (dos_date >> 5) & 0x0F, dos_date & 0x1F);
        // Seconds are stored halved, so low bits of 29 give 58 seconds.
        r.time = time_from_parts(dos_time >> 11, (dos_time >> 5) & 0x3F, (dos_time & 0x1F) * 2, 0);
    } else {
        r.date = r.time = 0;
    }
    r.size = static_cast<int32_t>(found.nFileSizeLow);
    r.attributes = static_cast<uint8_t>(found.dwFileAttributes & kKeptBits);
}

}  // namespace

int list_folder(queues::QueueBlock& queue, const char* pattern, int mask, Listing layout) {
    // The queue's record must hold at least this many bytes, because the whole record is copied
    // into its buffer.
    const uint32_t needed = layout == Listing::dos ? sizeof(DosListingRecord) : sizeof(LongListingRecord);
    if (!queue.buffer) return queues::kQueueNull;
    // A shorter record would be written past its end.
    if (queue.size < needed) return queues::kQueueBadKey;
    if (layout == Listing::dos) mask &= kKeptBits;
    char path[MAX_PATH];
    // A null or unconvertible pattern lists nothing and reports success, like a pattern that
    // matches nothing.
    if (!pattern || !to_file_path(pattern, path)) return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int status = 0;
    do {
        // In a do-while, continue jumps to the condition, so FindNextFileA still runs and status
        // keeps its last value.
        if (!taken(found.dwFileAttributes, mask)) continue;
        if (layout == Listing::dos) {
            DosListingRecord r;
            fill_dos(r, found);
            // Every record is built in the queue's one record buffer and appended from there, so
            // the buffer holds the last listed entry afterwards.
            std::memcpy(queue.buffer, &r, sizeof r);
        } else {
            LongListingRecord r;
            fill_long(r, found);
            std::memcpy(queue.buffer, &r, sizeof r);
        }
        status = queues::queue_add(queue);
    } while (status == 0 && FindNextFileA(search, &found));
    // Reached on every path once the search has opened, including a stop on a failed add.
    FindClose(search);
    return status;
}

}  // namespace t60

using namespace t60;

namespace {

// The shape of both exports: -1 (the file pattern), the error state cleared, the
// listing's status reported.
void listing_export(TslQueue* queue, int mask, Listing layout) {
    // The pattern is popped before the queue is checked, so the stack stays balanced even when the
    // queue is null.
    DynStr pattern = pop_clipped(thread_stack());
    clear_error();
    if (!queue) {
        set_error(queues::kQueueNull);
        return;
    }
    int status = list_folder(*reinterpret_cast<queues::QueueBlock*>(queue), path_argument(pattern), mask, layout);
    // Only a nonzero status sets the error; an empty listing leaves it cleared.
    if (status) set_error(status);
}

}  // namespace

extern "C" {

void T60_CALL Tsl$DIRECTORY(TslQueue* queue, int mask) { listing_export(queue, mask, Listing::dos); }

void T60_CALL Tsl$LFNDIRECTORY(TslQueue* queue, int mask) { listing_export(queue, mask, Listing::long_names); }

}  // extern "C"

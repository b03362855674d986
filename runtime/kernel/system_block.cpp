// system_block.cpp - finding, creating and releasing the process's SystemBlock.
#include "kernel/system_block.h"
#include <cstring>
#include "kernel/faults.h"
#include "kernel/process_state.h"

namespace t60 {

// Only the copy that first attaches allocates the block; the others find it through the
// environment variable and store its address here.
SystemBlock* g_block;
DWORD g_tls_index = TLS_OUT_OF_INDEXES;
// Every copy that creates the block points the block's version field at its own record.
const VersionRecord g_version_record = {0, 61, kRuntimeBuild, 0};

// The named semaphore has a maximum count of 1, so it works as a process-wide lock held by whoever
// last took its single count.
static HANDLE g_semaphore;
static bool g_attached;

// Writes 15 hex digits, the most significant first, with leading zeros. For example, process id
// 420 (0x1A4) gives twelve '0' characters followed by "1A4".
void block_name(DWORD process_id, char out[16]) {
    static const char digits[] = "0123456789ABCDEF";
    uint64_t value = process_id;
    for (int i = 14; i >= 0; --i) {
        out[i] = digits[value & 15];
        value >>= 4;
    }
    out[15] = 0;
}

// Uses 7 groups of 6 bits, which is 42 bits and enough for any 32-bit address. No character is
// ever below 0x20, so none is an early NUL. For example, 0x10000 is 16 * 64^2 and gives four
// spaces, then '0', then two spaces.
void encode_block_address(uintptr_t address, char out[8]) {
    uint64_t value = address;
    for (int i = 6; i >= 0; --i) {
        out[i] = static_cast<char>(0x20 + (value & 63));
        value >>= 6;
    }
    out[7] = 0;
}

// Reverses encode_block_address. An empty text decodes to 0.
uintptr_t decode_block_address(const char* text) {
    uint64_t value = 0;
    for (; *text; ++text) value = (value << 6) + static_cast<uint8_t>(*text - 0x20);
    return static_cast<uintptr_t>(value);
}

// Holding the semaphore's single count excludes every other runtime copy in the process until the
// destructor gives it back.
BlockGuard::BlockGuard() { WaitForSingleObject(g_semaphore, INFINITE); }
BlockGuard::~BlockGuard() { ReleaseSemaphore(g_semaphore, 1, nullptr); }

// The main thread gets index 0, which is thread number 1, and one reference for itself.
static void init_main_context(MainThreadContext* main) {
    InitializeCriticalSection(&main->lock);
    // Only user32 changes a thread's keyboard layout, so while it is not loaded the
    // layout is the system's and START reads it when it needs it; asking here would
    // load user32 (delay-loaded) into every batch program.
    main->keyboard_layout = GetModuleHandleA("user32.dll") ? GetKeyboardLayout(0) : nullptr;
    main->os_thread_id = GetCurrentThreadId();
    // GetCurrentThread gives only a pseudo-handle that means the calling thread, so a real handle
    // is duplicated for use by other threads.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                    &main->os_thread_handle, 0, FALSE, DUPLICATE_SAME_ACCESS);
    main->owner_mark = 1;
    main->references = 1;
    main->index = 0;
}

void attach_system_block() {
    if (g_attached) return;
    char name[16];
    block_name(GetCurrentProcessId(), name);
    // The initial count is 0, so the copy that creates the semaphore holds it until the block is
    // published.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, name);
    if (!semaphore) raise_internal_fault(kFaultSemaphore);
    g_semaphore = semaphore;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Waits until the creating copy has set the variable and released the semaphore.
        WaitForSingleObject(semaphore, INFINITE);
        // The buffer is zero-filled, so a missing variable decodes to a null block.
        char text[16] = {};
        GetEnvironmentVariableA(name, text, sizeof text);
        auto* block = reinterpret_cast<SystemBlock*>(decode_block_address(text));
        if (!block || IsBadWritePtr(block, sizeof(SystemBlock)) ||
            std::memcmp(block->signature, "RkPm", 4) != 0 || block->layout != 0x44444444u) {
            // The semaphore is released before the fault is raised, so other copies are not
            // blocked for ever.
            ReleaseSemaphore(semaphore, 1, nullptr);
            raise_internal_fault(kFaultBlockMismatch);
        }
        InterlockedIncrement(&block->attach_count);
        g_block = block;
        g_tls_index = block->tls_index;
        g_attached = true;
        ReleaseSemaphore(semaphore, 1, nullptr);
        return;
    }
    // First copy in the process: this thread owns the semaphore (initial count 0).
    auto* block = static_cast<SystemBlock*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(SystemBlock)));
    if (!block) raise_internal_fault(kFaultMemory);
    DWORD tls = TlsAlloc();
    if (tls == TLS_OUT_OF_INDEXES) {
        HeapFree(GetProcessHeap(), 0, block);
        raise_internal_fault(kFaultTlsIndex);
    }
    block->tls_index = tls;
    // All 256 slots start free (8 words of 32 bits).
    std::memset(block->free_slots, 0xFF, sizeof block->free_slots);
    std::memcpy(block->signature, "RkPm", 4);
    block->layout = 0x44444444u;
    InitializeCriticalSection(&block->lock);
    block->attach_count = 1;
    block->version = &g_version_record;
    init_main_context(&block->main);
    TlsSetValue(tls, static_cast<ThreadContext*>(&block->main));
    char encoded[8];
    encode_block_address(reinterpret_cast<uintptr_t>(block), encoded);
    // The block becomes visible to other copies only from here, and they can read it only after
    // the release below.
    SetEnvironmentVariableA(name, encoded);
    g_block = block;
    g_tls_index = tls;
    g_attached = true;
    ReleaseSemaphore(semaphore, 1, nullptr);
}

void detach_system_block() {
    if (!g_attached) return;
    WaitForSingleObject(g_semaphore, INFINITE);
    // The block is freed only when no module is registered and the attach count is 0; otherwise
    // the semaphore is just given back.
    if (g_block && !g_block->modules && g_block->attach_count == 0) {
        char name[16];
        block_name(GetCurrentProcessId(), name);
        // A null value deletes the variable, so a later attach in this process starts afresh.
        SetEnvironmentVariableA(name, nullptr);
        DeleteCriticalSection(&g_block->lock);
        HeapFree(GetProcessHeap(), 0, g_block);
        g_block = nullptr;
        g_attached = false;
        ReleaseSemaphore(g_semaphore, 1, nullptr);
        CloseHandle(g_semaphore);
        g_semaphore = nullptr;
        return;
    }
    ReleaseSemaphore(g_semaphore, 1, nullptr);
}

MainThreadContext* main_context() { return g_block ? &g_block->main : nullptr; }

}  // namespace t60

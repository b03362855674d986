// error_state.cpp - setting, clearing, saving and reporting the thread's error state.
#include "kernel/error_state.h"
#include <cstdio>
#include <cstring>
#include "kernel/faults.h"
#include "kernel/process_state.h"
#include "kernel/system_block.h"
#include "t60runx.h"

namespace t60 {

void (*g_error_file_name)(void* file, const char** text, uint32_t* length);

// A node of the per-thread stack built by Tsl$pusherrcodes and unwound by Tsl$poperrcodes or
// release_error_block; previous is the next older state.
struct SavedError {
    ErrorImage image;
    SavedError* previous;
};

namespace {

// Skips leading blanks, copies at most limit bytes up to a NUL, then blanks the rest of size;
// limit must not exceed size. Null text gives all blanks. Example: "  Disk full" into 256 bytes
// gives "Disk full" and 247 blanks.
void blank_fill(char* field, uint32_t size, const char* text, uint32_t limit) {
    uint32_t length = 0;
    if (text) {
        while (*text == ' ') ++text;
        while (length < limit && text[length]) ++length;
        std::memcpy(field, text, length);
    }
    std::memset(field + length, ' ', size - length);
}

void clear_image(ErrorImage& image) {
    image.system_error = 0;
    image.code = 0;
    image.spare = 0;
    image.file = nullptr;
    std::memset(image.message, ' ', sizeof image.message);
    std::memset(image.file_message, ' ', sizeof image.file_message);
    std::memset(image.file_code, ' ', sizeof image.file_code);
}

// The context's releaser for the block: frees every pushed state, then the block, all from the
// process heap they came from.
void release_error_block(void* object) {
    auto* block = static_cast<ErrorBlock*>(object);
    while (SavedError* saved = block->saved) {
        block->saved = saved->previous;
        HeapFree(GetProcessHeap(), 0, saved);
    }
    HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace

ErrorBlock& error_block() {
    DWORD saved_error = GetLastError();
    ThreadContext* context = current_context();
    if (!context) raise_internal_fault(kFaultNoContext);
    void*& slot = thread_object(context, ThreadObject::ErrorBlock);
    if (!slot) {
        // Zeroed memory starts the saved stack empty; the image is then blanked.
        auto* block = static_cast<ErrorBlock*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ErrorBlock)));
        if (!block) raise_internal_fault(kFaultMemory);
        clear_image(block->image);
        block->system = g_block;
        set_thread_object_releaser(ThreadObject::ErrorBlock, release_error_block);
        slot = block;
    }
    SetLastError(saved_error);
    return *static_cast<ErrorBlock*>(slot);
}

void set_error(int code) { Tsl$seterror(code); }

void out_of_memory() {
    if (current_context()) set_error(kErrorNoMemory);
}
void clear_error() { Tsl$clearerror(); }
int error_code() { return error_block().image.code; }

void save_error_state(ErrorImage* image) {
    ThreadContext* context = current_context();
    if (!context) {
        clear_image(*image);
        return;
    }
    std::memcpy(image, &error_block().image, sizeof *image);
}

void restore_error_state(const ErrorImage* image) {
    std::memcpy(&error_block().image, image, sizeof *image);
}

const char* error_message_text(int code, char* buffer) {
    DWORD saved_error = GetLastError();
    // Code 0 is shown as code 81. Lookup order: the environment value TSLMSG<code>, then the
    // library's string resource, then code 81's text followed by " : " and the code.
    if (code == 0) code = 81;
    char key[24];
    std::snprintf(key, sizeof key, "TSLMSG%d", code);
    const char* text = g_environment_hooks.value ? g_environment_hooks.value(key) : nullptr;
    // String resource ids are 16 bits and LoadStringA keeps only the low word of the
    // id: a code outside 1-65535 would otherwise show the text of some other code.
    const bool has_resource_id = code > 0 && code <= 0xFFFF;
    if (text) {
        // snprintf keeps at most 255 characters and a NUL in the 256-byte buffer.
        std::snprintf(buffer, 256, "%s", text);
    } else if (!has_resource_id ||
               LoadStringA(g_process.library_instance, static_cast<UINT>(code), buffer, 256) <= 0) {
        char unknown[256];
        // If code 81 has no text either, the result is just " : " and the code.
        if (LoadStringA(g_process.library_instance, 81, unknown, sizeof unknown) <= 0) unknown[0] = 0;
        std::snprintf(buffer, 256, "%s : %d", unknown, code);
    }
    SetLastError(saved_error);
    return buffer;
}

void error_file_name(const char** text, uint32_t* length) {
    *text = nullptr;
    *length = 0;
    void* file = error_block().image.file;
    // The file is set only by Tsl$SetErrorFile and cleared by Tsl$seterror and Tsl$clearerror.
    if (file && g_error_file_name) g_error_file_name(file, text, length);
}

}  // namespace t60

using namespace t60;

extern "C" {

const char* T60_CALL Tsl$err_message(int code) {
    // The thread's own buffer is reused, so the text lasts until the next call on that thread.
    return error_message_text(code, error_block().message_buffer);
}

void T60_CALL Tsl$seterror(int code) {
    DWORD system_error = GetLastError();
    ErrorBlock& block = error_block();
    // Example: a last error of 5 with code 0 gives code 305.
    if (code == 0) code = static_cast<int>(system_error + 300u);   // wraps, never overflows
    block.image.system_error = system_error;
    block.image.code = code;
    block.image.file = nullptr;
    // The limit of 255 always leaves the 256th byte blank.
    blank_fill(block.image.message, 256, Tsl$err_message(code), 255);
    // The message lookup may change the last error, so it is put back.
    SetLastError(system_error);
}

void T60_CALL Tsl$clearerror() {
    ErrorBlock& block = error_block();
    clear_image(block.image);
}

int T60_CALL Tsl$ERRORCODE() { return error_block().image.code; }

char* T60_CALL Tsl$ERROR(char* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    ThreadContext* context = current_context();
    if (!context) {
        buffer[0] = 0;
        return buffer;
    }
    ErrorBlock& block = error_block();
    // At most 256 message bytes plus a NUL: size 100 gives 99 bytes, size 1 an empty string.
    uint32_t count = static_cast<uint32_t>(size - 1) < 256 ? static_cast<uint32_t>(size - 1) : 256;
    std::memcpy(buffer, block.image.message, count);
    buffer[count] = 0;
    return buffer;
}

void T60_CALL Tsl$ErrorString(TextDescriptor* descriptor) {
    if (!descriptor) return;
    if (!current_context()) {
        descriptor->text = nullptr;
        descriptor->length = 0;
        return;
    }
    // The descriptor points into the block, not at a copy; the next error on the thread changes
    // what it shows.
    descriptor->text = error_block().image.message;
    descriptor->length = 256;
}

void T60_CALL Tsl$ERRORFILENAME(TextDescriptor* descriptor, int check) {
    if (!descriptor) return;
    const char* text;
    uint32_t length;
    error_file_name(&text, &length);
    descriptor->text = const_cast<char*>(text);
    descriptor->length = text ? length : 0;
}

// file_code is always replaced; without a message the file message becomes code 90's text, " : "
// and the code.
void T60_CALL Tsl$setfileerror(const char* code_text, const char* message) {
    ErrorBlock& block = error_block();
    blank_fill(block.image.file_code, 80, code_text, 80);
    if (message) {
        blank_fill(block.image.file_message, 256, message, 255);
        return;
    }
    // The stored code is blank-padded; its blanks end up in the message's own padding.
    char text[512];
    // %.80s bounds the read, since the stored code is blank-padded, not NUL-terminated.
    std::snprintf(text, sizeof text, "%s : %.80s", Tsl$err_message(90), block.image.file_code);
    blank_fill(block.image.file_message, 256, text, 255);
}

void T60_CALL Tsl$SetErrorFile(void* file) { error_block().image.file = file; }

// Pushes a copy of the whole image and leaves the current image as it is; no memory raises the
// internal fault.
void T60_CALL Tsl$pusherrcodes() {
    ErrorBlock& block = error_block();
    auto* saved = static_cast<SavedError*>(HeapAlloc(GetProcessHeap(), 0, sizeof(SavedError)));
    if (!saved) raise_internal_fault(kFaultMemory);
    std::memcpy(&saved->image, &block.image, sizeof saved->image);
    saved->previous = block.saved;
    block.saved = saved;
}

void T60_CALL Tsl$poperrcodes() {
    ErrorBlock& block = error_block();
    // An empty stack leaves the image as it is; in both cases the last error becomes the image's
    // system error.
    if (SavedError* saved = block.saved) {
        std::memcpy(&block.image, &saved->image, sizeof block.image);
        block.saved = saved->previous;
        HeapFree(GetProcessHeap(), 0, saved);
    }
    SetLastError(block.image.system_error);
}

// The buffer must hold kErrorImageSize bytes; null is ignored.
void T60_CALL t60_error_save(void* buffer) {
    if (buffer) save_error_state(static_cast<ErrorImage*>(buffer));
}

void T60_CALL t60_error_restore(const void* buffer) {
    if (buffer) restore_error_state(static_cast<const ErrorImage*>(buffer));
}

}  // extern "C"

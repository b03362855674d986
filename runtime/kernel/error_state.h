// error_state.h - the thread's error state: codes, texts and the saved-state stack.
#pragma once
#include <windows.h>
#include <cstdint>

namespace t60 {

constexpr uint32_t kErrorImageSize = 608;

// The saved image of an ErrorBlock: everything from the system error through the file
// error code text (16 + 256 + 256 + 80 bytes). Texts are blank-padded, not terminated.
struct ErrorImage {
    DWORD system_error;
    int32_t code;
    int32_t spare;
    void* file;
    char message[256];
    char file_message[256];
    char file_code[80];
};
static_assert(sizeof(ErrorImage) == kErrorImageSize);

struct SavedError;

// One per thread, made on first use and owned by the thread's context. Fields in
// order: the saved image, the top of the pushed states, the SystemBlock, and the work
// buffer of Tsl$err_message.
struct ErrorBlock {
    ErrorImage image;
    SavedError* saved;
    void* system;
    char message_buffer[256];
};

// The calling thread's block (made on first use). Raises the internal fault without a
// thread context. Never changes the thread's last-error value.
ErrorBlock& error_block();

void set_error(int code);                         // Tsl$seterror

// The runtime's out-of-memory handler, for work that can give up what it was doing
// (an event that cannot be queued, a dialog that cannot be built): the thread's error
// code becomes 8, "Insufficient Memory", when the thread has a runtime context;
// without one there is nowhere to say it, and nothing happens.
constexpr int kErrorNoMemory = 8;
void out_of_memory();
void clear_error();                               // Tsl$clearerror
int error_code();
void save_error_state(ErrorImage* image);         // ErrorBlock::save
void restore_error_state(const ErrorImage* image);

// The message text of a code (Tsl$err_message) written into buffer (256 bytes), which is
// returned. Needs no thread context: the fatal report of a thread without one uses it.
const char* error_message_text(int code, char* buffer);

// The error file's name (null and 0 without a file).
void error_file_name(const char** text, uint32_t* length);

// How the error file's name is read (the file drivers install it): the name as the
// file declares it.
extern void (*g_error_file_name)(void* file, const char** text, uint32_t* length);

}  // namespace t60

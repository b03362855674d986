/* t60runx.h - the exported interface of the Tessel run-time library, for programs.
 *
 * Every function is extern "C", __cdecl, exported under the name it has here; integers,
 * flags, lengths and sizes are 32 bits, REAL is a double. Arguments come in the order
 * listed; "stack" means the thread's value stack: operands are pushed before the call
 * (the first argument of a built-in on top) and results are left on it.
 */
#ifndef T60RUNX_H
#define T60RUNX_H

#include <stddef.h>
#include <stdint.h>

#if defined(T60_BUILDING_RUNTIME)
#define T60_API __declspec(dllexport)
#else
#define T60_API __declspec(dllimport)
#endif
#define T60_CALL __cdecl

#ifdef __cplusplus
extern "C" {
#endif

/* ===== Module records, start-up and shutdown ===== */
// One entry of a module's initialisation table (28 bytes). Every routine takes no
// arguments and returns nothing; a zero field is skipped. The init walk runs
// priorities 255 down to 1 in table order; the termination walk runs 0 up to 255 in
// reverse table order. Which routines run is chosen by walk flags:
//   0x20 early process init, 2 thread pre-init, 0x10 process init/term, 1 thread init/term.
typedef struct InitEntry {
    int32_t priority;
    void (T60_CALL *process_init)(void);
    void (T60_CALL *process_term)(void);
    void (T60_CALL *thread_init)(void);
    void (T60_CALL *thread_term)(void);
    void (T60_CALL *early_process_init)(void);
    void (T60_CALL *thread_pre_init)(void);
} InitEntry;

// Every compiled module, program or library, hands the runtime one statically
// initialised ModuleRecord (60 bytes, little-endian):
//   0  next record in the process's module list (runtime)   32 import fix-up list start
//   4  first InitEntry                                      36 import fix-up list end
//   8  just past the last InitEntry                         40 import data start
//  12  module instance handle (written by __sysinit)        44 import data end
//  16  thread-local template start (.twtls section)         48 is-program flag
//  20  end of the template's initialised part               49 loaded-dynamically flag
//  24  start of its zero-initialised part                   50 has-thread-data flag
//  28  template end                                         51 beta flag
//  52  version built for (6100)   54 build (set to 9028)    56 zero
// The template begins with a TemplateHeader; the module's thread-local variables
// follow it.
typedef struct ModuleRecord {
    struct ModuleRecord* next;
    struct InitEntry* init_begin;
    struct InitEntry* init_end;
    void* instance;
    uint8_t* tls_start;
    uint8_t* tls_init_end;
    uint8_t* tls_zero_start;
    uint8_t* tls_end;
    uint32_t* fixups_begin;       // pairs (address, byte count)
    uint32_t* fixups_end;
    uint8_t* import_begin;
    uint8_t* import_end;
    uint8_t is_program;
    uint8_t loaded_dynamically;
    uint8_t has_thread_data;
    uint8_t beta;
    uint16_t version;
    uint16_t build;
    uint32_t zero;
} ModuleRecord;

// The first 8 bytes of every thread-local template: the module's slot (-1 while not
// registered) and the address of its record.
typedef struct TemplateHeader {
    int32_t slot;
    struct ModuleRecord* record;
} TemplateHeader;


/* Start-up: a program's entry resets the FPU, calls __sysinit(0, &record, 0) and, when
 * that is non-zero, __sysstart(main) and Wsl$CloseDown(); then _exit(0). */
T60_API int T60_CALL __sysinit(void* instance, ModuleRecord* record, void* reserved);
T60_API void T60_CALL __sysstart(void (T60_CALL *main_procedure)(void));
T60_API int T60_CALL __systerm(void* instance, ModuleRecord* record, void* mode);
T60_API int T60_CALL __systhrinit(void* instance, ModuleRecord* record);
T60_API int T60_CALL __systhrterm(void* instance, ModuleRecord* record);
T60_API void T60_CALL Tsl$init(void);
T60_API void T60_CALL Tsl$code(void);
T60_API void T60_CALL Wsl$CloseDown(void);
#ifndef T60_BUILDING_RUNTIME
/* Runs the exit sequence once, then ends the process with the code. */
T60_API void T60_CALL _exit(int code) __attribute__((noreturn));
/* Exit routines: 0 stored, 1 when 33 are held already or the routine is null. */
T60_API int T60_CALL _atexit(void (T60_CALL *routine)(void));
#endif
T60_API void T60_CALL _cancelexit(void (T60_CALL *routine)(void));
/* routine: appended (1 when 10 are held); 0: run newest first and empty; -1: empty. */
T60_API int T60_CALL _atOleExit(void (T60_CALL *routine)(void));
/* Stack: the message text (popped unless HaltHook takes it). */
T60_API void T60_CALL Tsl$HALT(int code, int no_message);
/* Stack: the message text. Returns when the user chooses to go on. */
T60_API void T60_CALL Tsl$STOP(int message_omitted);
T60_API void T60_CALL Standard$HALT(void);
T60_API void T60_CALL Tsl$SHUTDOWN(void (T60_CALL *routine)(void));
T60_API int T60_CALL __getversion(void);
T60_API void* T60_CALL Tsw$LoadLibrary(const char* file_name);
T60_API int T60_CALL Tsw$FreeLibrary(void* module);
T60_API void T60_CALL Tsw$SetStartInfo(void);
T60_API void T60_CALL Tsw$CallDestructors(void);
T60_API void* T60_CALL Wsl$GetLibInstance(void);
T60_API void T60_CALL Wsl$SetLibInstance(void* instance);
/* The window system's OLE termination hook, a variable (exported as data): null, or a
 * routine that every thread calls as it ends, before its window-system object is
 * destroyed. The window system sets it when OLE comes up; a program may read it and
 * chain to it. */
T60_API extern void (T60_CALL *Wsl$OleTermHook)(void);

/* ===== Threads, instances and synchronisation objects ===== */
/* Address of a thread-local variable in the calling thread's copy of its module. */
T60_API void* T60_CALL THR$GetInstance(void* address, void* template_start);
/* Address in thread n's copy (0: the template); 0 when there is none. */
T60_API void* T60_CALL Tsl$INSTANCE(void* address, int thread);
/* Stack: 0 to 3 parameters for the new thread. Result: its number, or 0. */
T60_API int T60_CALL Tsl$START(void (T60_CALL *procedure)(void), int stack_size);
T60_API int T60_CALL Tsl$START1(void (T60_CALL *procedure)(void), int stack_size);
T60_API int T60_CALL Tsl$START2(void (T60_CALL *procedure)(void), int stack_size);
T60_API int T60_CALL Tsl$START3(void (T60_CALL *procedure)(void), int stack_size);
T60_API int T60_CALL Tsl$THREAD(void);
T60_API int T60_CALL Tsl$SUSPEND(int thread, int quiet);
T60_API void T60_CALL Tsl$RESUME(int thread);
T60_API void T60_CALL Tsl$LOCKTHREAD(void);
T60_API void T60_CALL Tsl$LOCKTHREAD_NCT(void);
T60_API void T60_CALL Wsl$LOCKTHREAD(void);
T60_API void T60_CALL Tsl$UNLOCKTHREAD(void);
T60_API void T60_CALL Tsl$UNLOCKTHREAD_NCT(void);
T60_API int T60_CALL Wsl$UNLOCKTHREAD(void);
T60_API int T60_CALL Tsl$THREADLOCKED(void);
T60_API void T60_CALL AttachThreadToTessel(int flag);

/* Synchronisation objects: references to objects whose virtual operations are, in slot
 * order, for a critical section Wait, Release, Kill; for a mutex or a semaphore Wait,
 * Release, Kill, TryWait(ms), Release(count), Handle; for a reader/writer lock Reader,
 * Writer, Kill (the reader and writer objects: Wait, Release, Kill). TryWait returns 0
 * signalled, 1 timeout, -1 abandoned, 2 no handle, 3 failed. The process-wide forms pop
 * the object's name from the stack; error_out (may be null) receives the system's
 * last-error value after the create or open call. */
typedef struct T60SyncObject T60SyncObject;
T60_API T60SyncObject* T60_CALL Tsl$NewCriticalSection(void);
T60_API T60SyncObject* T60_CALL Tsl$NewMutex(void);
T60_API T60SyncObject* T60_CALL Tsl$NewProcessMutex(int initially_owned, int* error_out);
T60_API T60SyncObject* T60_CALL Tsl$GetProcessMutex(int* error_out);
T60_API T60SyncObject* T60_CALL Tsl$NewSemaphore(int initial, int maximum);
T60_API T60SyncObject* T60_CALL Tsl$NewProcessSemaphore(int initial, int maximum, int* error_out);
T60_API T60SyncObject* T60_CALL Tsl$GetProcessSemaphore(int* error_out);
T60_API T60SyncObject* T60_CALL Tsl$NewReaderWriterLock(int fair);

/* ===== Error state and runtime errors ===== */
/* A text descriptor: address and length. */
typedef struct TextDescriptor {
    char* text;
    uint32_t length;
} TextDescriptor;
T60_API int T60_CALL Tsl$ERRORCODE(void);
/* Copies the 256-character message (at most size-1 characters, NUL-terminated). */
T60_API char* T60_CALL Tsl$ERROR(char* buffer, int size);
T60_API void T60_CALL Tsl$StackErrstr(void);                 /* +1 */
T60_API void T60_CALL Tsl$ErrorString(TextDescriptor* descriptor);
T60_API void T60_CALL Tsl$ERRORFILE(void);                   /* +1 */
T60_API void T60_CALL Tsl$ERRORFILENAME(TextDescriptor* descriptor, int check);
T60_API void T60_CALL Tsl$FILEERRORCODE(void);               /* +1 */
T60_API void T60_CALL Tsl$FILEERRORMSG(void);                /* +1 */
/* 0 takes the system's last error n as code 300 + n. */
T60_API void T60_CALL Tsl$seterror(int code);
T60_API void T60_CALL Tsl$clearerror(void);
T60_API void T60_CALL Tsl$setfileerror(const char* code_text, const char* message);
T60_API void T60_CALL Tsl$SetErrorFile(void* file);
T60_API const char* T60_CALL Tsl$err_message(int code);
T60_API void T60_CALL Tsl$pusherrcodes(void);
T60_API void T60_CALL Tsl$poperrcodes(void);
/* Also exported as "ErrorBlock::save" and "ErrorBlock::restore" (reach those names with
 * GetProcAddress): copy the thread's 608-byte saved image out and back. */
T60_API void T60_CALL t60_error_save(void* buffer);
T60_API void T60_CALL t60_error_restore(const void* buffer);
/* Fatal runtime error: message box (or FatalErrorHook), then exit code 2. */
T60_API void T60_CALL Tsl$rterr(int code, const char* text);
T60_API void T60_CALL Tsl$AssertFailed(int line, const char* file);
T60_API void T60_CALL Tsl$AssertFailedM(int line, const char* file);   /* -1: message */

/* ===== Running other programs ===== */
/* Stack: the command line (-1). Starts the program (its path first, as the system
 * parses a command line); wait non-zero: waits for it to end, with the UnlockThreadHook
 * and LockThreadHook called around the wait. Clears ERRORCODE; RUNCODE becomes the exit
 * code of a waited run, 0 without waiting, -4 when the start failed (ERRORCODE then the
 * system's code: 2 a missing program, 3 a missing folder). A waited run that ends with
 * a non-zero exit code sets ERRORCODE from the system's last-error value (0 gives 300). */
T60_API void T60_CALL Tsl$RUN(int wait);
/* The calling thread's RUNCODE (0 before its first RUN). */
T60_API int T60_CALL Tsl$RUNCODE(void);

/* ===== Value stack ===== */
/* A heap string handed over between the stack and its user (malloc block). */
typedef struct TempString {
    char* text;
    uint32_t length;
} TempString;
T60_API void T60_CALL Tsl$loadstr(TempString* out, const char* text, int length);
T60_API void T60_CALL Tsl$freestr(TempString* string);
/* Pushes (+1). */
T60_API void T60_CALL Tsl$PushString(const char* text, int length);
T60_API void T60_CALL Tsl$PushNull(void);
T60_API void T60_CALL Tsl$PushCString(const char* text);
T60_API void T60_CALL Tsl$PushTemp(char* malloc_block, int length);
T60_API void T60_CALL Tsl$PushLong(int value);
T60_API void T60_CALL Tsl$PushReal(double value);
T60_API void T60_CALL Tsl$PushBool(int flag);
T60_API void T60_CALL Tsl$PushAString(const char* atom);
T60_API void T60_CALL Tsl$PushBString(wchar_t* bstr);
T60_API void T60_CALL Tsl$PushBStringTmp(wchar_t* bstr);
T60_API void T60_CALL Tsl$PushVariant(void* variant);
T60_API void T60_CALL Tsl$PushVariantLong(int value);
T60_API void T60_CALL Tsl$PushVariantReal(double value);
/* Pops (-1). */
T60_API void T60_CALL Tsl$PopString(char* destination, int length);
T60_API void T60_CALL Tsl$PopCString(char* destination, int size);
T60_API void T60_CALL Tsl$PopPString(unsigned char* destination, int size);
T60_API const char* T60_CALL Tsl$PopAString(void);
T60_API int T60_CALL Tsl$PopLong(void);
T60_API double T60_CALL Tsl$PopReal(void);
T60_API void T60_CALL Tsl$PopTemp(TempString* out);
T60_API wchar_t* T60_CALL Tsl$PopBStringTmp(void);
T60_API void T60_CALL Tsl$FreeBStringTmp(void);
T60_API void T60_CALL Tsl$ClearBString(wchar_t** variable);
T60_API void T60_CALL Tsl$Stack2BString(wchar_t** variable);
T60_API void T60_CALL Tsl$Stack2BStringTmp(wchar_t** variable);
T60_API void T60_CALL Tsl$Stack2Variant(void* variant);
T60_API void* T60_CALL Tsl$Stack2VariantTmp(void);
T60_API void T60_CALL Tsl$STACKpop(void);
/* Housekeeping (no pop). */
T60_API void T60_CALL Tsl$StackRotate(int n);
T60_API void T60_CALL Tsl$StackHeap(void);

/* ===== Strings ===== */
/* A STRING of n bytes is blank-padded and its trailing blanks never count; a CSTRING
 * ends with a NUL; a PSTRING holds its length (0-255) in byte 0. An ASTRING is an
 * interned text (its address; equal texts give the same address), null for the empty
 * text. Comparisons return a value whose sign orders the first text against the second
 * under the locale's collation; only the sign is meaningful. */
/* Stores into caller memory (no stack effect). A null source clears: storestr fills
 * with blanks (length 0), 0x00 (negative) or 0xFF (positive). */
T60_API void T60_CALL Tsl$storestr(char* destination, int length, const char* source, int source_length);
T60_API void T60_CALL Tsl$storecstr(char* destination, int size, const char* source, int source_length);
T60_API void T60_CALL Tsl$storepstr(unsigned char* destination, int size, const char* source, int source_length);
T60_API void T60_CALL Tsl$clearstr(char* destination, int length);
T60_API void T60_CALL Tsl$duplicate(void* array, int unit_size, int count);
T60_API int T60_CALL Tsl$FastClip(int length, const char* text);
T60_API int T60_CALL Tsl$clipstr(char* text);
T60_API int T60_CALL Tsl$comparestr(const char* a, int a_length, const char* b, int b_length);
T60_API void T60_CALL Tsl$longtostr(TempString* out, int value);
T60_API void T60_CALL Tsl$realtostr(TempString* out, double value);
/* Value-stack operations; built-ins take their first argument from the top. */
T60_API void T60_CALL Tsl$StackConcat(void);             /* -1: second := second & top */
T60_API void T60_CALL Tsl$StackConcatR(void);            /* -1: second := top & second */
T60_API void T60_CALL Tsl$StackCLIP(void);               /* 0 */
T60_API int T60_CALL Tsl$StackLen(void);                 /* -1 */
T60_API int T60_CALL Tsl$StackLen2(void);                /* 0 */
T60_API void T60_CALL Tsl$StackSUB(int start, int length);  /* 0 */
T60_API void T60_CALL Tsl$StackUPPER(void);              /* 0 */
T60_API void T60_CALL Tsl$StackLOWER(void);              /* 0 */
T60_API void T60_CALL Tsl$StackLEFT(int width);          /* 0; width -1: own length */
T60_API void T60_CALL Tsl$StackRIGHT(int width);
T60_API void T60_CALL Tsl$StackCENTER(int width);
T60_API void T60_CALL Tsl$StackALL(int count);           /* 0: the top is the pattern */
T60_API int T60_CALL Tsl$StackINSTRING(int step, int start);  /* -2: sub on top */
T60_API int T60_CALL Tsl$StackINLIST(int count);         /* -(count+1): value on top */
T60_API int T60_CALL Tsl$StackCompare(void);             /* -2: second against top */
T60_API int T60_CALL Tsl$StackCompare1(void);            /* -1: the rest stays */
T60_API int T60_CALL Tsl$StackCompareR(void);
T60_API int T60_CALL Tsl$StackCompareR1(void);
T60_API int T60_CALL Tsl$StackCompareNEQ(void);
T60_API int T60_CALL Tsl$StackCompareNEQ1(void);
T60_API int T60_CALL Tsl$StackCompareN(void);            /* -1: the truth of a string */
T60_API int T60_CALL Tsl$StackNUMERIC(void);             /* -1 */
T60_API int T60_CALL Tsl$StackVAL(void);                 /* -1 */
T60_API void T60_CALL Tsl$StackPRESS(void);              /* -1 */
T60_API void T60_CALL Tsl$StackTYPE(void);               /* -1 */
T60_API void T60_CALL Tsl$StackCONTENTS(int feq);        /* +1 */
/* MATCH, stack: the text (top), the pattern (-2). mode: 0 wildcards ("*" "?"), 1 a
 * regular expression ("." "[...]" "\\" "*" "+" "?" "^" "$") matching the whole text,
 * 2 equal soundex codes, 3 equal texts; +16 ignores letter case. Trailing blanks do not
 * count. 1 when it matches. */
T60_API int T60_CALL Tsl$StackMATCH(int mode);
/* STRPOS, stack: the text (top), the regular expression (-2): the position of the
 * leftmost match, 0 for none (mode 16 ignores letter case). */
T60_API int T60_CALL Tsl$StackSTRPOS(int mode);
/* 0: QUOTE doubles each single quote of the top, and with flag also each "<" and "{";
 * UNQUOTE makes each such pair one again. */
T60_API void T60_CALL Tsl$StackQUOTE(int flag);
T60_API void T60_CALL Tsl$StackUNQUOTE(void);
/* Character and case routines by the locale tables. */
T60_API char* T60_CALL Tsl$isfupper(char* text, int length);  /* length -1: up to the NUL */
T60_API char* T60_CALL Tsl$isflower(char* text, int length);
T60_API int T60_CALL Tsl$isftoupper(int c);
T60_API int T60_CALL Tsl$isftolower(int c);
T60_API int T60_CALL Tsl$isfisupper(int c);
T60_API int T60_CALL Tsl$isfislower(int c);
T60_API int T60_CALL Tsl$isfisalpha(int c);
T60_API int T60_CALL Tsl$isfisalnum(int c);
T60_API int T60_CALL Tsl$isfcompare(const char* a, const char* b, int n);
T60_API int T60_CALL Tsl$isficompare(const char* a, const char* b, int n);
T60_API int T60_CALL Tsl$IsAlpha(void);                  /* -1 */
T60_API int T60_CALL Tsl$IsUpper(void);                  /* -1 */
T60_API int T60_CALL Tsl$IsLower(void);                  /* -1 */
T60_API int T60_CALL Tsl$CollationVal(void);             /* -1 */
T60_API void T60_CALL Tsl$CollationChar(int value);      /* +1 */
/* -2: load_file set: the top names an environment file to load; clear: the top is a
 * setting's name ("TSLCOLSEQ" ...) and the second its value. */
T60_API void T60_CALL Tsl$Locale(int load_file);
/* ASTRING atoms. */
T60_API void T60_CALL Tsl$MakeAString(const char** destination, const char* text, int length);
T60_API const char* T60_CALL Tsl$CString2AString(const char* text);
T60_API int T60_CALL Tsl$AStringLen(const char* atom);
T60_API const char* T60_CALL Tsl$AStringUPPER(const char* atom);
T60_API int T60_CALL Tsl$TIE(const char* atom, int key, int value);   /* key 0: a new key */
T60_API int T60_CALL Tsl$TIED(const char* atom, int key);
T60_API void T60_CALL Tsl$UNTIE(const char* atom, int all_atoms, int key);  /* key -1: all */

/* ===== Decimals ===== */
/* The thread's decimal stack holds 10 entries. "top" is the last pushed, "second" the
 * one below it. Misuse raises the runtime exception with code 0x00180000 (push on a full
 * stack), 0x00300000 (pop from an empty one), 0x00600000 (an operand or swap partner
 * missing), 0x03000000 (no memory for the stack) or 0x06000000 (no thread context);
 * ERRORCODE is never set, and arithmetic never fails: overflow and division by zero
 * give 0. A DECIMAL or PDECIMAL is given by its address, size in bytes and places. */
#define T60_HAVE_DECIMAL_EXPORTS 1
/* An unpacked decimal held by the caller (68 bytes): one digit per byte, index 32 the
 * units digit (32+k: 10^k, 32-k: 10^-k); sign 0/1/-1; low and high: the digit indexes
 * in use (low <= 32 <= high); kind -128 general, k: exactly +-10^k, 127: overflow. */
typedef struct T60DecimalEntry {
    unsigned char digits[64];
    signed char sign;
    unsigned char low;
    unsigned char high;
    signed char kind;
} T60DecimalEntry;
/* Pushes (+1). A null address or size 0 pushes 0. */
T60_API void T60_CALL Tsl$DPushDec(const void* address, int size, int places);
T60_API void T60_CALL Tsl$DPushPdec(const void* address, int size, int places);
T60_API void T60_CALL Tsl$DPushLong(int value);
T60_API void T60_CALL Tsl$DPushULong(unsigned int value);
T60_API void T60_CALL Tsl$DPushReal(double value);          /* 15 significant digits */
T60_API void T60_CALL Tsl$DPushCString(const char* text);
/* digits: count bytes 0-9, most significant first, the last places of them fractional. */
T60_API void T60_CALL Tsl$DPushConstant(const unsigned char* digits, int count, int places, int negative);
/* The text read through the picture (DEFORMAT), then parsed. */
T60_API void T60_CALL Tsl$DPushStringP(const char* text, int length, const char* picture);
/* Value stack: the top is replaced by its DEFORMAT through the picture and stays. */
T60_API void T60_CALL Tsl$DPushStringStackP(const char* picture);
/* Value stack -1: the popped text (trailing blanks removed, first 99 bytes) parsed. */
T60_API void T60_CALL Tsl$Stack2DStack(void);
/* Pops (-1). Stores round half away from zero and drop the digits above the field. */
T60_API void T60_CALL Tsl$DPopDec(void* address, int size, int places);
T60_API void T60_CALL Tsl$DPopPdec(void* address, int size, int places);
T60_API int T60_CALL Tsl$DPopLong(void);                    /* integer part modulo 2^32 */
T60_API unsigned int T60_CALL Tsl$DPopUlong(void);          /* of the magnitude */
T60_API double T60_CALL Tsl$DPopReal(void);
/* Formatted through the picture; without one (null or empty) the plain text, blank-
 * padded to length (all blanks when it does not fit). */
T60_API void T60_CALL Tsl$DPopPict(char* destination, int length, const char* picture);
/* Value stack +1: the plain text ("-", digits, "." and the fraction without trailing
 * zeros). */
T60_API void T60_CALL Tsl$DStack2Stack(void);
/* Two operands (-1): second := second op top; the R forms use top op second. */
T60_API void T60_CALL Tsl$DecAdd(void);
T60_API void T60_CALL Tsl$DecSub(void);
T60_API void T60_CALL Tsl$DecSubR(void);
T60_API void T60_CALL Tsl$DecMul(void);
T60_API void T60_CALL Tsl$DecDivide(void);
T60_API void T60_CALL Tsl$DecDivideR(void);
/* -2: the comparison of second with top (R: top with second): negative, 0, positive. */
T60_API int T60_CALL Tsl$DecDistinct(void);
T60_API int T60_CALL Tsl$DecDistinctR(void);
/* -1: 1 when the top was not zero. */
T60_API int T60_CALL Tsl$DecCompareN(void);
/* On the top (0). */
T60_API void T60_CALL Tsl$DNegate(void);
T60_API void T60_CALL Tsl$DAbs(void);
T60_API void T60_CALL Tsl$DInt(void);
T60_API void T60_CALL Tsl$Dlongpower(int power);
T60_API void T60_CALL Tsl$Dulongpower(unsigned int power);
T60_API void T60_CALL Tsl$DSwap(void);
/* -1: pops the unit; the new top is rounded at the unit's leading digit. */
T60_API void T60_CALL Tsl$DRound(void);
/* CLEAR: value 0 zero, 1 highest, -1 lowest; type 11 is a PDECIMAL, others DECIMAL. */
T60_API void T60_CALL Tsl$ClearDec(void* address, int size, int type, int value);
/* Without the stack, through an entry of the caller's: the field is the destination of
 * a store, the entry the destination of a load (rules as DPopDec and DPushDec). */
T60_API void T60_CALL Tsl$storedec(void* address, int size, int places, const T60DecimalEntry* entry);
T60_API void T60_CALL Tsl$pstoredec(void* address, int size, int places, const T60DecimalEntry* entry);
T60_API void T60_CALL Tsl$loaddec(T60DecimalEntry* entry, const void* address, int size, int places);
T60_API void T60_CALL Tsl$ploaddec(T60DecimalEntry* entry, const void* address, int size, int places);

/* ===== Dates and times ===== */
/* A date is a day number: 4 = 1 January 1801 ... 2994626 = 31 December 9999, 0 = no
 * date. A time is hundredths of a second since midnight + 1: 1 = midnight ... 8640000 =
 * 23:59:59.99, 0 = no time. None of these functions sets ERRORCODE. */
#pragma pack(push, 1)
typedef struct TslDateRecord {      /* 6 bytes */
    uint32_t year;
    uint8_t day;
    uint8_t month;
} TslDateRecord;
#pragma pack(pop)
typedef struct TslTimeRecord {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
} TslTimeRecord;
/* DATE(month, day, year): months above 12 carry into the year, days roll over into the
 * neighbouring months, a year below 100 is placed in the 100 years that begin 80 years
 * ago. -1 when no valid day results. */
T60_API int T60_CALL Tsl$DATE(int month, int day, int year);
/* Fields of a day number; 0 for an invalid one. */
T60_API int T60_CALL Tsl$YEAR(int day_number);
T60_API int T60_CALL Tsl$MONTH(int day_number);
T60_API int T60_CALL Tsl$DAY(int day_number);
/* The local date and time of day. Setting them asks for the right to change the system
 * clock; when the system refuses, nothing changes and nothing is reported. */
T60_API int T60_CALL Tsl$TODAY(void);
T60_API void T60_CALL Tsl$SETTODAY(int day_number);
T60_API int T60_CALL Tsl$CLOCK(void);
T60_API void T60_CALL Tsl$SETCLOCK(int time_value);
/* Records: -1 for an invalid date (the date record), a time field out of range; 0 for
 * an all-zero time record. The abs2 forms return 0, or -1 with a zeroed record. */
T60_API int T60_CALL Tsl$date2abs(const TslDateRecord* date);
T60_API int T60_CALL Tsl$abs2date(int day_number, TslDateRecord* date);
T60_API int T60_CALL Tsl$time2abs(const TslTimeRecord* time);
T60_API int T60_CALL Tsl$abs2time(int time_value, TslTimeRecord* time);
/* The packed forms of file drivers, little-endian: date = day, month, year (16 bits);
 * time = hundredths, seconds, minutes, hours. Invalid values pack as 0; an all-zero
 * form loads as 0, a year above 9999 as 31 December 9999, other invalid forms as -1. */
T60_API uint32_t T60_CALL Tsl$storebtdate(int day_number);
T60_API int T60_CALL Tsl$loadbtdate(uint32_t packed);
T60_API uint32_t T60_CALL Tsl$storebttime(int time_value);
T60_API int T60_CALL Tsl$loadbttime(uint32_t packed);
/* AGE(birth, base): pushes (+1) "n DAYS", "n MOS" or "n YRS" ("***" when there is no
 * age); base -1 means today. */
T60_API void T60_CALL Tsl$StackAGE(int birth, int base);

/* ===== Pictures ===== */
/* Pictures are NUL-terminated texts such as "@N9.2" or "@D6"; an invalid picture has
 * width 0 and formats to nothing. None of these functions sets ERRORCODE. */
/* FORMAT: the top is replaced by its formatted text (exactly the picture's width). The
 * 2 forms take the picture from the entry below the value (pushed first; clipped, at
 * most 254 characters): stack effect -1. */
T60_API void T60_CALL Tsl$StackFORMAT(const char* picture);
T60_API void T60_CALL Tsl$StackFORMAT2(void);
/* DEFORMAT: the top is replaced by its deformatted text; the 2 form as above. */
T60_API void T60_CALL Tsl$StackDEFORMAT(const char* picture);
T60_API void T60_CALL Tsl$StackDEFORMAT2(void);
/* Push (+1) the formatted value; the Dec form pops the decimal stack's top. */
T60_API void T60_CALL Tsl$PushPictLong(const char* picture, int value);
T60_API void T60_CALL Tsl$PushPictReal(const char* picture, double value);
T60_API void T60_CALL Tsl$PushPictDec(const char* picture);
/* Pop (-1) and deformat; the result read as by atol and atof. */
T60_API int T60_CALL Tsl$PopPictLong(const char* picture);
T60_API double T60_CALL Tsl$PopPictReal(const char* picture);
/* Format into memory: the destination gets the text cut or blank-padded to length. */
T60_API void T60_CALL Tsl$pictstorelong(char* destination, int length, const char* picture, int value);
T60_API void T60_CALL Tsl$pictstorereal(char* destination, int length, const char* picture, double value);
/* Deformat length bytes of text; a null picture reads the text as it is. */
T60_API int T60_CALL Tsl$pictloadlong(const char* text, int length, const char* picture);
T60_API double T60_CALL Tsl$pictloadreal(const char* text, int length, const char* picture);
/* The width (0 = invalid); 1 when valid; the descriptor's first four bytes (16-bit
 * header, window, format number); the stored size: 0 invalid, 2 for a string picture,
 * else 2 + 2 * width. */
T60_API int T60_CALL Tsl$getpicturewidth(const char* picture);
T60_API int T60_CALL Tsl$pictureisvalid(const char* picture);
T60_API void T60_CALL Tsl$checkpict(void* out, const char* picture);
T60_API int T60_CALL Tsl$storepict(const char* picture);

/* ===== Mathematical functions ===== */
/* The C library's functions of a REAL (radians; outside their domain a NaN or an
 * infinity). ROUND rounds x, taken to 15 significant digits, half away from zero at the
 * position of the unit's leading digit (0.05 rounds to hundredths). RANDOM gives a
 * number from low to high inclusive. */
T60_API double T60_CALL Tsl$SIN(double x);
T60_API double T60_CALL Tsl$COS(double x);
T60_API double T60_CALL Tsl$TAN(double x);
T60_API double T60_CALL Tsl$ASIN(double x);
T60_API double T60_CALL Tsl$ACOS(double x);
T60_API double T60_CALL Tsl$ATAN(double x);
T60_API double T60_CALL Tsl$SQRT(double x);
T60_API double T60_CALL Tsl$LOG10(double x);
T60_API double T60_CALL Tsl$LOGE(double x);
T60_API double T60_CALL Tsl$ROUND(double x, double unit);
T60_API int T60_CALL Tsl$RANDOM(int low, int high);

/* ===== Typed variable objects and groups ===== */
/* A typed-variable object (Ufo): a variable, or a free-standing value, whose type is
 * known at run time. Objects that the functions below make belong to the caller, who
 * releases them with Tsl$FreeUfo. Type codes: 1 BYTE, 2 SHORT, 3 USHORT, 4 DATE, 5 TIME,
 * 6 LONG, 7 ULONG, 8 SREAL, 9 REAL, 10 DECIMAL, 11 PDECIMAL, 13 BFLOAT4, 14 BFLOAT8,
 * 15 and 31 string references (a TextDescriptor), 16 GROUP (in a descriptor), 18 and 22
 * STRING, 19 CSTRING, 20 PSTRING, 29 a variable seen through a picture, 42 BSTRING,
 * 43 ASTRING, 45 VARIANT. */
typedef struct TslUfo TslUfo;

/* The class descriptor of a GROUP, as the compiler emits it beside the group: one
 * entry per field in declaration order (nested groups are single fields with their
 * own descriptor; a field declared OVER another has kGroupFieldOver set and keeps
 * its own offset). Field i of Tsl$WHAT and its kin counts from 0. */
enum { kGroupFieldOver = 1 };
typedef struct GroupField {
    const char* name;                       /* as WHO reports it; "" for none */
    int32_t type;                           /* type code; 16 for a nested GROUP */
    uint32_t offset;                        /* of the field within the group */
    uint32_t size;                          /* of one element, in bytes */
    int32_t places;                         /* decimal places of a DECIMAL or PDECIMAL */
    uint32_t elements;                      /* array elements; 0 or 1: not an array */
    const struct GroupDescriptor* group;    /* the nested group's descriptor */
    uint32_t flags;                         /* kGroupFieldOver */
} GroupField;
typedef struct GroupDescriptor {
    uint32_t size;                          /* the group's size in bytes */
    uint32_t field_count;
    const GroupField* fields;
} GroupDescriptor;

/* An unknown type code raises runtime error 501 "Make UFO Error" and gives null. */
T60_API TslUfo* T60_CALL Tsl$Mem2Ufo(int type, void* address, int size, int places, int flags);
T60_API TslUfo* T60_CALL Tsl$Group2Ufo(void* address, const GroupDescriptor* descriptor, int flags);
/* Takes over the element object. */
T60_API TslUfo* T60_CALL Tsl$ArrayOfUfo(TslUfo* element, int count, int flags);
T60_API TslUfo* T60_CALL Tsl$PictureUfo(const char* picture, void* address);
T60_API TslUfo* T60_CALL Tsl$Picture2Ufo(const char* picture, void* address);
T60_API TslUfo* T60_CALL Tsl$Long2Ufo(int value);
T60_API TslUfo* T60_CALL Tsl$Real2Ufo(double value);
T60_API TslUfo* T60_CALL Tsl$Stack2Ufo(void);                 /* -1 */
T60_API TslUfo* T60_CALL Tsl$DStack2Ufo(void);                /* decimal stack -1 */
T60_API void T60_CALL Tsl$Stack2UfoC(TslUfo* object);         /* -1 */
T60_API void T60_CALL Tsl$PushUfo(TslUfo* object);            /* +1; null pushes "" */
T60_API int T60_CALL Tsl$Ufo2Long(TslUfo* object);
T60_API double T60_CALL Tsl$Ufo2Real(TslUfo* object);
T60_API void T60_CALL Tsl$AssignUfo(TslUfo* destination, TslUfo* source);
T60_API void T60_CALL Tsl$AssignLong2Ufo(TslUfo* object, int value);
T60_API void T60_CALL Tsl$AssignLong2RefUfo(TslUfo* object, int value);
T60_API void T60_CALL Tsl$AssignReal2RefUfo(TslUfo* object, double value);
T60_API void T60_CALL Tsl$AssignRefUfo(TslUfo* destination, TslUfo* source);
T60_API void T60_CALL Tsl$RefAssignAny(TslUfo* destination, TslUfo* source);
T60_API void T60_CALL Tsl$DeepAssign(TslUfo* destination, TslUfo* source);
T60_API int T60_CALL Tsl$Ufodistinct(TslUfo* a, TslUfo* b);
T60_API int T60_CALL Tsl$Ufodistincti(TslUfo* a, TslUfo* b);
T60_API int T60_CALL Tsl$UfoCompareN(TslUfo* object);
T60_API int T60_CALL Tsl$UfoRealDiff(TslUfo* object, double value);
T60_API int T60_CALL Tsl$realdistinct(double a, double b);
T60_API void T60_CALL Tsl$ClearUfo(TslUfo* object, int how);   /* 0, 1 highest, -1 lowest */
/* flag 0: a free-standing copy of the value; otherwise the same kind over the same variable. */
T60_API TslUfo* T60_CALL Tsl$CloneUfo(TslUfo* object, int flag);
T60_API void T60_CALL Tsl$FreeUfo(TslUfo* object);
T60_API void T60_CALL Tsl$FreeUpUfo(TslUfo* object);
T60_API int T60_CALL Tsl$SizeUfo(TslUfo* object);
T60_API void* T60_CALL Tsl$AddressUfo(TslUfo* object);
T60_API TslUfo* T60_CALL Tsl$SelectUfo(TslUfo* object, int index);
T60_API TslUfo* T60_CALL Tsl$SelectUfo2(TslUfo* object, int first, int last);
T60_API TslUfo* T60_CALL Tsl$DesignateUfo(TslUfo* object, int index);
T60_API int T60_CALL Tsl$IsUfoString(TslUfo* object);
T60_API int T60_CALL Tsl$TypeSize(int type);
T60_API void T60_CALL Tsl$ClearType(void* address, int type, int how);
T60_API void T60_CALL Tsl$CONVERTOEMTOANSI(TslUfo* object);
T60_API void T60_CALL Tsl$CONVERTANSITOOEM(TslUfo* object);
/* GROUPs: field i counts from 0; no such field gives null or 0. */
T60_API void T60_CALL Tsl$CLEAR(void* group, const GroupDescriptor* descriptor, int how);
T60_API TslUfo* T60_CALL Tsl$WHAT(void* group, const GroupDescriptor* descriptor, int index);
T60_API void T60_CALL Tsl$WHO(void* group, const GroupDescriptor* descriptor, int index);   /* +1: the name */
/* The field (0-based) that holds the address, or -1. */
T60_API int T60_CALL Tsl$WHERE(void* group, const GroupDescriptor* descriptor, const void* field_address);
T60_API int T60_CALL Tsl$ISGROUP(void* group, const GroupDescriptor* descriptor, int index);
T60_API int T60_CALL Tsl$HOWMANY(void* group, const GroupDescriptor* descriptor, int index);
T60_API TslUfo* T60_CALL Tsl$GETGROUP(void* group, const GroupDescriptor* descriptor, int index);
/* The older (non-IEEE) floating layouts: BFLOAT8 (Tsl$bstorefloat, Tsl$bloadfloat) and
 * BFLOAT4 (the 4 forms), little-endian. The last byte is the exponent biased by 129 (0:
 * the value 0), the top bit of the byte before it the sign, the other 55 or 23 bits the
 * mantissa without its leading 1. Stores round to nearest, ties to even; NaN and
 * magnitudes below 2^-128 store 0, magnitudes beyond the largest (about 1.7e38, and the
 * infinities) the largest of their sign. BFLOAT8 loads round to the nearest double. A
 * null address stores nothing and loads 0. */
T60_API void T60_CALL Tsl$bstorefloat(void* destination, double value);
T60_API double T60_CALL Tsl$bloadfloat(const void* source);
T60_API void T60_CALL Tsl$bstorefloat4(void* destination, double value);
T60_API double T60_CALL Tsl$bloadfloat4(const void* source);

/* ===== INI files ===== */
/* String arguments are clipped. Section and entry have no length limit; the default and
 * the value are cut to 1023 characters; a file name of 260 characters or more is
 * refused (GETINI gives the default, PUTINI writes nothing). An empty file name means
 * WIN.INI; a bare name (no folder, no drive) is a file in the Windows folder.
 * GETINI, stack: section (top), entry, default, file name (-4); pushes the value found,
 * or the default (+1). Does not touch ERRORCODE.
 * PUTINI, stack: section (top), entry, value, file name (-4), all four popped whatever
 * the flags (only their low byte counts): entry omitted removes the section, value
 * omitted removes the entry; an empty value is written as empty. Clears ERRORCODE; a
 * refused write changes nothing in the file and sets 45 for a file name refused as
 * above, 5 for a read-only file, 387 for a section, entry or value (one that is written,
 * not omitted) holding a CR, LF or NUL, or an entry holding "=" or starting with "[".
 * A file the system cannot write stays as it was, without an error. */
T60_API void T60_CALL Tsl$GETINI(void);
T60_API void T60_CALL Tsl$PUTINI(int entry_omitted, int value_omitted);
/* GROUP transfer, stack: section (top), file name (-2); the group as for Tsl$WHAT. One
 * entry per field named as Tsl$WHO names it (fields without a name are skipped), one
 * per element of an array field ("name_1", "name_2" ...). GETINIGROUP assigns each
 * entry read (a missing one as the empty text: blanks or zero) and returns 1 when at
 * least one entry read back non-empty, else 0; it does not touch ERRORCODE. PUTINIGROUP
 * writes each field's value unclipped, cut to 1023 characters, all fields or none: it
 * clears ERRORCODE and refuses as PUTINI does (8 when memory runs out). */
T60_API int T60_CALL TSL$GETINIGROUP(void* group, const GroupDescriptor* descriptor);
T60_API void T60_CALL TSL$PUTINIGROUP(void* group, const GroupDescriptor* descriptor);

/* ===== Files and paths ===== */
/* String arguments are clipped; a path of 260 characters or more is refused, never cut.
 * While the process's file interface is OEM (SetFileApisToOEM) paths are converted from
 * ANSI on the way in and back on the way out.
 * CopyFile and RenameFile, stack: source (top), destination (-2). The destination is
 * first taken as a folder (the source's name placed in it), then, unless it is an
 * existing folder, as a file name (made absolute, given the source's extension when it
 * has none). A copy replaces an existing file that is not read-only, and a copy onto the
 * same file does nothing; a rename never replaces. Clear
 * ERRORCODE; a failure sets 2, 3 or 5 and leaves the source as it was. */
T60_API void T60_CALL Tsl$CopyFile(void);
T60_API void T60_CALL Tsl$RenameFile(void);
/* Stack: the file name (-1). Clears ERRORCODE; a failure sets 2, 3 or 5. */
T60_API void T60_CALL Tsl$RemoveFile(void);
/* Stack: the name (-1). 1 when it exists as a file or a folder; ERRORCODE unchanged. */
T60_API int T60_CALL Tsl$FileExists(void);
/* Stack: the folder, with or without a drive (-1). Success clears ERRORCODE; a failure
 * sets 3. */
T60_API void T60_CALL Tsl$SETPATH(void);
/* Stack: a path, empty for the current folder (0: replaced by its form). Clear ERRORCODE
 * and never set it: on failure the path itself comes back. A bare drive "X:" gets "\".
 * SHORTPATH gives the short (8.3) form, built by rule when the system refuses the path
 * as an invalid parameter; LONGPATH the full path with each component's long name. */
T60_API void T60_CALL Tsl$SHORTPATH(void);
T60_API void T60_CALL Tsl$LONGPATH(void);
/* Splits a path into drive ("X:", 3 bytes), folder (with its trailing "\", 256 bytes),
 * name (256 bytes) and extension (with its ".", 256 bytes); each buffer may be null and
 * gets its part cut to its size. Returns the parts present: 1 wildcards, 2 extension,
 * 4 name, 8 folder, 16 drive. */
T60_API int T60_CALL Tsl$fnsplit(const char* path, char* drive, char* folder, char* name, char* extension);

/* ===== Registry values ===== */
/* root: a predefined root key (HKEY_CURRENT_USER 0x80000001, HKEY_LOCAL_MACHINE
 * 0x80000002 ...). String arguments are clipped; a key path of more than 255 characters
 * is refused, never cut. None of these sets ERRORCODE.
 * PUTREG, stack: key path (top), value name, value (-3). Creates the key when needed and
 * stores the value by type (the system's numbering): 1, 2 the text, 7 the text and two
 * NULs, 3 the bytes (trailing NULs dropped for every type), 4 the unsigned number at the
 * text's start, 5 the same big-endian, 11 the text's 64-bit integer, 0 no data. Returns
 * the system's code, 0 on success (87 for a refused key path). */
T60_API int T60_CALL Tsl$PUTREG(int root, int type);
/* GETREG, stack: key path (top), value name (-2); pushes the value as text (+1): 1, 2 up
 * to the first NUL, 4 and 5 the unsigned number, 11 the signed 64-bit number, other
 * types every byte; empty when missing. type_variable (a typed variable object, or
 * null) receives the value's type, 0 when the key or value is missing. */
T60_API void T60_CALL Tsl$GETREG(int root, TslUfo* type_variable);
/* DELETEREG, stack: key path (top), value name (-2). A name deletes that value; an empty
 * name deletes the key with all its sub-keys; an empty key path deletes nothing. */
T60_API void T60_CALL Tsl$DELETEREG(int root);

/* ===== Queues ===== */
/* A QUEUE's control block, laid out by the compiler for every QUEUE declaration (or made
 * by Tsl$NEWqueue with the record buffer right behind it). The queue object is the
 * runtime's: null until the first operation makes it, null again after Tsl$FREEqueue. */
typedef struct TslQueue {
    void* buffer;                           /* the record buffer */
    const GroupDescriptor* descriptor;      /* the record's class descriptor */
    void* object;                           /* the queue object */
    uint32_t size;                          /* the record size in bytes */
} TslQueue;
/* The comparison procedure of the ...fkey forms: two records of the queue's layout,
 * each passed as a GROUP (address, class descriptor); a negative, zero or positive
 * result. */
typedef int32_t (T60_CALL *TslQueueCompare)(void* left, const GroupDescriptor* left_descriptor,
                                             void* right, const GroupDescriptor* right_descriptor);
/* Every function clears ERRORCODE first (FREEqueue excepted) and makes the queue object
 * when there is none (except the FREE forms, RECORDS and POINTER, which give 0 for a
 * queue without object). A null block sets 7 and gives 0; memory running out sets 8; a
 * missing key match or a position outside 1..RECORDS sets 30; a key naming a field the
 * record does not have sets 75 and does nothing else. Keys: ...key takes field numbers
 * (1-based, negative for descending) ended by 0; ...skey pops the key string (-1, field
 * names separated by commas or blanks, each after an optional "+" or "-"); ...fkey takes
 * a comparison procedure. Positions are those of the current order, the order of the
 * last key given. PUT and DELETE need a current entry (30 otherwise, nothing changed). */
T60_API void T60_CALL Tsl$ADDqueue(TslQueue* queue);
T60_API void T60_CALL Tsl$ADDqueueptr(TslQueue* queue, int position);   /* outside 1..RECORDS+1: at the end */
T60_API void T60_CALL Tsl$ADDqueuekey(TslQueue* queue, ...);
T60_API void T60_CALL Tsl$ADDqueueskey(TslQueue* queue);
T60_API void T60_CALL Tsl$ADDqueuefkey(TslQueue* queue, TslQueueCompare compare);
/* Position 0 sets 30 and leaves no current entry. */
T60_API void T60_CALL Tsl$GETqueueptr(TslQueue* queue, int position);
T60_API void T60_CALL Tsl$GETqueuekey(TslQueue* queue, ...);
T60_API void T60_CALL Tsl$GETqueueskey(TslQueue* queue);
T60_API void T60_CALL Tsl$GETqueuefkey(TslQueue* queue, TslQueueCompare compare);
T60_API void T60_CALL Tsl$PUTqueue(TslQueue* queue);
T60_API void T60_CALL Tsl$PUTqueuekey(TslQueue* queue, ...);
T60_API void T60_CALL Tsl$PUTqueueskey(TslQueue* queue);
T60_API void T60_CALL Tsl$PUTqueuefkey(TslQueue* queue, TslQueueCompare compare);
T60_API void T60_CALL Tsl$DELETEqueue(TslQueue* queue);
T60_API void T60_CALL Tsl$SORTqueuekey(TslQueue* queue, ...);
T60_API void T60_CALL Tsl$SORTqueueskey(TslQueue* queue);
T60_API void T60_CALL Tsl$SORTqueuefkey(TslQueue* queue, TslQueueCompare compare);
/* The position of the first entry equal to the buffer by the current order's key; none:
 * the position it would take, and 30. */
T60_API int T60_CALL Tsl$POSITIONqueue(TslQueue* queue);
T60_API int T60_CALL Tsl$POINTERqueue(TslQueue* queue);
T60_API int T60_CALL Tsl$RECORDSqueue(TslQueue* queue);
T60_API int T60_CALL Tsl$NUMCHANGESqueue(TslQueue* queue);
/* CLEAR of the record buffer (how: 0, 1 highest, -1 lowest); the entries stay. */
T60_API void T60_CALL Tsl$CLEARqueue(TslQueue* queue, int how);
T60_API void T60_CALL Tsl$FREEqueue(TslQueue* queue);
/* Every entry and order goes; the object and its change counter stay. */
T60_API void T60_CALL Tsl$FREEqueuea(TslQueue* queue);
/* Forgets the key's order (the current order keeps its sequence without key). */
T60_API void T60_CALL Tsl$FREEqueuekey(TslQueue* queue, ...);
T60_API void T60_CALL Tsl$FREEqueueskey(TslQueue* queue);
T60_API void T60_CALL Tsl$FREEqueuefkey(TslQueue* queue, TslQueueCompare compare);
/* A block and its record buffer in one allocation; null (and 8) when memory runs out. */
T60_API TslQueue* T60_CALL Tsl$NEWqueue(const GroupDescriptor* descriptor);
T60_API void T60_CALL Tsl$DISPOSEqueue(TslQueue* queue);
/* The GROUP functions on the record buffer; a null queue gives null or 0 (WHO pushes
 * the empty text). */
T60_API TslUfo* T60_CALL Tsl$WHATqueue(TslQueue* queue, int index);
T60_API void T60_CALL Tsl$WHOqueue(TslQueue* queue, int index);   /* +1 */
T60_API int T60_CALL Tsl$WHEREqueue(TslQueue* queue, const void* field_address);
T60_API int T60_CALL Tsl$ISGROUPqueue(TslQueue* queue, int index);
T60_API int T60_CALL Tsl$HOWMANYqueue(TslQueue* queue, int index);
T60_API TslUfo* T60_CALL Tsl$GETGROUPqueue(TslQueue* queue, int index);

/* ===== Folder listings ===== */
/* Stack: the file pattern with wildcards (-1, clipped; 260 characters or more list
 * nothing: a long name is refused, never cut). Appends one record per matching entry to
 * the queue, in the system's order, without clearing it: DIRECTORY the 26-byte record
 * (8.3 name STRING(13), date, time, size LONG, attributes BYTE), LFNDIRECTORY the 282-byte
 * one (long name STRING(256), 8.3 name STRING(13), date, time, size, attributes); times
 * are local, dates and times standard ones. Ordinary files are always listed; hidden,
 * system and folder entries when the mask names one of their bits (0x02, 0x04, 0x10).
 * Clears ERRORCODE; a queue whose record is shorter than the layout gets nothing and 75. */
T60_API void T60_CALL Tsl$DIRECTORY(TslQueue* queue, int mask);
T60_API void T60_CALL Tsl$LFNDIRECTORY(TslQueue* queue, int mask);

/* ===== Properties ===== */
/* Every attribute of a window, a control or the runtime (the SYSTEM object) is a
 * numbered property (names and numbers: Wsl$GetPropType). The target: window 0 the
 * thread's target window, -1 the SYSTEM object, otherwise a window object; feq 0 the
 * window, otherwise its control. A window that is not open is runtime error 536; an
 * unknown feq or property writes nothing and reads the null value (the empty string).
 * index 0 is none; otherwise index - 1 selects an element of an array (from 0x7D00) or
 * a part of a group (At,3 is Width; Font,5 FontCharSet; LibHook,18 FileDialogAHook).
 * On/off values read as 1 or the empty string.
 * GetPropS: pops the property number (-1), pushes the value (+1).
 * SetPropS: pops the value (clipped, -1), then the property number (-1).
 * SetPropV: pops the property number (-1); writes a variable (Use): the typed variable
 * object given, whose variable the control then shows (the object stays the caller's).
 * SetPropQ, SetPropF: pop the property number (-1); write a reference to a queue or to
 * another structure (From, Follows ...), given by its address, read back as that number.
 * DoProp: pops the property number (-1); performs an action property (Update takes a
 * control's shown value into its USE variable). */
typedef struct TslWindow TslWindow;
typedef struct TslControl TslControl;
T60_API void T60_CALL Tsl$SetPropS(int feq, int index, int window);
T60_API void T60_CALL Tsl$GetPropS(int feq, int index, int window);
T60_API void T60_CALL Tsl$SetPropV(int feq, TslUfo* variable, int second_word, int index, int window);
T60_API void T60_CALL Tsl$SetPropQ(int feq, void* queue, int second_word, int index, int window);
T60_API void T60_CALL Tsl$SetPropF(int feq, void* structure, int second_word, int index, int window);
T60_API void T60_CALL Tsl$DoProp(int feq, int index, int window);
/* The type word of a property name (a leading "PROP:" in any case and the name's case
 * do not matter): low byte 1 text, 2 number, 3 on/off, 4 variable, 0 group or action;
 * high byte 1 parts by index, 2 runtime-wide, 3 LibHook, 4 a reference. -1 when unknown. */
T60_API int T60_CALL Wsl$GetPropType(const char* name);
/* A property of the target window's control (feq 0: the window) as NUL-terminated text,
 * valid until the thread's next call; the value stack is left as it was. */
T60_API const char* T60_CALL Wsl$GetFieldProperty(int feq, int property);
/* For code that holds an object rather than a feq; no index. GetControlProperty pushes
 * the value (+1); the Set forms take the value as NUL-terminated text (null: empty).
 * SetFieldProperty addresses a control of the target window, SetClassProperty any
 * window or control object. */
T60_API void T60_CALL Wsl$GetControlProperty(TslControl* control, int property);
T60_API void T60_CALL Wsl$SetControlProperty(TslControl* control, int property, const char* value);
T60_API void T60_CALL Wsl$SetFieldProperty(int feq, int property, const char* value);
T60_API void T60_CALL Wsl$SetWindowProperty(TslWindow* window, int property, const char* value);
T60_API void T60_CALL Wsl$SetClassProperty(void* object, int property, const char* value);

/* ===== Window objects and window resources ===== */
/* Every WINDOW and REPORT of a compiled module is a record tree in the module's resource
 * of type "DABDUMP" named after the module with "_RSC" ("VOXFE001_RSC"): the module key
 * ("VoxFetch$VoxFe001"), NUL, then the image. A structure is found by key and label when
 * its window is opened; the image is then copied into the dump base, from which every
 * record offset counts (0 = none). None of these touches the value stack. */
typedef struct TslWindow TslWindow;
/* The dump base of the last structure found; blocks it named before stay allocated. */
#ifndef T60_BUILDING_RUNTIME
T60_API extern uint8_t* dumpbase;
#endif
/* Window objects: key, label, then the addresses of the window's USE variables in record
 * order (a DECIMAL or PDECIMAL whose places come from the list takes one more: the
 * address of a LONG holding them), then 0. The object is stored in *window; the
 * resource is not read until the window opens. A label below 0x10000 is instead the
 * offset of a record in the current dump base. pmopen (MDI child) and paopen
 * (APPLICATION frame) make plain windows while threading is switched off. */
T60_API void T60_CALL Tsl$pwopen(TslWindow** window, const char* key, const char* label, ...);
T60_API void T60_CALL Tsl$propen(TslWindow** window, const char* key, const char* label, ...);
T60_API void T60_CALL Tsl$pmopen(TslWindow** window, const char* key, const char* label, ...);
T60_API void T60_CALL Tsl$paopen(TslWindow** window, const char* key, const char* label, ...);
/* The application's module: the program's, or the process's main module. */
T60_API void* T60_CALL Wsl$GetAppInstance(void);
/* A resource of the module in which the last structure was found (the application's
 * before any): a leading "~" of the name is dropped, "." becomes "_" and the rest is
 * upper-cased ("~kite.ico" is KITE_ICO); a name or type below 0x10000 is a number. The
 * locked data, or null; *size (may be null) gets its size, 0 when none. */
T60_API void* T60_CALL WslUtil$LoadNamedResource(const char* name, const char* type, uint32_t* size);
T60_API void T60_CALL WslUtil$FreeResourcePtr(void* data);                 /* nothing to do */

/* ===== Event loop ===== */
/* An ACCEPT loop is compiled as
 *     Tsl$StartEventLoop();  do { body } while (!Tsl$EndEventLoop(result));
 * The body is entered at its top once per event. EndEventLoop ends a pass and returns
 * 0 when the next pass begins, non-zero once the loop is over. EndEventLoops(keep) goes
 * on a procedure's exit path, also after a _longjmp out of a pass: loops still in a pass
 * that the jump left (started at or below the caller's frame) are ended, beyond `keep`
 * of them, and are never resumed. */
/* StartEventLoop runs the pump of the thread's current window: Win32 messages become
 * events in the window's queue, and the body runs once per event until the window
 * closes. Runtime error 537 when the thread has no open window. */
T60_API int T60_CALL Tsl$StartEventLoop(void);
T60_API int T60_CALL Tsl$EndEventLoop(int result);
T60_API void T60_CALL Tsl$EndEventLoops(int keep);
/* The current event of the thread's current (target) window: its number (0 when none),
 * the feq of the control it names (0 for none). */
T60_API int T60_CALL Tsl$EVENT(void);
T60_API int T60_CALL Tsl$FIELD(void);
/* POST(event, feq, thread, extra): queues the event for the control feq (0 none) of the
 * current window of thread `thread` (0 the caller's); nothing when it has no window.
 * Runtime error 522 for a control of a report. */
T60_API void T60_CALL Tsl$POST(int event, int feq, int thread, int extra);
/* SELECT(feq, start, end): feq 0 starts the accept-all walk (each control gets Accepted
 * in field order, then Completed); otherwise the control (or the first control from it
 * on that takes the focus) becomes the selected field and gets the focus, with its text
 * selected from start to end (1-based) when start is given. */
T60_API void T60_CALL Tsl$SELECT(int feq, int start, int end);
/* DISPLAY(first, last): controls show their USE variables again: (0, any) all, (feq, 0)
 * that one, else first to last. A window not yet shown is shown. ERRORCODE unchanged. */
T60_API void T60_CALL Tsl$DISPLAY(int first, int last);
/* ACCEPTED and SELECTED: FIELD when the current event is Accepted (1) or Selected (257),
 * else 0. FOCUS: the feq of the control with the focus in the current window. CHOICE(feq,
 * 0 the event's control): the selected row of a list (1-based), the RADIO on in an
 * OPTION, the page of a SHEET; 0 for none. REJECTCODE: the reason of a Rejected event
 * (1 a character no number has, 2 not a date or time, 3 a required control left blank),
 * else 0. */
T60_API int T60_CALL Tsl$ACCEPTED(void);
T60_API int T60_CALL Tsl$SELECTED(void);
T60_API int T60_CALL Tsl$FOCUS(void);
T60_API int T60_CALL Tsl$CHOICE(int feq);
T60_API int T60_CALL Tsl$REJECTCODE(void);
/* FIELDNAME(feq), stack: pushes the control's use label ("?LOC:NAME"), "" for none. */
T60_API void T60_CALL Tsl$FIELDNAME(int feq);
/* UPDATE(first, last): the screen values into the USE variables (DISPLAY's ranges).
 * CHANGE(feq), stack: the value (-1), always popped; into the control's USE variable,
 * then shown. ALERT(first, last): the key codes first..last become alert keys of the
 * current window (a key pressed on it is then AlertKey, 15). */
T60_API void T60_CALL Tsl$UPDATE(int first, int last);
T60_API void T60_CALL Tsl$CHANGE(int feq);
T60_API void T60_CALL Tsl$ALERT(int first, int last);
/* The lowest and highest feq of the current window's controls, 0 for none. INCOMPLETE:
 * the first required control left blank, selected; 0 when none is. */
T60_API int T60_CALL Tsl$FIRSTFIELD(void);
T60_API int T60_CALL Tsl$LASTFIELD(void);
T60_API int T60_CALL Tsl$INCOMPLETE(void);
/* PostThreadEvent(thread, event): POST(event, 0, thread, 0). DoEvent(event, argument):
 * the current window's pump queues the event when its timer 2 fires (1 ms). */
T60_API void T60_CALL Wsl$PostThreadEvent(int thread, int event);
T60_API void T60_CALL Wsl$DoEvent(int event, int argument);
T60_API void T60_CALL Tsl$DEBUGHOOK(void);
/* The event's name ("EVENT:Accepted", "EVENT:n" for one without), also written to the
 * debugger's output. */
T60_API const char* T60_CALL WslDebug$PrintEvent(int event);

/* ===== Message box, cursor, keyboard and clipboard ===== */
/* MESSAGE(text, caption, icon, buttons, default, style), stack: text (top), caption, icon,
 * buttons (-4), trailing blanks clipped; the three flags are not read. "|" in the text
 * breaks the line. buttons: "" an OK button (value 1); a number alone the numeric set
 * (0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel,
 * valued as the system's IDOK ... IDNO); else captions separated by "|", valued 1, 2 ...
 * icon: an icon string (the forms of SETCURSOR), "" none. The button whose value is
 * default_value is the default (else the first). style: 2 system-modal, 4 the buttons
 * stacked at the right. The runtime lock is released while the box is up; the focus and
 * the error state are as before. The value of the button pressed, 0 for none. */
T60_API int T60_CALL Tsl$MessageBox(int flag1, int flag2, int flag3, int default_value, int style);
/* The same box for the runtime's own messages: icon a stock icon number (32513 the hand,
 * 32514 the question mark, 32515 the exclamation mark, 32516 the information sign, 0
 * none), buttons a numeric set, default_value and style as above. */
T60_API int T60_CALL Wsl$MsgBox(const char* text, const char* caption, int icon, int buttons,
                                int default_value, int style);
/* CLIPBOARD(format), stack: pushes one value. Format 0 is text (CF_TEXT): the text up to
 * its NUL; 2 (bitmap) and 9 (palette): the handle as a LONG; others: the whole data block
 * as a string. A format not held, or a clipboard that cannot be opened: "". */
T60_API void T60_CALL Tsl$CLIPBOARD(int format);
/* SETCLIPBOARD, stack: the value (-1), always popped. Empties the clipboard and puts the
 * value with its trailing blanks clipped there as text; a blank value leaves it empty.
 * A clipboard that cannot be opened keeps what it held. No error code either way. */
T60_API void T60_CALL Tsl$SETCLIPBOARD(void);
/* SETCURSOR(reset), stack: the cursor string (-1), always popped. reset 0: the runtime
 * cursor becomes the one the string names (empty: none; FF 01 n: stock cursor n - 1, the
 * hourglass is FF 01 03 7F; FF 02 n: the library's cursor n - 1; "~name": a resource of
 * the current resource module; else a cursor file), the arrow when it cannot be loaded.
 * reset non-zero: the runtime cursor is freed, and cleared when it is the current one. */
T60_API void T60_CALL Tsl$SETCURSOR(int reset);
/* BEEP(sound, second): silent when either is 0; sound 150 the simple beep, else the
 * system sound of that MessageBeep type (16 stop, 48 exclamation ...). */
T60_API void T60_CALL Tsl$BEEP(int sound, int second);
/* KEYCODE: the key code (bits 0-7 the virtual key, 0x100 Shift, 0x200 Ctrl, 0x400 Alt) of
 * the current event, else the thread's last key. SETKEYCODE replaces it in both. */
T60_API int T60_CALL Tsl$KEYCODE(void);
T60_API void T60_CALL Tsl$SETKEYCODE(int code);
/* KEYCHAR: the character of the current event's key (else the thread's), or the one its
 * code gives. SETKEYCHAR sets it in both. KEYSTATE: 0x100 Shift, 0x200 Ctrl, 0x400 Alt
 * down, 0x800 from the key code, 0x1000 Caps, 0x2000 Num, 0x4000 Scroll Lock, 0x8000
 * Insert on. KEYBOARD: 1 when a key is waiting for the current window. ASK waits for a
 * key (handling other messages) and gives it to the current event. ALIAS(key, new): the
 * key stands for the new one, process-wide. PRESSKEY(key): the key goes to the control
 * with the focus as if typed. */
T60_API int T60_CALL Tsl$KEYCHAR(void);
T60_API void T60_CALL Tsl$SETKEYCHAR(int character);
T60_API int T60_CALL Tsl$KEYSTATE(void);
T60_API int T60_CALL Tsl$KEYBOARD(void);
T60_API void T60_CALL Tsl$ASK(void);
T60_API void T60_CALL Tsl$ALIAS(int key, int new_key);
T60_API void T60_CALL Tsl$PRESSKEY(int key);
/* YIELD: other runtime threads run (the thread lock is released and taken again); waiting
 * timer messages reach their windows as 0xB016. IDLE(procedure, seconds): the procedure
 * runs whenever the main thread's loop is idle and at least every interval; the previous
 * one is the result (null: none). */
T60_API void T60_CALL Tsl$YIELD(void);
T60_API void* T60_CALL Tsl$IDLE(void* procedure, int seconds);

/* ===== Expression evaluator and BIND ===== */
/* Each thread has its own evaluator and bind scopes. Errors: 1010 an expression that
 * does not parse (the message ends "at pos n", n the 0-based offset of the token where
 * parsing stopped), 1011 UNBIND of a name not bound (the message ends with the name),
 * 1012 POPBIND without an open scope, 1013 no evaluator, 1014 no bind context. */
/* PUSHBIND: opens an empty scope; flag 0 hides the names bound in outer scopes from
 * it, non-zero leaves them visible. No memory: error 8 (the matching POPBIND balances). */
T60_API void T60_CALL Tsl$PushBind(int flag);
/* POPBIND: closes the current scope with its bindings; none open: 1012. */
T60_API void T60_CALL Tsl$PopBind(void);
/* BIND(name, variable), stack: the name (-1). Names are cut to 99 characters and end
 * after their leading label (a letter, "_" or "?", then letters, digits, "_" and ":")
 * and one optional type mark "#", "$" or a double quote; they are found without regard
 * to letter case. The binding refers to the variable itself (through its own object),
 * so each evaluation reads its current value. Integer kinds read as LONG, floating and
 * decimal kinds as REAL, text kinds as strings. A name bound again in the same scope is
 * replaced. */
T60_API void T60_CALL Tsl$BindV(TslUfo* variable);
/* BIND(name, procedure), stack: the name (-1). A bound procedure is called with its
 * arguments on the value stack as texts, the first argument on top (at most 25), and
 * pops them all; it returns a LONG (return type 6), a REAL (9), or, for any other
 * return type, nothing, leaving its string result on the stack (+1). */
typedef struct BindPrototype {
    int32_t return_type;        /* type code of the result */
    int32_t argument_count;
} BindPrototype;
T60_API void T60_CALL Tsl$BindP(void* procedure, const BindPrototype* prototype);
/* UNBIND(name), stack: the name (-1): removes the first binding the lookup finds (the
 * current scope, then outwards while the scopes are visible); none: 1011. */
T60_API void T60_CALL Tsl$UnbindV(void);
/* UNBIND(): removes every binding of the current scope. */
T60_API void T60_CALL Tsl$UnbindA(void);
/* BIND(name, expression), stack: the name (top), the expression's text (-2). The text
 * is parsed now (names resolved in the scopes as they are) and evaluated whenever the
 * name is used; an expression that uses its own name fails where it does (1010). */
T60_API void T60_CALL Tsl$BindE(void);
/* BIND(group): every named field of the group (nested groups' fields too) bound under
 * its own name. */
T60_API void T60_CALL Tsl$BindG(TslUfo* group);
/* EVALUATE, stack: the text (0: replaced by its value). Clears ERRORCODE. An empty or
 * blank text stays as the (empty) result; one that does not parse, or whose evaluation
 * fails, gives the empty string and 1010.
 * Expressions: OR XOR, AND, NOT (or "~"), comparisons ("=", "<>" "~=", "<", "<=" "=<"
 * "~>", ">", ">=" "=>" "~<"), "&" (concatenation), "+" "-", "*" "/" "%", "^", the
 * signs, then parentheses, numbers (decimal, or binary B, octal O, hexadecimal H
 * suffixes; a decimal integer above 2147483647, or of 11 digits or more, and a binary,
 * octal or hexadecimal one wider than 32 bits are REALs), 'strings', pictures (@...),
 * bound names and calls of built-ins and bound procedures; each binary level is left-
 * associative. Integer arithmetic wraps at 32 bits; division and modulus by zero give
 * 0. A condition is 1, or the empty string when false, as compiled code pushes it.
 * Nesting, the height of the expression and the values it holds on the stack at once
 * are limited (1010 at the position where a limit is passed), so that no text can
 * overflow the value stack or a started thread's stack. */
T60_API void T60_CALL Tsl$Evaluate(void);
/* A parse tree for the whole NUL-terminated text, or null (1010). */
T60_API void* T60_CALL Tsl$ParseCString(const char* text);
/* A tree for as much of *text as an expression takes; *text is advanced to where parsing
 * stopped (to the failing token when it fails: null, 1010). */
T60_API void* T60_CALL Tsl$ParseCStringR(const char** text);
/* +1: the tree's value (a null tree: the empty string). */
T60_API void T60_CALL Tsl$EvaluateParsed(void* tree);
T60_API void T60_CALL Tsl$FreeParsed(void* tree);
/* The tree as SQL text, a filter or an ORDER BY item ("-x" gives "x DESC"), into target
 * (size bytes, NUL-terminated, cut when longer); 1, or 0 with "<<<Evaluation Error>>>"
 * when it has no SQL form or is longer than 32,000 bytes. */
T60_API int T60_CALL Tsl$PrintSQL(void* tree, char* target, int size);
T60_API int T60_CALL Tsl$PrintSQLOrder(void* tree, char* target, int size);
/* ===== Windows and controls ===== */
/* A control object of an open window. */
typedef struct TslControl TslControl;
/* Open a window made by Tsl$pwopen: its structure is found, it goes on top of the
 * thread's window stack and becomes the thread's target, its Win32 window and controls
 * are made (not yet shown: its event loop shows it). Runtime errors: 535 already open,
 * 502 no such structure, 501 too few USE addresses, 529 the window could not be made
 * (533 an MDI child, 528 an APPLICATION frame), 526 a second APPLICATION, 530 an MDI
 * child without an APPLICATION, 532 an MDI child on the APPLICATION's thread; a control
 * that cannot be made shows the "System Error" box and ends the process. OPENowned: the
 * owner must be an open window, not a report (runtime error 510). */
T60_API void T60_CALL Tsl$OPENwindow(TslWindow* window);
T60_API void T60_CALL Tsl$OPENowned(TslWindow* window, TslWindow* owner);
/* Closes the window and every window its thread opened after it, top first; nothing for
 * a null or closed window. freewindow also deletes the object (one that was opened). */
T60_API void T60_CALL Tsl$CLOSEwindow(TslWindow* window);
T60_API void T60_CALL Tsl$freewindow(TslWindow* window);
/* Record units to pixels and back, at the scale of the last window opened. */
T60_API int T60_CALL Wsl$DlgToClientX(int value);
T60_API int T60_CALL Wsl$DlgToClientY(int value);
T60_API int T60_CALL Wsl$ClientToDlgX(int pixels);
T60_API int T60_CALL Wsl$ClientToDlgY(int pixels);
/* Handles: the window object of a Win32 window or of its nearest runtime ancestor; the
 * Win32 window of a window object (WINDOWSHANDLE: the target window's for null) or of a
 * control object. */
T60_API TslWindow* T60_CALL Wsl$Hwnd2Screen(void* hwnd);
T60_API void* T60_CALL Wsl$Screen2Hwnd(TslWindow* window);
T60_API void* T60_CALL Wsl$WINDOWSHANDLE(TslWindow* window);
T60_API void* T60_CALL Wsl$ControlHandle(TslControl* control);
T60_API TslWindow* T60_CALL Wsl$GetActiveWindow(void);
T60_API TslWindow* T60_CALL Wsl$GetTargetWindow(void);
/* A control made at run time from a record of the window's dump base, created hidden;
 * its feq is the record's, or one above the highest when the window has that one. */
T60_API TslControl* T60_CALL Wsl$CreateControl(TslWindow* window, const void* record);
T60_API void T60_CALL Wsl$DeleteControl(TslControl* control);
/* The window that the event, display and property functions of a thread address
 * (thread 0: the calling thread); null or a closed window: the thread's top window. */
T60_API void T60_CALL Tsl$SETTARGET(TslWindow* window, int thread);

#ifdef __cplusplus
}
#endif

#endif /* T60RUNX_H */

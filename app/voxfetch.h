// voxfetch.h - what the modules of VoxFetch share: the program's global variables, its
// thread-local template, and the procedures and initialisation routines that one module
// calls in another.
#pragma once
#include <cstddef>
#include <cstdint>
#include "t60runx.h"

extern "C" {

// Globals of module VoxFetch (process-wide, blank-padded strings).
extern char GLO_FILE[2000];            // GLO:FILE, the source path of the last download
extern char GLO_DBOWNER[200];          // GLO:DBOWNER, the connection string built at start
extern char GLO_FILETYPENAME[200];     // GLO:FILETYPENAME, cleared at start, unused
extern int32_t LCURRENTFDSETTING;      // full-window-drag setting read at start (1 = on)
extern int32_t LADJFDSETTING;          // spare argument of the setting calls

// The program's thread-local template (section .twtls), 540 bytes. Every module's
// thread-local variables live in it, and compiled code reaches the calling thread's copy
// of each with THR$GetInstance(address, &VoxFetch_Template) on every access:
//     0  TemplateHeader (slot, record)
//     8  gap: the zero-initialised part begins on a 16-byte boundary
//    16  HOLDPOSITION (VoxFe_RU), STRING(512)
//   528  GLOBALREQUEST, 532 GLOBALRESPONSE, 536 VCRREQUEST (VoxFetch), LONGs
struct VoxFetchTemplate {
    TemplateHeader header;
    uint8_t gap[8];
    char HOLDPOSITION[512];
    int32_t GLOBALREQUEST;
    int32_t GLOBALRESPONSE;
    int32_t VCRREQUEST;
};
static_assert(offsetof(VoxFetchTemplate, HOLDPOSITION) == 16);
static_assert(offsetof(VoxFetchTemplate, GLOBALREQUEST) == 528);
static_assert(offsetof(VoxFetchTemplate, GLOBALRESPONSE) == 532);
static_assert(offsetof(VoxFetchTemplate, VCRREQUEST) == 536);
static_assert(sizeof(VoxFetchTemplate) == 540);
extern VoxFetchTemplate VoxFetch_Template;

// Procedures.
void T60_CALL VoxFe001_Main(void);                 // Main: the Download Dictations window

// Initialisation routines of the table in module VoxFetch.
void T60_CALL VoxFetch_ProcessInit(void);
void T60_CALL VoxFetch_ThreadInit(void);
void T60_CALL VoxFe_RU_ThreadInit(void);

}  // extern "C"

// The calling thread's copy of a thread-local variable of the template.
template <class T>
inline T* VoxFetch_Instance(T* variable) {
    return static_cast<T*>(THR$GetInstance(variable, &VoxFetch_Template));
}

// voxfe001.cpp - module VoxFe001: Main, the Download Dictations window. Download takes a
// dictation's path from the clipboard, maps its drive through vfpath.ini, copies the
// recording into C:\dTemp and starts the transcription program on the copy of a WAV.
#include <windows.h>
#include <setjmp.h>
#include "voxfetch.h"

namespace {

// Field equate numbers of the window's controls (resources/voxfe001.wnd).
enum : int {
    FEQ_TARGETPATH_PROMPT = 1,
    FEQ_TARGETPATH = 2,
    FEQ_BUTTON4 = 3,          // Download
    FEQ_SOURCEPATH_PROMPT = 4,
    FEQ_SOURCEPATH = 5,
    FEQ_OKBUTTON = 6,
    FEQ_CANCELBUTTON = 7,     // Close
};

// Events the loop dispatches on.
enum : int {
    EVENT_ACCEPTED = 1,
    EVENT_REJECTED = 26,
    EVENT_CLOSEWINDOW = 513,
    EVENT_OPENWINDOW = 515,
    EVENT_GAINFOCUS = 518,
    EVENT_REFRESH = 1023,     // the program's own refresh event
};

const int PROP_ACCEPTALL = 31898;   // 0x7C9A

// Main's local variables; its local routines work on them as the procedure's frame.
struct MainFrame {
    char SOURCEPATH[200];
    char TARGETPATH[200];
    char FROMPATH[20];
    char TOPATH[20];
    char EXTTYPE[4];
    char FILENAME[200];
    int32_t LASTSLICEPOSITION;
    char CURRENTTAB[80];
    int32_t LOCALREQUEST;
    int32_t ORIGINALREQUEST;
    int32_t LOCALRESPONSE;
    int32_t FILESOPENED;
    int32_t WINDOWOPENED;
    int32_t WINDOWINITIALIZED;
    int32_t FORCEREFRESH;
    TslWindow* WINDOW;
    int32_t* GLOBALREQUEST;      // this thread's copies of the thread-local variables
    int32_t* GLOBALRESPONSE;
    jmp_buf EXITPOINT;
};

const char kTranscriber86[] = "C:\\Program Files (x86)\\Quillmark\\ScribeHelper\\scrbhlpr.exe ";
const char kTranscriber[] = "C:\\Program Files\\Quillmark\\ScribeHelper\\scrbhlpr.exe ";
const char kTargetFolder[] = "C:\\dTemp";

void LOOKUPRELATED(MainFrame&) {}
void BINDFIELDS(MainFrame&) {}
void UNBINDFIELDS(MainFrame&) {}
void DEFINELISTBOXSTYLE(MainFrame&) {}

void SYNCWINDOW(MainFrame& f) { LOOKUPRELATED(f); }

void REFRESHWINDOW(MainFrame& f) {
    Tsl$PushLong(PROP_ACCEPTALL);
    Tsl$GetPropS(0, 0, reinterpret_cast<intptr_t>(f.WINDOW));
    if (Tsl$StackCompareN()) return;
    LOOKUPRELATED(f);
    Tsl$DISPLAY(0, 0);
    f.FORCEREFRESH = 0;
}

void INITIALIZEWINDOW(MainFrame& f) { REFRESHWINDOW(f); }

void PREPAREPROCEDURE(MainFrame& f) {
    f.FILESOPENED = 1;
    BINDFIELDS(f);
    Tsl$OPENwindow(f.WINDOW);
    f.WINDOWOPENED = 1;
    Tsl$CLIPBOARD(0);
    Tsl$PopString(f.SOURCEPATH, 200);
    Tsl$storestr(f.TARGETPATH, 200, "c:\\dTemp", 8);
    DEFINELISTBOXSTYLE(f);
}

[[noreturn]] void PROCEDURERETURN(MainFrame& f) {
    if (f.WINDOWOPENED) Tsl$CLOSEwindow(f.WINDOW);
    UNBINDFIELDS(f);
    *f.GLOBALRESPONSE = f.LOCALRESPONSE ? f.LOCALRESPONSE : 2;
    Tsl$PopBind();
    longjmp(f.EXITPOINT, 1);
}

// LOC:LASTSLICEPOSITION = the position of the last "\" of CLIP(GLO:FILE). It starts from
// 0 for every download: a source without a backslash takes its whole text as the file
// name, never a position left by an earlier download.
void FINDLASTSLICE(MainFrame& f) {
    f.LASTSLICEPOSITION = 0;
    Tsl$PushString(GLO_FILE, 2000);
    Tsl$StackCLIP();
    int length = Tsl$StackLen();
    for (int i = 1; i <= length; ++i) {
        Tsl$PushString(GLO_FILE, 2000);
        Tsl$StackSUB(i, 1);
        Tsl$PushString("\\", 1);
        if (!Tsl$StackCompareNEQ()) f.LASTSLICEPOSITION = i;
    }
}

// MESSAGE(prefix & CLIP(LOC:SOURCEPATH) & ' to ' & CLIP(LOC:TARGETPATH)), with empty
// caption, icon and buttons.
void SHOWDOWNLOADMESSAGE(MainFrame& f, const char* prefix, int prefix_length) {
    Tsl$PushString(f.SOURCEPATH, 200);
    Tsl$StackCLIP();
    Tsl$PushString(prefix, prefix_length);
    Tsl$StackConcatR();
    Tsl$PushString(" to ", 4);
    Tsl$StackConcat();
    Tsl$PushString(f.TARGETPATH, 200);
    Tsl$StackCLIP();
    Tsl$StackConcat();
    Tsl$PushString("", 0);
    Tsl$PushString("", 0);
    Tsl$PushString("", 0);
    Tsl$StackRotate(3);
    Tsl$MessageBox(1, 1, 1, 0, 0);
}

// RUN(program & CLIP(LOC:FILENAME)), not waiting; the result is not examined.
void STARTTRANSCRIBER(MainFrame& f, const char* program, int program_length) {
    Tsl$PushString(program, program_length);
    Tsl$PushString(f.FILENAME, 200);
    Tsl$StackCLIP();
    Tsl$StackConcat();
    Tsl$RUN(0);
}

// Pushes the path of vfpath.ini: the short form of the current folder and "\vfpath.ini"
// (+1).
void PUSHVFPATHINI() {
    Tsl$PushString("", 0);
    Tsl$SHORTPATH();
    Tsl$PushString("\\vfpath.ini", 11);
    Tsl$StackConcat();
}

void DOWNLOAD(MainFrame& f) {
    SYNCWINDOW(f);
    Tsl$PushString("\xFF\x01\x03\x7F", 4);
    Tsl$SETCURSOR(0);
    // LOC:SOURCEPATH = CLIP(CLIPBOARD())
    Tsl$CLIPBOARD(0);
    Tsl$StackCLIP();
    Tsl$PopString(f.SOURCEPATH, 200);
    // The drive mapping of vfpath.ini: with From set, the first three characters (the
    // drive) are replaced by To.
    PUSHVFPATHINI();
    Tsl$PushString("", 0);
    Tsl$PushString("From", 4);
    Tsl$PushString("VFPath", 6);
    Tsl$GETINI();
    Tsl$PopString(f.FROMPATH, 20);
    PUSHVFPATHINI();
    Tsl$PushString("", 0);
    Tsl$PushString("To", 2);
    Tsl$PushString("VFPath", 6);
    Tsl$GETINI();
    Tsl$PopString(f.TOPATH, 20);
    Tsl$PushString(f.FROMPATH, 20);
    Tsl$StackCLIP();
    Tsl$PushString("", 0);
    if (Tsl$StackCompareNEQ()) {
        Tsl$PushString(f.TOPATH, 20);
        Tsl$StackCLIP();
        Tsl$PushString(f.SOURCEPATH, 200);
        Tsl$PushString(f.SOURCEPATH, 200);
        int length = Tsl$StackLen();
        Tsl$StackSUB(4, length);
        Tsl$StackConcat();
        Tsl$PopString(f.SOURCEPATH, 200);
    }
    Tsl$storestr(GLO_FILE, 2000, f.SOURCEPATH, 200);
    Tsl$DISPLAY(0, 0);
    // LOC:EXTTYPE: the three characters after the last full stop of the file name, blank
    // when the name has none. (Taken after the first full stop of the whole path, a
    // folder such as X:\a.b\ gave the type "b\c".)
    FINDLASTSLICE(f);
    Tsl$PushString(f.SOURCEPATH, 200);
    Tsl$StackCLIP();
    Tsl$PushString(f.SOURCEPATH, 200);
    Tsl$StackCLIP();
    int length = Tsl$StackLen();
    Tsl$PushString(".", 1);
    int stop = Tsl$StackINSTRING(-1, length);
    if (stop > f.LASTSLICEPOSITION) {
        Tsl$PushString(f.SOURCEPATH, 200);
        Tsl$StackSUB(stop + 1, 3);
        Tsl$PopString(f.EXTTYPE, 4);
    } else {
        Tsl$clearstr(f.EXTTYPE, 4);
    }
    Tsl$storestr(f.TARGETPATH, 200, kTargetFolder, 8);
    Tsl$PushString(f.SOURCEPATH, 200);
    if (Tsl$FileExists()) {
        // The destination folder is made when it is missing: a copy into a folder that
        // is not there would land elsewhere, or not at all, and still count as done.
        // When it cannot be made (a file of that name is in the way), the copy fails.
        DWORD attributes = GetFileAttributesA(kTargetFolder);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            CreateDirectoryA(kTargetFolder, nullptr);
        attributes = GetFileAttributesA(kTargetFolder);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            SHOWDOWNLOADMESSAGE(f, "Error copying dictation ", 24);
        } else {
            Tsl$PushString(f.SOURCEPATH, 200);
            Tsl$StackCLIP();
            Tsl$PushString(f.TARGETPATH, 200);
            Tsl$StackCLIP();
            Tsl$StackRotate(1);
            Tsl$CopyFile();
            if (Tsl$ERRORCODE()) {
                SHOWDOWNLOADMESSAGE(f, "Error copying dictation ", 24);
            } else {
                FINDLASTSLICE(f);
                // LOC:FILENAME = CLIP(LOC:TARGETPATH) & '\' & SUB(LOC:SOURCEPATH, slice + 1, LEN(CLIP(LOC:SOURCEPATH)))
                Tsl$PushString(f.SOURCEPATH, 200);
                Tsl$PushString(f.SOURCEPATH, 200);
                Tsl$StackCLIP();
                int clipped = Tsl$StackLen();
                Tsl$StackSUB(f.LASTSLICEPOSITION + 1, clipped);
                Tsl$PopString(f.FILENAME, 200);
                Tsl$PushString(f.TARGETPATH, 200);
                Tsl$StackCLIP();
                Tsl$PushString("\\", 1);
                Tsl$StackConcat();
                Tsl$PushString(f.FILENAME, 200);
                Tsl$StackConcat();
                Tsl$PopString(f.FILENAME, 200);
                Tsl$PushString(f.EXTTYPE, 4);
                Tsl$StackUPPER();
                Tsl$StackCLIP();
                Tsl$PushString("WAV", 3);
                if (!Tsl$StackCompareNEQ()) {
                    STARTTRANSCRIBER(f, kTranscriber86, sizeof kTranscriber86 - 1);
                    STARTTRANSCRIBER(f, kTranscriber, sizeof kTranscriber - 1);
                } else {
                    SHOWDOWNLOADMESSAGE(f, "Error loading dictation ", 24);
                }
            }
        }
    }
    Tsl$PushString("", 0);
    Tsl$SETCURSOR(1);
}

}  // namespace

extern "C" void T60_CALL VoxFe001_Main(void) {
    MainFrame f;
    f.GLOBALREQUEST = VoxFetch_Instance(&VoxFetch_Template.GLOBALREQUEST);
    f.GLOBALRESPONSE = VoxFetch_Instance(&VoxFetch_Template.GLOBALRESPONSE);
    Tsl$clearstr(f.SOURCEPATH, 200);
    Tsl$clearstr(f.TARGETPATH, 200);
    Tsl$clearstr(f.FROMPATH, 20);
    Tsl$clearstr(f.TOPATH, 20);
    Tsl$clearstr(f.EXTTYPE, 4);
    Tsl$clearstr(f.FILENAME, 200);
    Tsl$clearstr(f.CURRENTTAB, 80);
    f.LASTSLICEPOSITION = 0;
    f.LOCALREQUEST = f.ORIGINALREQUEST = f.LOCALRESPONSE = 0;
    f.FILESOPENED = f.WINDOWOPENED = f.WINDOWINITIALIZED = f.FORCEREFRESH = 0;
    f.WINDOW = nullptr;
    Tsl$pwopen(&f.WINDOW, "VoxFetch$VoxFe001", "P1$WINDOW", f.TARGETPATH, f.SOURCEPATH, 0);
    if (setjmp(f.EXITPOINT) == 0) {
        Tsl$PushBind(0);
        f.LOCALREQUEST = f.ORIGINALREQUEST = *f.GLOBALREQUEST;
        f.LOCALRESPONSE = 2;
        f.FORCEREFRESH = 0;
        *f.GLOBALREQUEST = 0;
        *f.GLOBALRESPONSE = 0;
        if (Tsl$KEYCODE() == 2) Tsl$SETKEYCODE(0);
        PREPAREPROCEDURE(f);
        Tsl$StartEventLoop();
        do {
            switch (Tsl$EVENT()) {
            case EVENT_REFRESH:
                f.FORCEREFRESH = 1;
                REFRESHWINDOW(f);
                break;
            case EVENT_GAINFOCUS:
                f.FORCEREFRESH = 1;
                if (!f.WINDOWINITIALIZED) {
                    INITIALIZEWINDOW(f);
                    f.WINDOWINITIALIZED = 1;
                } else {
                    REFRESHWINDOW(f);
                }
                break;
            case EVENT_OPENWINDOW:
                if (!f.WINDOWINITIALIZED) {
                    INITIALIZEWINDOW(f);
                    f.WINDOWINITIALIZED = 1;
                }
                Tsl$SELECT(FEQ_TARGETPATH_PROMPT, 0, 0);
                break;
            case EVENT_REJECTED:
                Tsl$BEEP(150, 16);
                Tsl$DISPLAY(Tsl$FIELD(), 0);
                Tsl$SELECT(Tsl$FIELD(), 0, 0);
                break;
            }
            switch (Tsl$FIELD()) {
            case FEQ_BUTTON4:
                if (Tsl$EVENT() == EVENT_ACCEPTED) DOWNLOAD(f);
                break;
            case FEQ_SOURCEPATH:
                if (Tsl$EVENT() == EVENT_ACCEPTED) {
                    f.FORCEREFRESH = 1;
                    f.LOCALREQUEST = f.ORIGINALREQUEST;
                    REFRESHWINDOW(f);
                }
                break;
            case FEQ_OKBUTTON:
                if (Tsl$EVENT() == EVENT_ACCEPTED) SYNCWINDOW(f);
                break;
            case FEQ_CANCELBUTTON:
                if (Tsl$EVENT() == EVENT_ACCEPTED) {
                    SYNCWINDOW(f);
                    Tsl$POST(EVENT_CLOSEWINDOW, 0, 0, 0);
                }
                break;
            }
        } while (!Tsl$EndEventLoop(0));
        PROCEDURERETURN(f);
    }
    Tsl$EndEventLoops(0);
    Tsl$freewindow(f.WINDOW);
}

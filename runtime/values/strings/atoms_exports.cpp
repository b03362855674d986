// atoms_exports.cpp - the exported ASTRING operations: interning, length, upper-case
// atoms and the tie lists.
#include <windows.h>

#include <cstring>

#include "kernel/faults.h"
#include "t60runx.h"
#include "values/strings/atoms.h"
#include "values/strings/locale_tables.h"

namespace t60 {
namespace {

// Interning that cannot give its atom leaves the program with a wrong value, so it is
// the runtime's memory fault rather than a quiet null.
AString intern_or_fault(const char* text, std::size_t length) {
    bool out_of_memory = false;
    AString atom = process_atoms().intern(text, length, &out_of_memory);
    if (out_of_memory) raise_internal_fault(kFaultMemory);
    return atom;
}

}  // namespace
}  // namespace t60

using namespace t60;

extern "C" {

void T60_CALL Tsl$MakeAString(const char** destination, const char* text, int length) {
    AString atom = intern_or_fault(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    if (destination) *destination = atom;
}

const char* T60_CALL Tsl$CString2AString(const char* text) {
    return intern_or_fault(text, text ? std::strlen(text) : 0);
}

int T60_CALL Tsl$AStringLen(const char* atom) { return static_cast<int>(atom_length(atom)); }

const char* T60_CALL Tsl$AStringUPPER(const char* atom) {
    AString upper = process_atoms().upper(atom, process_locale());
    if (atom && !upper) raise_internal_fault(kFaultMemory);
    return upper;
}

int T60_CALL Tsl$TIE(const char* atom, int key, int value) { return process_atoms().tie(atom, key, value); }

int T60_CALL Tsl$TIED(const char* atom, int key) { return process_atoms().tied(atom, key); }

void T60_CALL Tsl$UNTIE(const char* atom, int all_atoms, int key) {
    process_atoms().untie(atom, all_atoms != 0, key);
}

}  // extern "C"

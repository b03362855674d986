// bfloat_exports.cpp - Tsl$bstorefloat, Tsl$bloadfloat and their 4-byte forms.
#include "t60runx.h"
#include "values/typed_variables/bfloat.h"

using namespace t60;

extern "C" {

// Stores value into the 8-byte BFLOAT at destination; a null destination is left alone and nothing
// is written.
void T60_CALL Tsl$bstorefloat(void* destination, double value) {
    if (destination) store_bfloat(destination, 8, value);
}

// Reads the 8-byte BFLOAT at source; a null source yields 0.0.
double T60_CALL Tsl$bloadfloat(const void* source) { return source ? load_bfloat(source, 8) : 0.0; }

// The 4-byte forms keep the same null rules.
void T60_CALL Tsl$bstorefloat4(void* destination, double value) {
    if (destination) store_bfloat(destination, 4, value);
}

double T60_CALL Tsl$bloadfloat4(const void* source) { return source ? load_bfloat(source, 4) : 0.0; }

}  // extern "C"

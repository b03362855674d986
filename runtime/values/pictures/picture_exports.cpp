// picture_exports.cpp - the exported FORMAT and DEFORMAT operations: thin wrappers of
// PicDesc. Every descriptor and work buffer lives on the caller's stack.
#include <windows.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "t60runx.h"
#include "values/decimal/decimal_stack_access.h"
#include "values/pictures/picture.h"
#include "values/stack/value_stack_access.h"

using namespace t60;

static_assert(offsetof(PicDesc, header) == 0);
static_assert(offsetof(PicDesc, century) == 2);
static_assert(offsetof(PicDesc, format) == 3);

namespace {

// Pops the top and deformats it into out.
void pop_deformatted(const char* picture, char (&out)[PicDesc::kDeformatSize]) {
    ValueStack& stack = thread_stack();
    PicDesc pic;
    pic.Init(picture);
    StackEntry& top = pop_slot(stack);
    make_plain_string(top);
    pic.DeformatPict(out, sizeof out, top.text(), top.length);
    // The entry is released only after DeformatPict has read it, since top.text() points into the
    // popped entry; make_plain_string runs first so that text() gives plain bytes.
    release_entry(top);
}

// Deformats caller memory; without a picture (null or empty) the text is taken as it is.
void load_deformatted(const char* text, int length, const char* picture,
                      char (&out)[PicDesc::kDeformatSize]) {
    PicDesc pic;
    pic.Init(picture && *picture ? picture : nullptr);
    // A negative length is treated as empty text rather than being cast to a huge size_t.
    pic.DeformatPict(out, sizeof out, text, length > 0 ? size_t(length) : 0);
}

}  // namespace

extern "C" {

void T60_CALL Tsl$StackFORMAT(const char* picture) { format_top(thread_stack(), picture); }

void T60_CALL Tsl$StackFORMAT2(void) { format_top_by_stack_picture(thread_stack()); }

void T60_CALL Tsl$StackDEFORMAT(const char* picture) { deformat_top(thread_stack(), picture); }

void T60_CALL Tsl$StackDEFORMAT2(void) { deformat_top_by_stack_picture(thread_stack()); }

void T60_CALL Tsl$PushPictLong(const char* picture, int value) {
    PicDesc pic;
    pic.Init(picture);
    char out[PicDesc::kMaxCells];
    // The buffer is exactly the picture's width, and the width returned here is the byte count
    // pushed, so the stack entry is as long as the picture.
    int width = pic.StoreLong(out, size_t(pic.width()), value);
    push_copy(thread_stack(), out, uint32_t(width));
}

void T60_CALL Tsl$PushPictReal(const char* picture, double value) {
    PicDesc pic;
    pic.Init(picture);
    char out[PicDesc::kMaxCells];
    int width = pic.StoreReal(out, size_t(pic.width()), value);
    push_copy(thread_stack(), out, uint32_t(width));
}

// Decimal stack -1, value stack +1.
void T60_CALL Tsl$PushPictDec(const char* picture) {
    // The decimal is popped before the picture is initialised, so the decimal stack loses its top
    // even when the picture is rejected.
    DecimalEntry& value = dec_pop_slot(thread_decimal_stack());
    PicDesc pic;
    pic.Init(picture);
    char out[PicDesc::kMaxCells];
    int width = pic.StoreDec(out, size_t(pic.width()), value);
    push_copy(thread_stack(), out, uint32_t(width));
}

int T60_CALL Tsl$PopPictLong(const char* picture) {
    char out[PicDesc::kDeformatSize];
    pop_deformatted(picture, out);
    // atol reads the deformatted text; text with no leading number gives 0.
    return int(std::atol(out));
}

double T60_CALL Tsl$PopPictReal(const char* picture) {
    char out[PicDesc::kDeformatSize];
    pop_deformatted(picture, out);
    return std::atof(out);
}

void T60_CALL Tsl$pictstorelong(char* destination, int length, const char* picture, int value) {
    // A null destination or a length of zero or below writes nothing; otherwise StoreLong fills
    // exactly length bytes, blank-padding past the picture's text.
    if (!destination || length <= 0) return;
    PicDesc pic;
    pic.Init(picture);
    pic.StoreLong(destination, size_t(length), value);
}

void T60_CALL Tsl$pictstorereal(char* destination, int length, const char* picture, double value) {
    if (!destination || length <= 0) return;
    PicDesc pic;
    pic.Init(picture);
    pic.StoreReal(destination, size_t(length), value);
}

int T60_CALL Tsl$pictloadlong(const char* text, int length, const char* picture) {
    char out[PicDesc::kDeformatSize];
    load_deformatted(text, length, picture, out);
    return int(std::atol(out));
}

double T60_CALL Tsl$pictloadreal(const char* text, int length, const char* picture) {
    char out[PicDesc::kDeformatSize];
    load_deformatted(text, length, picture, out);
    return std::atof(out);
}

int T60_CALL Tsl$getpicturewidth(const char* picture) {
    PicDesc pic;
    // Init returns the picture's width, and 0 marks a rejected picture, which pictureisvalid and
    // storepict rely on.
    return pic.Init(picture);
}

int T60_CALL Tsl$pictureisvalid(const char* picture) {
    PicDesc pic;
    return pic.Init(picture) != 0;
}

void T60_CALL Tsl$checkpict(void* out, const char* picture) {
    if (!out) return;
    PicDesc pic;
    pic.Init(picture);
    // Exactly four bytes are copied, covering the header, century and format members whose offsets
    // the asserts above fix.
    std::memcpy(out, &pic, 4);
}

int T60_CALL Tsl$storepict(const char* picture) {
    PicDesc pic;
    int width = pic.Init(picture);
    if (width == 0) return 0;
    // A string picture always needs 2; any other needs 2 plus twice its width, so a width of 8
    // gives 18, and a rejected picture gives 0.
    return pic.pic_class() == kPicString ? 2 : 2 + 2 * width;
}

}  // extern "C"

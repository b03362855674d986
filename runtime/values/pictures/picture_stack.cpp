// picture_stack.cpp - FORMAT and DEFORMAT of the value stack's top. Every descriptor and
// work buffer lives on the caller's stack.
#include "values/pictures/picture.h"
#include "values/stack/value_stack.h"

namespace t60 {

namespace {

// A picture held on the stack is at most this long once clipped.
constexpr uint32_t kStackPictureLimit = 254;

// Pops the picture of the "2" forms: the entry below the value, pushed first.
void pop_stack_picture(ValueStack& stack, char (&picture)[kStackPictureLimit + 1]) {
    rotate(stack, 1);
    StackEntry& entry = pop_slot(stack);
    make_plain_string(entry);
    clipped_prefix(entry, picture, kStackPictureLimit);
    release_entry(entry);
}

}  // namespace

void format_top(ValueStack& stack, const char* picture) {
    PicDesc pic;
    pic.Init(picture);
    StackEntry& top = pop_slot(stack);
    make_plain_string(top);
    char out[PicDesc::kMaxCells];
    int width = pic.valid() ? pic.StoreText(out, size_t(pic.width()), top.text(), top.length) : 0;
    release_entry(top);
    push_copy(stack, out, uint32_t(width));
}

void deformat_top(ValueStack& stack, const char* picture) {
    PicDesc pic;
    pic.Init(picture);
    StackEntry& top = pop_slot(stack);
    make_plain_string(top);
    char out[PicDesc::kDeformatSize];
    size_t length = pic.DeformatPict(out, sizeof out, top.text(), top.length);
    release_entry(top);
    push_copy(stack, out, uint32_t(length));
}

void format_top_by_stack_picture(ValueStack& stack) {
    char picture[kStackPictureLimit + 1];
    pop_stack_picture(stack, picture);
    format_top(stack, picture);
}

void deformat_top_by_stack_picture(ValueStack& stack) {
    char picture[kStackPictureLimit + 1];
    pop_stack_picture(stack, picture);
    deformat_top(stack, picture);
}

}  // namespace t60

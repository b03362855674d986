// patterns_exports.cpp - the exported MATCH, STRPOS, QUOTE and UNQUOTE stack operations.
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "values/strings/patterns.h"

using namespace t60;

extern "C" {

int T60_CALL Tsl$StackMATCH(int mode) { return pop_match(thread_stack(), mode); }
int T60_CALL Tsl$StackSTRPOS(int mode) { return pop_strpos(thread_stack(), mode); }
void T60_CALL Tsl$StackQUOTE(int flag) { quote_top(thread_stack(), flag); }
void T60_CALL Tsl$StackUNQUOTE(void) { unquote_top(thread_stack()); }

}  // extern "C"

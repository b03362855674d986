// evaluator_test.cpp - BIND, the scopes and EVALUATE through the real exports under wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include "t60runx.h"

namespace {

struct Owned {
    TslUfo* object;
    explicit Owned(TslUfo* o) : object(o) {}
    ~Owned() { Tsl$FreeUfo(object); }
    operator TslUfo*() const { return object; }
};

void bind_variable(const char* name, TslUfo* variable) {
    Tsl$PushCString(name);
    Tsl$BindV(variable);
}

// UNBIND(name): the error code it leaves (0 when the name was bound).
int unbind(const char* name) {
    Tsl$clearerror();
    Tsl$PushCString(name);
    Tsl$UnbindV();
    return Tsl$ERRORCODE();
}

std::string error_text() {
    char message[257];
    std::string text = Tsl$ERROR(message, sizeof message);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(BindScopesExports, PopBindWithoutPushBindSets1012) {
    Tsl$clearerror();
    Tsl$PushBind(0);
    Tsl$PushBind(1);
    Tsl$PopBind();
    Tsl$PopBind();
    EXPECT_EQ(0, Tsl$ERRORCODE());
    Tsl$PopBind();
    EXPECT_EQ(1012, Tsl$ERRORCODE());
    EXPECT_EQ("Mismatched PUSHBIND/POPBIND", error_text());
}

// A procedure's scope (PUSHBIND(0)) hides what was bound outside it; a nested
// PUSHBIND(1) sees it, a nested PUSHBIND(0) does not. UNBIND follows the same walk.
TEST(BindScopesExports, VisibilityFollowsTheFlag) {
    int32_t value = 1;
    Owned variable(Tsl$Mem2Ufo(6, &value, 4, 0, 0));
    Tsl$PushBind(0);
    bind_variable("Outer", variable);
    Tsl$PushBind(0);
    bind_variable("Proc", variable);
    EXPECT_EQ(1011, unbind("Outer"));
    EXPECT_EQ("BIND has not been called for Outer", error_text());
    Tsl$PushBind(0);
    EXPECT_EQ(1011, unbind("Proc"));
    Tsl$PopBind();
    Tsl$PushBind(1);
    EXPECT_EQ(0, unbind("PROC"));   // visible, and found without regard to case
    EXPECT_EQ(1011, unbind("Proc"));
    Tsl$PopBind();
    Tsl$PopBind();
    EXPECT_EQ(0, unbind("outer"));
    Tsl$PopBind();
    EXPECT_EQ(0, Tsl$ERRORCODE());
}

TEST(BindScopesExports, PopBindAndUnbindAllReleaseTheScopesBindings) {
    int32_t value = 1;
    Owned variable(Tsl$Mem2Ufo(6, &value, 4, 0, 0));
    Tsl$PushBind(0);
    bind_variable("A", variable);
    bind_variable("B", variable);
    Tsl$UnbindA();
    EXPECT_EQ(1011, unbind("A"));
    bind_variable("C  ", variable);   // the name is clipped
    Tsl$PushBind(1);
    Tsl$PopBind();
    EXPECT_EQ(0, unbind("C"));
    bind_variable("D", variable);
    Tsl$PopBind();
    Tsl$PushBind(1);
    EXPECT_EQ(1011, unbind("D"));     // went with its scope
    Tsl$PopBind();
}

namespace {
int g_thread_code;
DWORD WINAPI foreign_thread(void*) {
    AttachThreadToTessel(0);
    Tsl$clearerror();
    Tsl$PushBind(0);
    Tsl$PopBind();
    Tsl$PopBind();   // its own scopes: none is open here
    g_thread_code = Tsl$ERRORCODE();
    return 0;
}
}  // namespace

TEST(BindScopesExports, EachThreadHasItsOwnScopes) {
    Tsl$PushBind(0);
    HANDLE thread = CreateThread(nullptr, 0, foreign_thread, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    EXPECT_EQ(1012, g_thread_code);
    Tsl$clearerror();
    Tsl$PopBind();   // the main thread's scope is still open
    EXPECT_EQ(0, Tsl$ERRORCODE());
}

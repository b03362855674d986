// evaluator_test.cpp - BIND, the scopes and EVALUATE through the real exports under wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include "t60runx.h"

namespace {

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

// registry_test.cpp - PUTREG, GETREG and DELETEREG on a scratch key of the registry.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>
#include <string>
#include "services/scratch.h"
#include "support/service_seams.h"
#include "t60runx.h"

using namespace svctest;

namespace {

// The built-ins take their root as an int, so the predefined handle is passed as its own value
// narrowed to int.
const int kCurrentUser = static_cast<int>(reinterpret_cast<intptr_t>(HKEY_CURRENT_USER));

// HKEY_CURRENT_USER\Software\T60SvcTest_<process>, removed with its tree at the end.
class ScratchKey {
public:
    // Any key left under the same name by an earlier run with this process id is deleted first, so
    // every test starts from an empty key.
    ScratchKey() : path_("Software\\T60SvcTest_" + std::to_string(GetCurrentProcessId())) {
        SHDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
        HKEY key;
        RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegCloseKey(key);
    }
    // The whole tree goes, including subkeys that a test created or left behind.
    ~ScratchKey() { SHDeleteKeyA(HKEY_CURRENT_USER, path_.c_str()); }
    const std::string& path() const { return path_; }
    // For example, scratch / "Tree\\A" names a subkey under the scratch key. An empty name gives
    // the path with a trailing backslash.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// The sentinel goes under the path, name and value, and the path ends on top. If PUTREG took
// exactly those three texts and pushed nothing, the sentinel is on top again afterwards. The int
// that PUTREG returns is passed back unchanged.
int put_reg(int root, int type, const std::string& path, const std::string& name, const std::string& value) {
    push_sentinel();
    push_arguments({path, name, value});
    int result = Tsl$PUTREG(root, type);
    EXPECT_TRUE(sentinel_on_top()) << "PUTREG " << path << " " << name;
    return result;
}

// GETREG leaves the value as one text on the stack. pop_all takes it before the sentinel check, so
// a balanced call pops the value and then the sentinel. When a type variable is given, GETREG
// writes the value's type into it.
std::string get_reg(int root, const std::string& path, const std::string& name, TslUfo* type_variable = nullptr) {
    push_sentinel();
    push_arguments({path, name});
    Tsl$GETREG(root, type_variable);
    std::string value = pop_all();
    EXPECT_TRUE(sentinel_on_top()) << "GETREG " << path << " " << name;
    return value;
}

// DELETEREG takes the path and name and must leave nothing on the stack, which the sentinel check
// shows.
void delete_reg(int root, const std::string& path, const std::string& name) {
    push_sentinel();
    push_arguments({path, name});
    Tsl$DELETEREG(root);
    EXPECT_TRUE(sentinel_on_top()) << "DELETEREG " << path << " " << name;
}

// The key is opened read-only only to learn whether it exists, then closed at once.
bool key_exists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The stored data and type of a value, read directly; type -1 when it is missing.
struct Stored {
    std::string data;
    long type = -1;
};
// The value is read with the raw API. size comes back as the stored byte count, so data keeps
// every byte, terminating NULs included (bytes("hello", 6) is "hello" plus its NUL). A missing
// key, a missing value, or a value over 256 bytes leaves type at -1.
Stored stored(const std::string& path, const std::string& name) {
    Stored out;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    char data[256];
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
        out.data.assign(data, size);
        out.type = static_cast<long>(type);
    }
    RegCloseKey(key);
    return out;
}

// Exactly data.size() bytes are written, so a string can be stored without a NUL, as in the "abc"
// row. An ASSERT here returns only from set_raw, not from the test.
void set_raw(const std::string& path, const std::string& name, DWORD type, const std::string& data) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name.c_str(), 0, type,
                                            reinterpret_cast<const BYTE*>(data.data()),
                                            static_cast<DWORD>(data.size())));
    RegCloseKey(key);
}

// The explicit size keeps embedded NULs. bytes("t", 2) is "t" followed by its terminating NUL.
std::string bytes(const char* data, size_t size) { return std::string(data, size); }

// A tree of keys with values: Tree\A\B\C, Tree\A\B2, Tree\D, and a sibling TreeSibling.
void make_tree(const ScratchKey& scratch) {
    // Tree\A\B is made only as the parent of C and has no value of its own. TreeSibling shares the
    // prefix "Tree", so deleting Tree must match whole key names and not just the start of the
    // name.
    set_raw(scratch / "Tree", "v", REG_SZ, bytes("t", 2));
    set_raw(scratch / "Tree\\A", "v", REG_SZ, bytes("a", 2));
    set_raw(scratch / "Tree\\A\\B\\C", "v", REG_SZ, bytes("c", 2));
    set_raw(scratch / "Tree\\A\\B2", "v", REG_SZ, bytes("b", 2));
    set_raw(scratch / "Tree\\D", "v", REG_SZ, bytes("d", 2));
    set_raw(scratch / "TreeSibling", "v", REG_SZ, bytes("s", 2));
}

}  // namespace

TEST(Registry, PutRegStoresTheTextByTypeAndGetRegReadsItBack) {
    ScratchKey scratch;
    struct Case {
        int type;
        std::string text;
        std::string data;   // stored bytes
        std::string read;   // GETREG's text
    };
    // Each row gives PUTREG's type number, the text given to it, the exact bytes stored, and what
    // GETREG reads back. Rows 4 and 5 show that type 3 drops trailing NULs but keeps inner ones.
    // Type 4 takes the leading digits: "12abc" is stored as 0x0C, and "-3" as 0. Type 5 is stored
    // high byte first. Type 11 keeps 2^53+1 exactly, and "12.9" becomes 12. Types 0 and 10 store
    // no bytes.
    const Case cases[] = {
        {1, "hello   ", bytes("hello", 6), "hello"},
        {2, "%PATH%;x", bytes("%PATH%;x", 9), "%PATH%;x"},
        {1, "", bytes("", 1), ""},
        {3, bytes("ab\0\0", 4), "ab", "ab"},
        {3, bytes("a\0b", 3), bytes("a\0b", 3), bytes("a\0b", 3)},
        {3, "", "", ""},
        {4, "12abc", bytes("\x0C\0\0\0", 4), "12"},
        {4, "4294967295", "\xFF\xFF\xFF\xFF", "4294967295"},
        {4, "4294967297", bytes("\x01\0\0\0", 4), "1"},   // wraps like the C conversion
        {4, "  7", bytes("\x07\0\0\0", 4), "7"},
        {4, "-3", bytes("\0\0\0\0", 4), "0"},
        {5, "1", bytes("\0\0\0\x01", 4), "1"},
        {5, "255", bytes("\0\0\0\xFF", 4), "255"},
        {7, bytes("a\0b", 3), bytes("a\0b\0\0", 5), bytes("a\0b\0\0", 5)},
        {11, "-5", "\xFB\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "-5"},
        {11, "9007199254740993", bytes("\x01\0\0\0\0\0\x20\0", 8), "9007199254740993"},
        {11, "12.9", bytes("\x0C\0\0\0\0\0\0\0", 8), "12"},
        {0, "ignored", "", ""},
        {10, "ignored", "", ""},
    };
    int32_t type = -1;
    // The variable is bound to the int32 type, so GETREG's type lands in it. It is reset to -1
    // before every read so that a missing write shows.
    TslUfo* type_variable = Tsl$Mem2Ufo(6, &type, 4, 0, 0);   // a LONG
    int index = 0;
    for (const Case& c : cases) {
        std::string name = "v" + std::to_string(index);
        // Two blanks after the path and one after the name. stored() then finds the value under
        // the bare names, which shows that trailing blanks are dropped from both.
        EXPECT_EQ(0, put_reg(kCurrentUser, c.type, scratch.path() + "  ", name + " ", c.text)) << "row " << index;
        Stored s = stored(scratch.path(), name);
        EXPECT_EQ(c.type, s.type) << "row " << index << ": " << c.text;
        EXPECT_EQ(c.data, s.data) << "row " << index << ": " << c.text;
        type = -1;
        // Different blank counts again, and the value must still be found.
        EXPECT_EQ(c.read, get_reg(kCurrentUser, scratch.path() + " ", name + "  ", type_variable)) << "row " << index;
        EXPECT_EQ(c.type, type) << "row " << index << ": the type variable";
        ++index;
    }
    type = -1;
    // A missing value gives an empty text and also sets the type variable to 0.
    EXPECT_EQ("", get_reg(kCurrentUser, scratch.path(), "missing", type_variable));
    EXPECT_EQ(0, type);
    type = -1;
    // A missing key behaves the same as a missing value.
    EXPECT_EQ("", get_reg(kCurrentUser, scratch / "NoSuchKey", "v0", type_variable));
    EXPECT_EQ(0, type);
    Tsl$FreeUfo(type_variable);
}

TEST(Registry, GetRegOfValuesWrittenByOthers) {
    ScratchKey scratch;
    struct Case {
        DWORD type;
        std::string data;
        std::string read;
    };
    // The values are written by the raw API, not by PUTREG. A REG_DWORD of only two bytes, 34 12,
    // reads as 0x1234 = 4660. A REG_SZ stops at its first NUL, so "ab\0cd\0" reads "ab". REG_QWORD
    // is read as signed, so the top byte 0x80 gives the minimum 64-bit value.
    const Case cases[] = {
        {REG_DWORD, "\xFF\xFF\xFF\xFF", "4294967295"},
        {REG_DWORD_BIG_ENDIAN, bytes("\0\0\0\xFF", 4), "255"},
        {REG_DWORD, "\x34\x12", "4660"},                  // short data reads zero-extended
        {REG_SZ, "abc", "abc"},                            // no NUL stored
        {REG_SZ, bytes("ab\0cd\0", 6), "ab"},
        {REG_EXPAND_SZ, bytes("%TEMP%\0", 7), "%TEMP%"},
        {REG_BINARY, bytes("\x01\0\x02", 3), bytes("\x01\0\x02", 3)},
        {REG_QWORD, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", "9223372036854775807"},
        {REG_QWORD, bytes("\0\0\0\0\0\0\0\x80", 8), "-9223372036854775808"},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string name = "w" + std::to_string(index);
        set_raw(scratch.path(), name, c.type, c.data);
        EXPECT_EQ(c.read, get_reg(kCurrentUser, scratch.path(), name)) << "row " << index;
        ++index;
    }
    EXPECT_EQ("", get_reg(kCurrentUser, scratch.path(), "missing"));
    EXPECT_EQ("", get_reg(kCurrentUser, scratch / "NoSuchKey", "w0"));
    // A root that is not a predefined key reads as empty, the same as a missing value.
    EXPECT_EQ("", get_reg(0x12345, scratch.path(), "w0"));
}

TEST(Registry, KeyPathsLongerThan255AreRefusedNotCut) {
    ScratchKey scratch;
    std::string path = scratch / "";
    // The path ends in a backslash, so the 'k' padding names one child key and brings the full
    // path to exactly 255 characters.
    path += std::string(255 - path.size(), 'k');
    ASSERT_EQ(255u, path.size());
    EXPECT_EQ(0, put_reg(kCurrentUser, 1, path, "v", "kept"));
    EXPECT_EQ("kept", get_reg(kCurrentUser, path, "v"));
    std::string longer = path + "\\more";
    // With "\\more" added the path has 260 characters. PUTREG returns 87 and creates nothing.
    EXPECT_EQ(87, put_reg(kCurrentUser, 1, longer, "v", "not here"));
    EXPECT_FALSE(key_exists(longer));
    // STREQ compares up to the stored NUL, so the 255-character key still holds "kept".
    EXPECT_STREQ("kept", stored(path, "v").data.c_str());
    EXPECT_EQ("", get_reg(kCurrentUser, longer, "v"));
    // The path has 259 characters. If it were cut to 255 it would name the kept key, and the empty
    // name would delete it. Both calls must leave that key and its value in place.
    delete_reg(kCurrentUser, path + "xxxx", "");
    delete_reg(kCurrentUser, path + "xxxx", "v");
    EXPECT_TRUE(key_exists(path));
    EXPECT_STREQ("kept", stored(path, "v").data.c_str());
}

TEST(Registry, PutRegReportsTheSystemsCode) {
    ScratchKey scratch;
    // The error state is set beforehand, so the check at the end can show that these calls left it
    // alone.
    Tsl$seterror(42);
    // The root value is not a valid key, and PUTREG passes on the system's nonzero code.
    EXPECT_NE(0, put_reg(0x12345, 1, scratch.path(), "v", "x"));
    // Both New and New\Deeper are created by a single call.
    EXPECT_EQ(0, put_reg(kCurrentUser, 1, scratch / "New\\Deeper", "v", "made"));
    EXPECT_EQ("made", get_reg(kCurrentUser, scratch / "New\\Deeper", "v"));
    delete_reg(kCurrentUser, scratch / "New", "");
    EXPECT_FALSE(key_exists(scratch / "New"));
    EXPECT_EQ(42, Tsl$ERRORCODE());   // none of them touches the error state
}

TEST(Registry, DeleteRegRemovesValuesAndWholeTrees) {
    ScratchKey scratch;
    make_tree(scratch);
    set_raw(scratch.path(), "Value", REG_SZ, bytes("x", 2));
    set_raw(scratch.path(), "Other", REG_SZ, bytes("y", 2));

    // The trailing blanks are dropped, so "Value" is deleted and "Other" stays.
    delete_reg(kCurrentUser, scratch.path(), "Value   ");
    EXPECT_EQ(-1, stored(scratch.path(), "Value").type);
    EXPECT_EQ(REG_SZ, stored(scratch.path(), "Other").type);
    // Deleting in a missing key or deleting a missing value changes nothing.
    delete_reg(kCurrentUser, scratch / "NoSuchKey", "Other");
    delete_reg(kCurrentUser, scratch.path(), "NoSuchValue");
    EXPECT_EQ(REG_SZ, stored(scratch.path(), "Other").type);

    delete_reg(kCurrentUser, "", "");       // nothing
    // An empty path, a lone backslash, or only blanks would name the root. DELETEREG deletes
    // nothing in those cases, and "Software" still exists afterwards.
    delete_reg(kCurrentUser, "\\", "");     // nothing, never the whole root
    delete_reg(kCurrentUser, "   ", "   ");
    EXPECT_TRUE(key_exists(scratch / "Tree\\A\\B\\C"));
    EXPECT_TRUE(key_exists("Software"));

    // An empty name deletes the key with all its subkeys. Its sibling with the same prefix, and
    // the values of its parent, stay.
    delete_reg(kCurrentUser, scratch / "Tree", "");
    EXPECT_FALSE(key_exists(scratch / "Tree"));
    EXPECT_TRUE(key_exists(scratch / "TreeSibling"));
    EXPECT_EQ(REG_SZ, stored(scratch.path(), "Other").type);

    make_tree(scratch);
    delete_reg(kCurrentUser, scratch / "Tree\\\\", "");   // trailing "\" dropped
    EXPECT_FALSE(key_exists(scratch / "Tree"));
    EXPECT_TRUE(key_exists(scratch.path()));
}

TEST(Registry, DeleteRegByTheRuntimesOwnRule) {
    ScratchKey scratch;
    make_tree(scratch);
    // The switch is turned back to 0 before the checks, so a failing expectation cannot leave the
    // rule on for later tests.
    t60_internal_own_key_delete(1);
    // B goes together with its child C, while B2, whose name starts the same way, stays.
    delete_reg(kCurrentUser, scratch / "Tree\\A\\B", "");
    EXPECT_FALSE(key_exists(scratch / "Tree\\A\\B"));
    EXPECT_TRUE(key_exists(scratch / "Tree\\A\\B2"));
    delete_reg(kCurrentUser, scratch / "Tree", "");
    // Deleting a missing key under this rule must not disturb anything.
    delete_reg(kCurrentUser, scratch / "NoSuchKey", "");
    t60_internal_own_key_delete(0);
    EXPECT_FALSE(key_exists(scratch / "Tree"));
    EXPECT_TRUE(key_exists(scratch / "TreeSibling"));

    // A key right under the root: its parent is the root itself.
    const std::string top = "T60SvcTop_" + std::to_string(GetCurrentProcessId());
    // Each rule in turn must delete a key whose parent is HKEY_CURRENT_USER itself. set_raw
    // creates the intermediate keys again on every pass.
    for (int own = 0; own <= 1; ++own) {
        set_raw(top + "\\sub\\deeper", "v", REG_SZ, bytes("x", 2));
        t60_internal_own_key_delete(own);
        delete_reg(kCurrentUser, top, "");
        t60_internal_own_key_delete(0);
        EXPECT_FALSE(key_exists(top)) << "own rule " << own;
        // This cleans up even when the rule under test left the key behind.
        SHDeleteKeyA(HKEY_CURRENT_USER, top.c_str());
    }
}

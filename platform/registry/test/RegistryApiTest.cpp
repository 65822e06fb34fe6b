/*
 * Exercises the Windows-style registry calls against an in-memory store that the fixture installs
 * for each test. Each test builds keys through the fixture helpers or the raw calls, then checks
 * return codes, out-parameters and buffer contents. The checks cover case-insensitive lookup with
 * names kept in their created case, size reporting with ERROR_MORE_DATA, enumeration order,
 * deletion rules, handle validation and access rights. The last test shows that a nested
 * ScopedMemoryRegistry starts empty and that leaving its scope brings back the outer store.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <platform/Registry.h>
#include <platform/RegistryStore.h>
#include <string>
#include <vector>

namespace {

// Because m_memory lives exactly as long as the fixture, every test starts on an empty memory
// registry and nothing it writes reaches the next test.
class RegistryApiTest : public testing::Test {
protected:
    platform::ScopedMemoryRegistry m_memory;

    // A failed create records a non-fatal failure tagged with the path and returns whatever the
    // call left in key, which starts as nullptr; disposition is passed straight through and may be
    // null.
    HKEY create(HKEY parent, const char* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key, disposition),
                  ERROR_SUCCESS)
            << path;
        return key;
    }
    // The stored size counts the terminator, so "Arial" becomes 6 bytes; ASSERT_EQ inside a void
    // helper ends only the helper, not the calling test.
    static void setString(HKEY key, const char* name, const char* text) {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(std::strlen(text) + 1)),
                  ERROR_SUCCESS);
    }
    static void setDword(HKEY key, const char* name, DWORD value) {
        ASSERT_EQ(
            RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
    }
    // Walks indexes from 0 until ERROR_NO_MORE_ITEMS; count must be reset on every pass because
    // the call overwrites it with the name length, and the check below requires that length to
    // exclude the terminator.
    static std::vector<std::string> subkeys(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD count = sizeof name;
            const LONG status = RegEnumKeyExA(key, i, name, &count, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            EXPECT_EQ(status, ERROR_SUCCESS);
            EXPECT_EQ(count, std::strlen(name));
            names.emplace_back(name);
        }
        return names;
    }
};

// Pins the numeric values of the root handles, error codes and access masks so that code relying
// on the Windows numbers keeps working.
TEST_F(RegistryApiTest, PredefinedRootsHaveTheirWindowsValues) {
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(HKEY_CLASSES_ROOT), static_cast<std::intptr_t>(INT32_MIN));
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(HKEY_CURRENT_USER), static_cast<std::intptr_t>(INT32_MIN) + 1);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(HKEY_LOCAL_MACHINE), static_cast<std::intptr_t>(INT32_MIN) + 2);
    EXPECT_EQ(ERROR_MORE_DATA, 234);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, 259);
    EXPECT_EQ(KEY_READ, 0x20019);
    EXPECT_EQ(KEY_WRITE, 0x20006);
    EXPECT_EQ(KEY_ALL_ACCESS, 0xF003F);
}

// Opening is case-insensitive, tolerates one trailing backslash and treats "" as the starting key
// itself, while a leading or doubled backslash is a bad path name.
TEST_F(RegistryApiTest, OpenReportsMissingKeysAndBadPaths) {
    HKEY made = create(HKEY_CURRENT_USER, "Software\\Maker\\Program");
    RegCloseKey(made);
    struct Case {
        const char* path;
        LONG expected;
    };
    // A single name of 256 characters, which the store refuses as an invalid parameter rather than
    // as a missing key.
    const std::string tooLong(256, 'k');
    const Case cases[] = {
        {"Software", ERROR_SUCCESS},
        {"software\\MAKER\\program", ERROR_SUCCESS},
        {"Software\\Maker\\Program\\", ERROR_SUCCESS},
        {"", ERROR_SUCCESS},
        {"Software\\Missing", ERROR_FILE_NOT_FOUND},
        {"Software\\Maker\\Program\\Section", ERROR_FILE_NOT_FOUND},
        {"Missing", ERROR_FILE_NOT_FOUND},
        {"\\Software", ERROR_BAD_PATHNAME},
        {"Software\\\\Maker", ERROR_BAD_PATHNAME},
        {"Software\\\\", ERROR_BAD_PATHNAME},
        {tooLong.c_str(), ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A non-null placeholder, so a failing call is seen to overwrite the out-handle.
        HKEY key = reinterpret_cast<HKEY>(0x1234);
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, c.path, 0, KEY_READ, &key), c.expected);
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_NE(key, nullptr);
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        } else {
            EXPECT_EQ(key, nullptr); // cleared on failure
        }
    }
    // Each hive stands alone.
    HKEY key = nullptr;
    // Keys made under HKEY_CURRENT_USER do not appear under HKEY_LOCAL_MACHINE.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Maker", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A null out-pointer is rejected before any lookup.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

// One call creates all four missing levels and reports REG_CREATED_NEW_KEY.
TEST_F(RegistryApiTest, CreateMakesEveryMissingLevelAndReportsTheDisposition) {
    DWORD disposition = 0;
    HKEY deep = create(HKEY_CURRENT_USER, "Software\\Maker\\Program\\Section", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(deep);

    // Different case and a trailing backslash reach the same key, so the disposition says it
    // already existed.
    HKEY again = create(HKEY_CURRENT_USER, "SOFTWARE\\maker\\PROGRAM\\section\\", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);

    // Names keep the case they were created with.
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &software), ERROR_SUCCESS);
    // Enumeration shows "Maker" as first created, not the "maker" spelling used by the second
    // create.
    EXPECT_EQ(subkeys(software), std::vector<std::string>{"Maker"});
    RegCloseKey(software);

    // "" gives a new handle to the same key.
    HKEY same = create(HKEY_CURRENT_USER, "", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // Even with an empty path, create hands out a fresh handle rather than returning the root
    // handle itself.
    EXPECT_NE(same, HKEY_CURRENT_USER);
    EXPECT_EQ(subkeys(same), std::vector<std::string>{"Software"});
    RegCloseKey(same);

    HKEY key = nullptr;
    // A null subkey path is refused for create, unlike the empty string above.
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_BAD_PATHNAME);
}

TEST_F(RegistryApiTest, KeysDeeperThanWindowsAllowsAreRefused) {
    // The path holds exactly QM_REG_MAX_DEPTH names, "k" plus one per loop pass; creating it
    // succeeds, and one more level below that handle is refused, so the depth counts from the
    // root, not from the handle.
    std::string path = "k";
    for (int i = 1; i < QM_REG_MAX_DEPTH; ++i)
        path += "\\k";
    HKEY key = create(HKEY_CURRENT_USER, path.c_str());
    HKEY deeper = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "one", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryApiTest, QueryFollowsTheBufferSizeRules) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Q");
    setString(key, "Text", "Arial");
    setDword(key, "Number", 0x12345678);
    const BYTE blob[3] = {0, 1, 2};
    // A zero-length binary value is stored from a non-null pointer.
    ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_BINARY, blob, 0), ERROR_SUCCESS);

    struct Case {
        const char* name;
        bool withData;
        DWORD capacity;
        LONG expected;
        DWORD expectedSize;
        DWORD expectedType;
    };
    // Each case sets the capacity, whether a data pointer is passed, and the code, size and type
    // expected back; a missing value leaves both size and the type sentinel untouched.
    const Case cases[] = {
        {"Text", true, 64, ERROR_SUCCESS, 6, REG_SZ}, // the size counts the terminator
        {"Text", true, 6, ERROR_SUCCESS, 6, REG_SZ},
        {"Text", true, 5, ERROR_MORE_DATA, 6, REG_SZ}, // no room for the terminator
        {"Text", true, 0, ERROR_MORE_DATA, 6, REG_SZ},
        {"Text", false, 0, ERROR_SUCCESS, 6, REG_SZ}, // NULL data asks for the size
        {"TEXT", false, 0, ERROR_SUCCESS, 6, REG_SZ},
        {"Number", true, 4, ERROR_SUCCESS, 4, REG_DWORD},
        {"Number", true, 3, ERROR_MORE_DATA, 4, REG_DWORD},
        {"Empty", true, 0, ERROR_SUCCESS, 0, REG_BINARY},
        {"Missing", true, 64, ERROR_FILE_NOT_FOUND, 64, 0xdead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " capacity " + std::to_string(c.capacity));
        // Filled with 0xee so any write into the buffer can be detected.
        std::vector<BYTE> buffer(64, 0xee);
        DWORD size = c.capacity;
        DWORD type = 0xdead;
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, c.withData ? buffer.data() : nullptr, &size),
                  c.expected);
        EXPECT_EQ(size, c.expectedSize);
        EXPECT_EQ(type, c.expectedType);
        // On failure, and on a size-only query, not even the first byte may be written.
        if (c.expected != ERROR_SUCCESS || !c.withData) {
            EXPECT_EQ(buffer[0], 0xee) << "the buffer must stay untouched";
        }
    }
    std::vector<BYTE> buffer(8);
    DWORD size = 8;
    ASSERT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer.data()), "Arial");
    // A data pointer without a size pointer is an invalid parameter.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, buffer.data(), nullptr),
              ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    // A non-null reserved pointer is refused.
    EXPECT_EQ(RegQueryValueExA(key, "Text", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryApiTest, ValuesKeepTheirBytesTypeAndNameCase) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\V");
    const BYTE unterminated[] = {'a', 'b'};
    // A REG_SZ set without a terminator keeps its 2 bytes; the store adds none.
    ASSERT_EQ(RegSetValueExA(key, "Raw", 0, REG_SZ, unterminated, 2), ERROR_SUCCESS);
    // An arbitrary type number is stored and returned unchanged.
    ASSERT_EQ(RegSetValueExA(key, "Odd", 0, 0x1234, unterminated, 2), ERROR_SUCCESS);
    // A null name sets the default value, which is read back below under "".
    setString(key, nullptr, "default");
    setString(key, "MiXed", "one");
    setString(key, "mixed", "two"); // the same value: the name keeps its first case

    BYTE data[16];
    DWORD size = sizeof data, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Raw", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u); // stored as given, no terminator added
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "Odd", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, 0x1234u);
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(data), "default");

    char name[16];
    DWORD nameCount = sizeof name;
    size = sizeof data;
    // Values enumerate in the order first set: Raw, Odd, the default and MiXed, so index 3 is
    // MiXed, holding the later data "two".
    ASSERT_EQ(RegEnumValueA(key, 3, name, &nameCount, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_STREQ(name, "MiXed");
    EXPECT_STREQ(reinterpret_cast<char*>(data), "two");
    // A null data pointer with a non-zero size gives ERROR_NOACCESS.
    EXPECT_EQ(RegSetValueExA(key, "Null", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    // A name one character longer than QM_REG_MAX_VALUE_NAME is refused.
    EXPECT_EQ(
        RegSetValueExA(key, std::string(QM_REG_MAX_VALUE_NAME + 1, 'v').c_str(), 0, REG_BINARY, data, 1),
        ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryApiTest, DeleteValueAndKeyFollowNtRules) {
    HKEY parent = create(HKEY_CURRENT_USER, "Software\\D\\Child\\Grandchild");
    RegCloseKey(parent);
    HKEY d = create(HKEY_CURRENT_USER, "Software\\D");
    setDword(d, "Value", 1);
    // Value names match regardless of case, so the second delete finds nothing.
    EXPECT_EQ(RegDeleteValueA(d, "VALUE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(d, "Value"), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegDeleteKeyA(d, "Child"), ERROR_ACCESS_DENIED); // it has a subkey
    EXPECT_EQ(RegDeleteKeyA(d, "Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(d, nullptr), ERROR_INVALID_PARAMETER);
    // Asking to delete a root through an empty subkey is denied.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED); // a root stays

    HKEY grandchild = nullptr;
    ASSERT_EQ(RegOpenKeyExA(d, "Child\\Grandchild", 0, KEY_ALL_ACCESS, &grandchild), ERROR_SUCCESS);
    // A multi-level subkey path is deleted case-insensitively while a handle to it is still open.
    EXPECT_EQ(RegDeleteKeyA(d, "child\\GRANDCHILD"), ERROR_SUCCESS);
    // The open handle now names a deleted key.
    DWORD size = 0;
    // The open handle is still valid to close, but queries through it report ERROR_KEY_DELETED.
    EXPECT_EQ(RegQueryValueExA(grandchild, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(grandchild), ERROR_SUCCESS);
    // With its only subkey gone, Child can now be deleted.
    EXPECT_EQ(RegDeleteKeyA(d, "Child"), ERROR_SUCCESS);
    EXPECT_TRUE(subkeys(d).empty());
    RegCloseKey(d);
}

TEST_F(RegistryApiTest, DeleteTreeRemovesEverythingBelow) {
    RegCloseKey(create(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InProcServer32"));
    RegCloseKey(create(HKEY_CLASSES_ROOT, "CLSID\\{Y}"));
    // Removes {X} together with InProcServer32 below it, matching the path case-insensitively; a
    // second call finds nothing.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "clsid\\{x}"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{X}"), ERROR_FILE_NOT_FOUND);
    HKEY clsid = create(HKEY_CLASSES_ROOT, "CLSID");
    EXPECT_EQ(subkeys(clsid), std::vector<std::string>{"{Y}"});
    setDword(clsid, "v", 1);
    // A null subkey clears every subkey and value of the key itself but keeps the key and its
    // handle usable.
    EXPECT_EQ(RegDeleteTreeA(clsid, nullptr), ERROR_SUCCESS); // empties the key itself
    EXPECT_TRUE(subkeys(clsid).empty());
    // Starts at 9 so the check proves the call wrote the count.
    DWORD values = 9;
    ASSERT_EQ(RegQueryInfoKeyA(clsid, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 0u);
    RegCloseKey(clsid);
}

TEST_F(RegistryApiTest, EnumerationOrderAndEnd) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\E");
    // Subkeys come sorted as Windows sorts them (upper case), whatever the order of creation.
    for (const char* name : {"beta", "Alpha", "A_b", "AB", "gamma"})
        RegCloseKey(create(key, name));
    // ("_" sorts after the upper-case letters, before the lower-case ones.)
    EXPECT_EQ(subkeys(key), (std::vector<std::string>{"AB", "Alpha", "A_b", "beta", "gamma"}));
    // Values come in the order they were first set.
    setDword(key, "zeta", 1);
    setDword(key, "Eta", 2);
    // Setting zeta again changes its data but not its place in the value order.
    setDword(key, "zeta", 3);
    setDword(key, "alpha", 4);
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[32];
        DWORD count = sizeof name;
        const LONG status = RegEnumValueA(key, i, name, &count, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "Eta", "alpha"}));

    char name[8];
    DWORD count = 5; // "Alpha" needs 6 with its terminator
    memset(name, 'x', sizeof name);
    // The name does not fit, so nothing is written and count keeps the capacity passed in.
    EXPECT_EQ(RegEnumKeyExA(key, 1, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(count, 5u);
    count = 6;
    EXPECT_EQ(RegEnumKeyExA(key, 1, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // On success count is the name length without the terminator.
    EXPECT_EQ(count, 5u);
    EXPECT_STREQ(name, "Alpha");
    // The short form takes a plain buffer size; index 3 is beta, and index 5 is past the five
    // subkeys.
    EXPECT_EQ(RegEnumKeyA(key, 3, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(RegEnumKeyA(key, 5, name, sizeof name), ERROR_NO_MORE_ITEMS);

    // Value enumeration: the name must fit first; then a small data buffer reports the size.
    count = 4; // "zeta" needs 5
    DWORD type = 0, size = 0;
    // The name check comes first: with only 4 characters of room the call stops there and leaves
    // count as passed.
    EXPECT_EQ(RegEnumValueA(key, 0, name, &count, nullptr, &type, nullptr, &size), ERROR_MORE_DATA);
    EXPECT_EQ(count, 4u);
    count = sizeof name;
    BYTE data[2];
    size = sizeof data;
    // With the name fitting but 2 bytes for a 4-byte DWORD, the call still fills the name and type
    // and reports the needed size.
    EXPECT_EQ(RegEnumValueA(key, 0, name, &count, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_STREQ(name, "zeta");
    EXPECT_EQ(RegEnumValueA(key, 3, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD subKeyCount = 0, maxSubKey = 0, valueCount = 0, maxName = 0, maxData = 0;
    // Maximum lengths exclude the terminator: the longest subkey names and value name have 5
    // characters and the largest data is a 4-byte DWORD.
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeyCount, &maxSubKey, nullptr, &valueCount,
                               &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeyCount, 5u);
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(valueCount, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 4u);
    RegCloseKey(key);
}

TEST_F(RegistryApiTest, HandlesAreCheckedNotFollowed) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\H");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A just-closed handle, two arbitrary numbers and nullptr; every call below must reject each
    // of them without using it.
    const HKEY bogus[] = {key, reinterpret_cast<HKEY>(0x1), reinterpret_cast<HKEY>(~std::uintptr_t{0}),
                          nullptr};
    for (HKEY handle : bogus) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(handle));
        HKEY out = nullptr;
        DWORD size = 0, value = 1;
        char name[8];
        DWORD count = sizeof name;
        EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExA(handle, "x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCreateKeyExA(handle, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(handle, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueExA(handle, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueA(handle, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyA(handle, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyExA(handle, 0, name, &count, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValueA(handle, 0, name, &count, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegFlushKey(handle), ERROR_INVALID_HANDLE);
    }
    // Handle numbers are not reused, so the closed one stays invalid after new opens.
    HKEY next = create(HKEY_CURRENT_USER, "Software\\H");
    // A new handle to the same key gets a new number.
    EXPECT_NE(next, key);
    EXPECT_EQ(RegFlushKey(next), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    RegCloseKey(next);
    // Closing a predefined root succeeds without invalidating it, as the flush after shows.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS); // predefined roots stay open
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryApiTest, AccessRightsOfTheHandleAreEnforced) {
    RegCloseKey(create(HKEY_CURRENT_USER, "Software\\A"));
    struct Case {
        REGSAM access;
        bool canQuery, canSet, canEnumerate, canCreate;
    };
    const Case cases[] = {
        {KEY_READ, true, false, true, false},         {KEY_WRITE, false, true, false, true},
        {KEY_QUERY_VALUE, true, false, false, false}, {KEY_SET_VALUE, false, true, false, false},
        {KEY_ALL_ACCESS, true, true, true, true},     {GENERIC_READ, true, false, true, false},
        {MAXIMUM_ALLOWED, true, true, true, true},
    };
    // Maps a case flag to the code expected when the right is present, and to ERROR_ACCESS_DENIED
    // otherwise.
    auto result = [](bool allowed, LONG ok) { return allowed ? ok : ERROR_ACCESS_DENIED; };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A", 0, c.access, &key), ERROR_SUCCESS);
        DWORD value = 7, size = 0;
        EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                  result(c.canSet, ERROR_SUCCESS));
        // A handle that cannot set never wrote v, and the previous case deleted it, so an allowed
        // query reports it missing.
        EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size),
                  result(c.canQuery, c.canSet ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND));
        char name[8];
        DWORD count = sizeof name;
        // Index 1000 is past the end, so an allowed enumeration gives ERROR_NO_MORE_ITEMS while a
        // forbidden one is denied first.
        EXPECT_EQ(RegEnumKeyExA(key, 1000, name, &count, nullptr, nullptr, nullptr, nullptr),
                  result(c.canEnumerate, ERROR_NO_MORE_ITEMS));
        HKEY child = nullptr;
        // A new child name per case, so every allowed create makes a key of its own.
        const std::string childName = "c" + std::to_string(serial++);
        EXPECT_EQ(RegCreateKeyExA(key, childName.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
                  result(c.canCreate, ERROR_SUCCESS));
        if (child)
            RegCloseKey(child);
        // Removes v so the next case starts without it.
        if (c.canSet)
            RegDeleteValueA(key, "v");
        RegCloseKey(key);
    }
}

TEST_F(RegistryApiTest, OldFormsWorkOnTheDefaultValue) {
    // RegSetValueA creates .ffl and sets its default value; the length 0 is passed, yet the full
    // text is read back below.
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, ".ffl", REG_SZ, "fflfile", 0), ERROR_SUCCESS);
    char text[16];
    LONG size = sizeof text;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, ".ffl", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "fflfile");
    // 8 is the 7 characters of "fflfile" plus the terminator.
    EXPECT_EQ(size, 8);
    size = 3;
    // A 3-byte capacity gives ERROR_MORE_DATA and still reports the 8 bytes needed.
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, ".ffl", text, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8);

    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "fflfile\\DefaultIcon", &created), ERROR_SUCCESS);
    size = sizeof text;
    // A key without a default value reads as an empty string of size 1 instead of failing.
    ASSERT_EQ(RegQueryValueA(created, nullptr, text, &size), ERROR_SUCCESS); // no default value: ""
    EXPECT_STREQ(text, "");
    EXPECT_EQ(size, 1);
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyA(created, nullptr, &opened), ERROR_SUCCESS);
    // With a null subkey the short open returns the same handle, so only one close is needed.
    EXPECT_EQ(opened, created); // the old form hands back the same handle
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "FFLFILE", &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    RegCloseKey(created);
    size = sizeof text;
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "nothing", text, &size), ERROR_FILE_NOT_FOUND);
    // The short set accepts only REG_SZ.
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "x", REG_DWORD, "1", 0), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryApiTest, ScopedMemoryRegistryStartsEmptyAndRestoresThePreviousStore) {
    RegCloseKey(create(HKEY_CURRENT_USER, "Software\\Outer"));
    // The fixture's scope has already switched the store to memory.
    EXPECT_TRUE(platform::RegistryStore::usingMemory());
    {
        platform::ScopedMemoryRegistry inner;
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Outer", 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Outer", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace

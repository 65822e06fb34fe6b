/*
 * Tests the Profile settings object against a memory registry. The fixture installs a memory store
 * for each test, and the tests plant raw values with the registry functions, then check what the
 * profile's read and write methods answer and leave in the store. Covered are key paths, integers,
 * strings, binary data, deletion of entries and sections, and session strings shared by profile
 * objects of one program.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <platform/Profile.h>
#include <platform/Registry.h>
#include <platform/RegistryStore.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kMaker = "Brannock Software Development";

class ProfileTest : public testing::Test {
protected:
    // Declared before m_profile, so the memory store is installed before the profile is built and
    // is restored only after it is destroyed.
    platform::ScopedMemoryRegistry m_memory;
    platform::Profile m_profile{kMaker, "Quillmere"};

    // Writes through the registry functions, not Profile, so a test can store types and sizes that
    // Profile itself would not write.
    static void setRaw(const char* path, const char* name, DWORD type, std::vector<BYTE> data) {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Opens read-only, which does not create the key.
    static bool keyExists(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
};

TEST_F(ProfileTest, SectionsLiveUnderTheMakerAndProgram) {
    EXPECT_EQ(m_profile.appKeyPath(), "Software\\Brannock Software Development\\Quillmere");
    EXPECT_EQ(m_profile.sectionKey("UI"), "Software\\Brannock Software Development\\Quillmere\\UI");
    // WriteProfileInt must store a REG_DWORD of four bytes in the section key below the program
    // key.
    ASSERT_TRUE(m_profile.WriteProfileInt("Tweak", "CheckComplete", 1));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brannock Software Development\\Quillmere\\Tweak", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD value = 0, type = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueExA(key, "CheckComplete", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);

    // With false, openSectionKey opens only an existing section and answers nullptr otherwise.
    HKEY section = m_profile.openSectionKey("Tweak", false);
    ASSERT_NE(section, nullptr);
    RegCloseKey(section);
    EXPECT_EQ(m_profile.openSectionKey("Missing", false), nullptr);
}

TEST_F(ProfileTest, AnEmptyProfileNamePutsSectionsUnderTheRegistryKey) {
    // The gallery module: registry key "Brannock Software Development\Skinwright", no profile name.
    platform::Profile gallery("Brannock Software Development\\Skinwright", "");
    // Both profiles resolve to the same key path, so a string written by one is read by the other.
    platform::Profile studio("Brannock Software Development", "Skinwright");
    ASSERT_TRUE(gallery.WriteProfileString("ObjectGallery", "Last", "chair"));
    EXPECT_EQ(studio.GetProfileString("ObjectGallery", "Last", "none"), "chair");
    EXPECT_EQ(gallery.sectionKey("ObjectGallery"),
              "Software\\Brannock Software Development\\Skinwright\\ObjectGallery");
}

TEST_F(ProfileTest, IntegersReadTheDefaultUnlessAFourByteDwordIsStored) {
    // Each planted value has a wrong type or size (a string, a two- and a five-byte dword, four
    // bytes typed binary), so only an exact four-byte REG_DWORD is read as a number.
    const std::string section = m_profile.sectionKey("RenderSettings");
    setRaw(section.c_str(), "Text", REG_SZ, {'1', 0});
    setRaw(section.c_str(), "Short", REG_DWORD, {1, 0});
    setRaw(section.c_str(), "Long", REG_DWORD, {1, 0, 0, 0, 0});
    setRaw(section.c_str(), "Bytes", REG_BINARY, {1, 0, 0, 0});
    setRaw(section.c_str(), "Minus", REG_DWORD, {0xff, 0xff, 0xff, 0xff});
    ASSERT_TRUE(m_profile.WriteProfileInt("RenderSettings", "Alpha", 76));
    struct Case {
        const char* section;
        const char* entry;
        int nDefault;
        UINT expected;
    };
    // A default of -1 comes back as 0xffffffff since the result is unsigned; a null section or
    // entry answers the default; entry names ignore case.
    const Case cases[] = {
        {"RenderSettings", "Alpha", 5, 76},  {"RenderSettings", "alpha", 5, 76},
        {"RenderSettings", "Missing", 5, 5}, {"RenderSettings", "Missing", -1, 0xffffffffu},
        {"NoSection", "Alpha", 2, 2},        {"RenderSettings", "Text", 3, 3},
        {"RenderSettings", "Short", 3, 3},   {"RenderSettings", "Long", 3, 3},
        {"RenderSettings", "Bytes", 3, 3},   {"RenderSettings", "Minus", 0, 4294967295u},
        {"RenderSettings", nullptr, 9, 9},   {nullptr, "Alpha", 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.entry ? c.entry : "(null)"));
        EXPECT_EQ(m_profile.GetProfileInt(c.section, c.entry, c.nDefault), c.expected);
    }
    // Reading created nothing.
    EXPECT_FALSE(keyExists(m_profile.sectionKey("NoSection")));
}

TEST_F(ProfileTest, StringsFollowTheClassLibrary) {
    const std::string section = m_profile.sectionKey("Paths");
    // Planted values: a string with a zero inside, one with no terminator, an expand string and a
    // dword.
    setRaw(section.c_str(), "Inner", REG_SZ, {'a', 0, 'b', 0});
    setRaw(section.c_str(), "Unterminated", REG_SZ, {'x', 'y'});
    setRaw(section.c_str(), "Expand", REG_EXPAND_SZ, {'e', 0});
    setRaw(section.c_str(), "Number", REG_DWORD, {'4', 0, 0, 0});
    ASSERT_TRUE(m_profile.WriteProfileString("Paths", "Textures", "C:\\Zor\\Textures"));
    ASSERT_TRUE(m_profile.WriteProfileString("Paths", "Blank", ""));
    const std::string big(5000, 'L');
    ASSERT_TRUE(m_profile.WriteProfileString("Paths", "Big", big.c_str()));
    struct Case {
        const char* entry;
        const char* fallback;
        std::string expected;
    };
    // Reading stops at the first zero, so "a\0b\0" gives "a"; a missing terminator still gives
    // "xy"; other types give the fallback; a null fallback gives empty text; a stored empty string
    // wins over the fallback; 5000 characters come back whole.
    const Case cases[] = {
        {"Textures", "Textures", "C:\\Zor\\Textures"},
        {"Missing", "Textures", "Textures"},
        {"Missing", nullptr, ""},
        {"Blank", "x", ""},
        {"Inner", "x", "a"},
        {"Unterminated", "x", "xy"},
        {"Expand", "x", "x"},
        {"Number", "x", "x"},
        {"Big", "x", big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(m_profile.GetProfileString("Paths", c.entry, c.fallback), c.expected);
    }
    // The value is stored with its terminator.
    HKEY key = m_profile.openSectionKey("Paths", false);
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Textures", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // The path has 15 characters, so 16 bytes are stored.
    EXPECT_EQ(size, std::strlen("C:\\Zor\\Textures") + 1);
    RegCloseKey(key);
}

TEST_F(ProfileTest, NullValueDeletesTheEntryAndNullEntryTheSection) {
    ASSERT_TRUE(m_profile.WriteProfileString("UI", "GridFontName", "Arial"));
    ASSERT_TRUE(m_profile.WriteProfileInt("UI", "GridFontHeight", 10));
    // A null value deletes only that entry; GridFontHeight stays.
    ASSERT_TRUE(m_profile.WriteProfileString("UI", "GridFontName", nullptr));
    EXPECT_EQ(m_profile.GetProfileString("UI", "GridFontName", "gone"), "gone");
    EXPECT_EQ(m_profile.GetProfileInt("UI", "GridFontHeight", 0), 10u);
    EXPECT_FALSE(m_profile.WriteProfileString("UI", "GridFontName", nullptr)); // nothing left to delete

    // A null entry deletes the section key itself, while the program key above it remains.
    ASSERT_TRUE(m_profile.WriteProfileString("UI", nullptr, nullptr));
    EXPECT_FALSE(keyExists(m_profile.sectionKey("UI")));
    EXPECT_EQ(m_profile.GetProfileInt("UI", "GridFontHeight", 3), 3u);
    EXPECT_TRUE(keyExists(m_profile.appKeyPath()));
    EXPECT_FALSE(m_profile.WriteProfileString("UI", nullptr, nullptr)); // already gone

    // A section with keys below it stays, as the registry refuses to delete it.
    RegCloseKey(m_profile.openSectionKey("Deep\\Below", true));
    EXPECT_FALSE(m_profile.WriteProfileString("Deep", nullptr, nullptr));
    EXPECT_TRUE(keyExists(m_profile.sectionKey("Deep")));
}

TEST_F(ProfileTest, BinaryValues) {
    const std::vector<BYTE> data = {0, 1, 2, 0xff, 0};
    ASSERT_TRUE(
        m_profile.WriteProfileBinary("Settings", "Blob", data.data(), static_cast<UINT>(data.size())));
    // A null pointer with length 0 stores an empty value, but a null pointer with a nonzero length
    // is refused.
    ASSERT_TRUE(m_profile.WriteProfileBinary("Settings", "None", nullptr, 0));
    ASSERT_TRUE(m_profile.WriteProfileInt("Settings", "Int", 4));
    EXPECT_FALSE(m_profile.WriteProfileBinary("Settings", "Bad", nullptr, 3));

    // Starts with other bytes so the test sees GetProfileBinary replace or empty the vector rather
    // than append to it.
    std::vector<BYTE> read = {9, 9};
    EXPECT_TRUE(m_profile.GetProfileBinary("Settings", "Blob", read));
    EXPECT_EQ(read, data);
    EXPECT_TRUE(m_profile.GetProfileBinary("Settings", "None", read));
    EXPECT_TRUE(read.empty());
    read = {9};
    // A value of another type fails and leaves the vector empty, as a missing one does.
    EXPECT_FALSE(m_profile.GetProfileBinary("Settings", "Int", read)); // another type
    EXPECT_TRUE(read.empty());
    read = {9};
    EXPECT_FALSE(m_profile.GetProfileBinary("Settings", "Missing", read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(m_profile.GetProfileBinary("Nowhere", "Blob", read));
}

TEST_F(ProfileTest, NegativeIntegersRoundTripAsUnsigned) {
    // -20 is stored as 2^32 - 20 = 0xffffffec and reads back as that unsigned number, which casts
    // back to -20.
    ASSERT_TRUE(m_profile.WriteProfileInt("Settings", "GammaRed", -20));
    EXPECT_EQ(static_cast<int>(m_profile.GetProfileInt("Settings", "GammaRed", 0)), -20);
    EXPECT_EQ(m_profile.GetProfileInt("Settings", "GammaRed", 0), 0xffffffecu);
}

} // namespace

// A session text is read instead of the stored one by every profile object of the process, is
// never stored, and ends when the entry is written.
TEST_F(ProfileTest, SessionStringsStandInForTheStoredOneUntilTheEntryIsWritten) {
    // Same maker and program in other case, so it shares session strings with m_profile.
    platform::Profile other(kMaker, "QUILLMERE"); // names compare without regard to case
    ASSERT_TRUE(m_profile.WriteProfileString("ZorFolder", "Current", "/home/me/zor"));
    // The session string is seen under any case of section and entry, but only for that entry.
    m_profile.SetSessionString("ZorFolder", "Current", "/opt/demo");
    EXPECT_EQ(m_profile.GetProfileString("ZorFolder", "Current"), "/opt/demo");
    EXPECT_EQ(other.GetProfileString("zorfolder", "CURRENT"), "/opt/demo");
    EXPECT_EQ(m_profile.GetProfileString("ZorFolder", "Other", "x"), "x");
    // A different program name sees no session string.
    EXPECT_EQ(platform::Profile(kMaker, "Packwell").GetProfileString("ZorFolder", "Current", "none"), "none");
    // The store still holds the user's own choice.
    HKEY key = m_profile.openSectionKey("ZorFolder", false);
    ASSERT_NE(key, nullptr);
    char stored[64] = {};
    DWORD type = 0, size = sizeof stored;
    ASSERT_EQ(RegQueryValueExA(key, "Current", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(stored, "/home/me/zor");

    // Cleared: the stored text again.
    m_profile.SetSessionString("ZorFolder", "Current", nullptr);
    EXPECT_EQ(m_profile.GetProfileString("ZorFolder", "Current"), "/home/me/zor");

    // A write of the entry, or of its whole section, ends the session text.
    const struct {
        const char* name;
        const char* entry;
        const char* value;
        const char* expected;
    } writes[] = {
        {"the entry written", "Current", "/home/me/new", "/home/me/new"},
        {"the entry deleted", "Current", nullptr, ""},
        {"the section deleted", nullptr, nullptr, ""},
    };
    // Each round first restores the stored text and the session string, then lets the other object
    // write, so a write from any profile of the program ends the session string; after a delete
    // the entry reads empty.
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(m_profile.WriteProfileString("ZorFolder", "Current", "/home/me/zor"));
        m_profile.SetSessionString("ZorFolder", "Current", "/opt/demo");
        other.WriteProfileString("ZorFolder", w.entry, w.value);
        EXPECT_EQ(m_profile.GetProfileString("ZorFolder", "Current"), w.expected);
    }
}

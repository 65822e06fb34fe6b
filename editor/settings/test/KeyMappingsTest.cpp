/*
 * Checks the built-in bindings, the key table against the input layer's key names and scan codes,
 * and the rules for loading codes from the profile. The fixture holds a ScopedMemoryRegistry for
 * each test's duration. It also resets the global bindings around every test, because each test
 * reads or changes that shared state.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <platform/KeyMap.h>
#include <platform/RegistryStore.h>
#include <scene/SceneProfile.h>
#include <settings/KeyMappings.h>

namespace {

class KeyMappingsTest : public ::testing::Test {
protected:
    // Reset on both sides because LoadKeyMappings keeps current codes as defaults, so one test's
    // loaded values would otherwise become the next test's result for an empty profile.
    void SetUp() override { ResetKeyMappings(); }
    void TearDown() override { ResetKeyMappings(); }
    platform::ScopedMemoryRegistry m_registry;
};

TEST_F(KeyMappingsTest, LookupByExactActionName) {
    LoadKeyMappings(); // empty profile: the built-in keys
    // The expected result is the built-in code only for an exact name; names that differ only in
    // case or by a trailing space, and the empty name, give 0.
    const struct {
        const char* action;
        WORD code;
    } cases[] = {
        {"Move Forward", 0x11},
        {"Move Backward", 0x1F},
        {"Turn Left", 0xCB},
        {"Look Down", 0xD0},
        {"Return To Editor", 0x01},
        {"Toggle Camera Light", 0x2E},
        {"move forward", 0},
        {"Move Forward ", 0},
        {"", 0},
        {"Rescan For Current Module", 0x13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(GetMappedKeyCode(c.action), c.code);
    }
    // Kept outside the loop so SCOPED_TRACE is never handed a null name.
    EXPECT_EQ(GetMappedKeyCode(nullptr), 0);
}

TEST_F(KeyMappingsTest, BuiltInVirtualKeysAgreeWithTheKeyTable) {
    LoadKeyMappings();
    // These are the built-in virtual keys in row order, so this test passes only if every built-in
    // DirectInput code is listed in the key table with that same virtual key.
    const UINT expected[kMappingCount] = {0x57, 0x53, 0x41, 0x44, 0x51, 0x5A, 0x25, 0x27, 0x26, 0x28, 0x71,
                                          0x74, 0x72, 0x45, 0x1B, 0x52, 0x31, 0x32, 0x33, 0x34, 0x43};
    for (int i = 0; i < kMappingCount; ++i) {
        SCOPED_TRACE(g_Mappings[i].lpszAction);
        EXPECT_EQ(g_Mappings[i].nVirtKey, expected[i]);
    }
}

TEST_F(KeyMappingsTest, KeyTableCodesAreTheKeyboardsScanCodes) {
    // Every entry's DirectInput code carries the name the input layer gives that code, and
    // every virtual key maps back to the same scan code.
    for (const KeyTableEntry& entry : g_KeyTable) {
        SCOPED_TRACE(entry.lpszName);
        EXPECT_STREQ(platform::input::dikName(BYTE(entry.nDIKCode)), entry.lpszDIKName);
        EXPECT_EQ(platform::input::dikFromVk(entry.nVirtKey), entry.nDIKCode);
    }
    // Spot checks pin where the groups start (letters at 0, digits at 26, function keys at 36) and
    // which entry comes last.
    EXPECT_STREQ(g_KeyTable[0].lpszName, "A");
    EXPECT_STREQ(g_KeyTable[26].lpszName, "0");
    EXPECT_STREQ(g_KeyTable[36].lpszName, "F1");
    EXPECT_STREQ(g_KeyTable[53].lpszName, "Down");
}

TEST_F(KeyMappingsTest, LoadsStoredCodesFromTheProfile) {
    const platform::Profile& profile = SceneProfile();
    profile.WriteProfileInt("RenderSettings", "Move Forward", 0x39);  // Space
    profile.WriteProfileInt("RenderSettings", "Turn Left", 0x1CB);    // no such key
    profile.WriteProfileInt("RenderSettings", "Gamma Control", 0x57); // F11
    LoadKeyMappings();

    EXPECT_EQ(g_Mappings[0].wDInputKey, 0x39);
    EXPECT_EQ(g_Mappings[0].nVirtKey, 0x20u);
    EXPECT_EQ(GetMappedKeyCode("Move Forward"), 0x39);

    // 0x1CB fits in 16 bits and is stored whole, but no table entry has that code, so the virtual
    // key is 0; the lookup still masks it down to 0xCB.
    EXPECT_EQ(g_Mappings[6].wDInputKey, 0x1CB);
    EXPECT_EQ(g_Mappings[6].nVirtKey, 0u);
    EXPECT_EQ(GetMappedKeyCode("Turn Left"), 0xCB);

    // 0x57 is F11's code in the key table, so the virtual key becomes F11's 0x7A.
    EXPECT_EQ(g_Mappings[13].nVirtKey, 0x7Au);
    // Rows without a stored value keep what they had.
    EXPECT_EQ(GetMappedKeyCode("Move Backward"), 0x1F);
    EXPECT_EQ(g_Mappings[1].nVirtKey, 0x53u);
}

TEST_F(KeyMappingsTest, StoredCodeKeepsOnlyItsLowSixteenBits) {
    // Only the low half, 0x0020, survives, and the table lists it as D.
    SceneProfile().WriteProfileInt("RenderSettings", "Strafe Left", 0x7FFF0020);
    LoadKeyMappings();
    EXPECT_EQ(g_Mappings[2].wDInputKey, 0x0020);
    EXPECT_EQ(g_Mappings[2].nVirtKey, 0x44u); // D
}

} // namespace

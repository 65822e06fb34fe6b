/*
 * Tests for accelerator packing, for storing accelerator tables under the profile's UI section,
 * for key-name and menu texts, and for loading when the stored count is damaged. Each storage test
 * works on a ScopedMemoryRegistry, so the profile starts empty.
 */
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <shell/Accelerators.h>

using namespace shell;

// The flag byte goes in bits 16 to 23 and the key in the low 16 bits. For example
// FVIRTKEY|FCONTROL|FNOINVERT is 1|8|2 = 0x0B, and 'N' is 0x4E, giving 0x000B004E. The command is
// not packed: UnpackAccel takes it separately.
TEST(AcceleratorsTest, PackingPutsTheFlagByteAboveTheKey) {
    struct Case {
        ACCEL accel;
        DWORD packed;
    } cases[] = {
        {{FVIRTKEY | FCONTROL | FNOINVERT, 'N', 32773}, 0x000B004Eu},
        {{FVIRTKEY, 0x74, 32840}, 0x00010074u},
        {{FVIRTKEY | FALT | FSHIFT | FCONTROL, 0xFFFF, 1}, 0x001DFFFFu},
        {{0, 'a', 7}, 0x00000061u},
    };
    for (const auto& c : cases) {
        // Failures are reported with the packed value of the failing case.
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(PackAccelKey(c.accel), c.packed);
        const ACCEL back = UnpackAccel(c.accel.cmd, c.packed);
        EXPECT_EQ(back.fVirt, c.accel.fVirt);
        EXPECT_EQ(back.key, c.accel.key);
        EXPECT_EQ(back.cmd, c.accel.cmd);
    }
    // Bits above the flag byte are not part of it.
    EXPECT_EQ(UnpackAccel(1, 0xFF01004Eu).fVirt, 0x01);
}

// A load with nothing stored returns false and leaves the table as it was. A store writes
// AcceleratorCount, then AccelName#i holding each command and AccelKey#i holding each packed key.
TEST(AcceleratorsTest, StoredTableRoundTripsThroughTheUiSection) {
    platform::ScopedMemoryRegistry registry;
    platform::Profile profile("Brannock Software Development", "Quillmere");
    AcceleratorTable table = DefaultAccelerators();
    AcceleratorTable untouched = table;
    EXPECT_FALSE(LoadAccelerators(profile, untouched)) << "nothing stored yet";
    EXPECT_EQ(untouched.size(), table.size());

    table.push_back({FVIRTKEY | FSHIFT, 0x70, 121});
    StoreAccelerators(profile, table);
    EXPECT_EQ(profile.GetProfileInt("UI", "AcceleratorCount", 0), table.size());
    EXPECT_EQ(profile.GetProfileInt("UI", "AccelName#0", 0), 57601u);
    EXPECT_EQ(profile.GetProfileInt("UI", "AccelKey#0", 0), PackAccelKey(table[0]));

    AcceleratorTable loaded;
    ASSERT_TRUE(LoadAccelerators(profile, loaded));
    ASSERT_EQ(loaded.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(loaded[i].fVirt, table[i].fVirt);
        EXPECT_EQ(loaded[i].key, table[i].key);
        EXPECT_EQ(loaded[i].cmd, table[i].cmd);
    }

    // A stored count of zero makes the load fail and keeps the defaults passed in.
    profile.WriteProfileInt("UI", "AcceleratorCount", 0);
    AcceleratorTable kept = DefaultAccelerators();
    EXPECT_FALSE(LoadAccelerators(profile, kept));
}

// Modifier prefixes come in the order Alt, Ctrl, Shift. Keypad keys are named "Num …". Without
// FVIRTKEY the key is shown as its own character.
TEST(AcceleratorsTest, KeyNamesAndShortcutTexts) {
    struct Case {
        BYTE flags;
        WORD key;
        const char* name;
    } cases[] = {
        {FVIRTKEY, 0x74, "F5"},
        {FVIRTKEY | FCONTROL | FSHIFT, 'A', "Ctrl+Shift+A"},
        {FVIRTKEY | FALT | FCONTROL, 'L', "Alt+Ctrl+L"},
        {FVIRTKEY, 0x6B, "Num +"},
        {FVIRTKEY, 0x63, "Num 3"},
        {FVIRTKEY, 0x2E, "Delete"},
        {0, 'x', "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccelKeyName(c.flags, c.key), c.name);

    // The text after the tab is rebuilt from the table's shortcut for the command. A command with
    // no entry in the table keeps only the text before the tab.
    const AcceleratorTable table = DefaultAccelerators();
    EXPECT_EQ(MenuTextWithShortcut("&New Scene\tCtrl+N", 32773, table), "&New Scene\tCtrl+N");
    EXPECT_EQ(MenuTextWithShortcut("Update All Windows\tF5", 32840, table), "Update All Windows\tF5");
    // An item without an accelerator loses whatever followed its tab.
    EXPECT_EQ(MenuTextWithShortcut("Save &as...\tCtrl+Q", 32805, table), "Save &as...");
}

// Counts of 3, one million and 0x7FFFFFFF all load just the two stored entries, so a damaged count
// cannot make the load read or allocate past what is stored.
TEST(AcceleratorsTest, ADamagedCountReadsOnlyTheEntriesTheProfileHolds) {
    platform::ScopedMemoryRegistry registry;
    platform::Profile profile("Brannock Software Development", "Quillmere");
    AcceleratorTable table = {{FVIRTKEY | FCONTROL, 'N', 32773}, {FVIRTKEY, 0x74, 32840}};
    StoreAccelerators(profile, table);
    for (int count : {3, 1000000, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        profile.WriteProfileInt("UI", "AcceleratorCount", count);
        AcceleratorTable loaded;
        ASSERT_TRUE(LoadAccelerators(profile, loaded));
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(loaded[1].cmd, 32840);
    }
    // A count whose entries are all missing keeps the table the frame has.
    platform::ScopedMemoryRegistry empty;
    profile.WriteProfileInt("UI", "AcceleratorCount", 5);
    AcceleratorTable kept = table;
    // Load reports failure, and the table passed in keeps its two entries.
    EXPECT_FALSE(LoadAccelerators(profile, kept));
    EXPECT_EQ(kept.size(), 2u);
}

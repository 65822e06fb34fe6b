/*
 * Checks how tool records are kept in the profile's "UI" section and how they become Tools menu
 * command ids. StoreTools writes a "NumTools" count and per-tool keys ending in a two-digit index.
 * LoadTools and LoadTool read those keys back. ToolMenuSlots gives consecutive ids from
 * ID_TOOL_FIRST to tools that have a command. ToolIndexForCommand and ToolReachableFromMenu map
 * ids and indices back through those slots. Each profile test builds a ScopedMemoryRegistry before
 * its Profile.
 */
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <shell/MenuLayout.h>
#include <shell/ToolStore.h>

using namespace shell;

namespace {
// Sets only name and command and leaves every other field at its default, so the flags read back
// false (see the "Second" record).
ToolRecord tool(const std::string& name, const std::string& command) {
    ToolRecord t;
    t.name = name;
    t.command = command;
    return t;
}
} // namespace

TEST(ToolStoreTest, ToolsRoundTripThroughTheUiSection) {
    platform::ScopedMemoryRegistry registry;
    platform::Profile profile("Brannock Software Development", "Quillmere");
    EXPECT_TRUE(LoadTools(profile).empty());
    // Fields in declaration order: name, command, arguments, folder, description, prompt,
    // minimize. The field-by-field checks after loading rely on this order.
    ToolRecord full{"Viewer", "/usr/bin/viewer", "${TARGETFILE}.${TARGETEXT}", "/tmp", "Shows it", true,
                    true};
    StoreTools(profile, {full, tool("Second", "")});
    // The count includes "Second", whose command is empty: storage keeps tools without a command,
    // and only the menu skips them.
    EXPECT_EQ(profile.GetProfileInt("UI", "NumTools", 0), 2u);
    EXPECT_EQ(profile.GetProfileString("UI", "Tool_Cmd00", ""), "/usr/bin/viewer");
    // The minimize flag is stored as the integer 1 under this key.
    EXPECT_EQ(profile.GetProfileInt("UI", "Tool_MinimizeHalvorn00", 0), 1u);
    const auto loaded = LoadTools(profile);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].arguments, full.arguments);
    EXPECT_EQ(loaded[0].folder, "/tmp");
    EXPECT_EQ(loaded[0].description, "Shows it");
    EXPECT_TRUE(loaded[0].prompt);
    EXPECT_TRUE(loaded[0].minimize);
    EXPECT_EQ(loaded[1].name, "Second");
    EXPECT_FALSE(loaded[1].prompt);

    // Only a stored 1 sets a flag.
    profile.WriteProfileInt("UI", "Tool_Prompt00", 2);
    // The stored value 2 is not 1, so prompt reads back false.
    EXPECT_FALSE(LoadTool(profile, 0).prompt);

    // A shorter list leaves the later index's values behind, unread.
    StoreTools(profile, {tool("Only", "/bin/true")});
    EXPECT_EQ(LoadTools(profile).size(), 1u);
    // NumTools is rewritten to 1, but index 01's keys are not removed; LoadTools stops at the
    // count, so they are never read.
    EXPECT_EQ(profile.GetProfileString("UI", "Tool_Name01", ""), "Second");
}

TEST(ToolStoreTest, ADamagedToolCountIsBoundedByTheStoredTools) {
    platform::ScopedMemoryRegistry registry;
    platform::Profile profile("Brannock Software Development", "Quillmere");
    StoreTools(profile, {tool("A", "/a"), tool("B", "/b"), tool("C", "/c")});
    // Forces the count far beyond what exists; loading still yields only the three tools actually
    // stored.
    profile.WriteProfileInt("UI", "NumTools", 0x7FFFFFFF);
    EXPECT_EQ(LoadTools(profile).size(), 3u);
}

TEST(ToolStoreTest, MenuIdsAndTheHandlerAgreeWhenCommandsAreMissing) {
    // Stored: A, (no command), C, (no command), E. The menu shows A, C, E with consecutive ids,
    // and each id runs the tool it shows.
    const std::vector<ToolRecord> tools = {tool("A", "/a"), tool("B", ""), tool("C", "/c"), tool("D", ""),
                                           tool("E", "/e")};
    // B and D have empty commands, so they get no slot. A, C and E take ID_TOOL_FIRST, +1 and +2,
    // and keep their store indices 0, 2 and 4.
    const auto menuSlots = ToolMenuSlots(tools);
    ASSERT_EQ(menuSlots.size(), 3u);
    const struct {
        UINT id;
        int index;
        const char* name;
    } expected[] = {{ID_TOOL_FIRST, 0, "A"}, {ID_TOOL_FIRST + 1, 2, "C"}, {ID_TOOL_FIRST + 2, 4, "E"}};
    for (std::size_t i = 0; i < menuSlots.size(); ++i) {
        EXPECT_EQ(menuSlots[i].id, expected[i].id);
        EXPECT_EQ(menuSlots[i].toolIndex, expected[i].index);
        EXPECT_EQ(menuSlots[i].name, expected[i].name);
        EXPECT_EQ(ToolIndexForCommand(menuSlots, expected[i].id), expected[i].index);
    }
    // One past the last slot's id maps to no tool.
    EXPECT_FALSE(ToolIndexForCommand(menuSlots, ID_TOOL_FIRST + 3));
    EXPECT_FALSE(ToolReachableFromMenu(tools, 1));
    EXPECT_TRUE(ToolReachableFromMenu(tools, 4));
}

TEST(ToolStoreTest, ToolsBeyondTheIdRangeHaveNoMenuItem) {
    std::vector<ToolRecord> tools;
    // Every tool has a command, so only the id range limits the slots: the first kToolCommandCount
    // tools get ids, and the last id is ID_TOOL_LAST.
    for (int i = 0; i < kToolCommandCount + 3; ++i)
        tools.push_back(tool("T" + std::to_string(i), "/t"));
    const auto menuSlots = ToolMenuSlots(tools);
    ASSERT_EQ(menuSlots.size(), static_cast<std::size_t>(kToolCommandCount));
    EXPECT_EQ(menuSlots.back().id, ID_TOOL_LAST);
    EXPECT_TRUE(ToolReachableFromMenu(tools, kToolCommandCount - 1));
    EXPECT_FALSE(ToolReachableFromMenu(tools, kToolCommandCount));
}

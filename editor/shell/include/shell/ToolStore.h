#pragma once

// The designer's external tools as the profile's "UI" section keeps them ("NumTools",
// "Tool_Name%02d", "Tool_Cmd%02d", "Tool_Arg%02d", "Tool_Dir%02d", "Tool_Prompt%02d",
// "Tool_MinimizeHalvorn%02d", "Tool_Description%02d"), and which Tools menu command runs
// which stored tool.

#include <optional>
#include <platform/Profile.h>
#include <platform/WinUser.h>
#include <string>
#include <vector>

namespace shell {

struct ToolRecord {
    std::string name;
    std::string command;
    std::string arguments;
    std::string folder;
    std::string description;
    bool prompt = false;   // ask for the arguments before starting
    bool minimize = false; // minimise the main window before starting
};

// The Tools menu has room for this many tools (commands 32862 to 32880).
inline constexpr int kToolCommandCount = 19;

// Tool `index` of the profile (empty texts and clear flags for values that are absent; a flag
// is set only by a stored 1).
ToolRecord LoadTool(const platform::Profile& profile, int index);
// Every stored tool, "NumTools" of them. A count larger than what the profile holds is
// bounded: reading stops after the last index that has any value stored.
std::vector<ToolRecord> LoadTools(const platform::Profile& profile);
// Writes "NumTools" and every tool under its index. Values of an earlier, longer list stay
// behind the new count, unread.
void StoreTools(const platform::Profile& profile, const std::vector<ToolRecord>& tools);

// One Tools menu item: its command id and the index of the stored tool it runs.
struct ToolMenuSlot {
    UINT id;
    int toolIndex;
    std::string name;
};
// The menu items for a tool list: tools with a command, in stored order, each with the next
// id; a tool without a command gets no item (and no id). Tools beyond the id range get none.
std::vector<ToolMenuSlot> ToolMenuSlots(const std::vector<ToolRecord>& tools);
// The stored index a command id means in those slots; nothing for an id without a tool.
std::optional<int> ToolIndexForCommand(const std::vector<ToolMenuSlot>& slots, UINT id);
// Whether stored tool `index` has a place in the Tools menu (a tool without a command or
// beyond the id range has none).
bool ToolReachableFromMenu(const std::vector<ToolRecord>& tools, int index);

} // namespace shell

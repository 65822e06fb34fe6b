/*
 * Reads and writes the tool list as numbered keys in the profile's "UI" section, and maps the
 * tools to menu command ids. Every field of tool i uses its own key name followed by a two-digit
 * index. LoadTools bounds the stored count by the indexes that actually hold data. StoreTools
 * writes the count and then every field of each tool. ToolMenuSlots hands out consecutive command
 * ids, and the two lookups search that list.
 */
#include <cstdio>
#include <shell/MenuLayout.h>
#include <shell/ToolStore.h>

namespace shell {

namespace {

constexpr const char* kSection = "UI";
// Two defaults no stored text can equal both of tell a stored value from an absent one.
constexpr const char* kAbsentA = "\x01";
constexpr const char* kAbsentB = "\x02";

// "%02d" pads to two digits: index 5 gives "Tool_Name05", while index 123 gives "Tool_Name123".
// snprintf cuts off any name longer than the buffer.
std::string key(const char* pattern, int index) {
    char name[48];
    std::snprintf(name, sizeof name, pattern, index);
    return name;
}

// Each key is read twice with different defaults. A key counts as stored when either read returns
// something other than the default it was given.
bool hasAnyValue(const platform::Profile& profile, int index) {
    for (const char* pattern :
         {"Tool_Name%02d", "Tool_Cmd%02d", "Tool_Arg%02d", "Tool_Dir%02d", "Tool_Description%02d"}) {
        const std::string k = key(pattern, index);
        if (profile.GetProfileString(kSection, k.c_str(), kAbsentA) != kAbsentA ||
            profile.GetProfileString(kSection, k.c_str(), kAbsentB) != kAbsentB)
            return true;
    }
    for (const char* pattern : {"Tool_Prompt%02d", "Tool_MinimizeHalvorn%02d"}) {
        const std::string k = key(pattern, index);
        // The integer defaults are compared in their UINT form.
        if (profile.GetProfileInt(kSection, k.c_str(), -7) != UINT(-7) ||
            profile.GetProfileInt(kSection, k.c_str(), -9) != UINT(-9))
            return true;
    }
    return false;
}

} // namespace

ToolRecord LoadTool(const platform::Profile& profile, int index) {
    auto text = [&](const char* pattern) {
        return profile.GetProfileString(kSection, key(pattern, index).c_str(), "");
    };
    auto flag = [&](const char* pattern) {
        // Only a stored 1 counts as set; any other value reads as false.
        return profile.GetProfileInt(kSection, key(pattern, index).c_str(), 0) == 1;
    };
    ToolRecord tool;
    tool.name = text("Tool_Name%02d");
    tool.command = text("Tool_Cmd%02d");
    tool.arguments = text("Tool_Arg%02d");
    tool.folder = text("Tool_Dir%02d");
    tool.description = text("Tool_Description%02d");
    tool.prompt = flag("Tool_Prompt%02d");
    tool.minimize = flag("Tool_MinimizeHalvorn%02d");
    return tool;
}

std::vector<ToolRecord> LoadTools(const platform::Profile& profile) {
    // A missing count, or one that is zero or negative, gives an empty list.
    const int count = static_cast<int>(profile.GetProfileInt(kSection, "NumTools", 0));
    std::vector<ToolRecord> tools;
    if (count <= 0)
        return tools;
    // A damaged count must not make a million reads: the stored tools end at the last index
    // that holds anything (a gap of one tool with nothing stored is allowed for).
    int last = -1;
    // Example: count 10 with data at indexes 0, 1 and 3. last becomes 0, then 1, stays 1 at index
    // 2, and becomes 3 at index 3. Indexes 4 and 5 are empty, and the loop stops at 6 because 6 >
    // 3 + 2. stored is 4, and tool 2 loads as a blank record.
    for (int i = 0; i < count && i <= last + 2; ++i)
        if (hasAnyValue(profile, i))
            last = i;
    // When no index holds anything, last stays -1 and nothing is loaded.
    const int stored = std::min(count, last + 1);
    tools.reserve(static_cast<std::size_t>(stored));
    for (int i = 0; i < stored; ++i)
        tools.push_back(LoadTool(profile, i));
    return tools;
}

void StoreTools(const platform::Profile& profile, const std::vector<ToolRecord>& tools) {
    profile.WriteProfileInt(kSection, "NumTools", static_cast<int>(tools.size()));
    // The index is the vector position, so the stored order is the order in which the tools come
    // back.
    for (std::size_t n = 0; n < tools.size(); ++n) {
        const int i = static_cast<int>(n);
        const ToolRecord& t = tools[n];
        profile.WriteProfileString(kSection, key("Tool_Name%02d", i).c_str(), t.name.c_str());
        profile.WriteProfileString(kSection, key("Tool_Cmd%02d", i).c_str(), t.command.c_str());
        profile.WriteProfileString(kSection, key("Tool_Arg%02d", i).c_str(), t.arguments.c_str());
        profile.WriteProfileString(kSection, key("Tool_Dir%02d", i).c_str(), t.folder.c_str());
        profile.WriteProfileInt(kSection, key("Tool_Prompt%02d", i).c_str(), t.prompt ? 1 : 0);
        profile.WriteProfileInt(kSection, key("Tool_MinimizeHalvorn%02d", i).c_str(), t.minimize ? 1 : 0);
        profile.WriteProfileString(kSection, key("Tool_Description%02d", i).c_str(), t.description.c_str());
    }
}

// A tool with no command gets no id and uses none up; toolIndex keeps the tool's position. For [A,
// no command, B], ID_TOOL_FIRST maps to 0 and the next id maps to 2. Tools beyond ID_TOOL_LAST are
// left out.
std::vector<ToolMenuSlot> ToolMenuSlots(const std::vector<ToolRecord>& tools) {
    std::vector<ToolMenuSlot> menuSlots;
    UINT id = ID_TOOL_FIRST;
    for (std::size_t i = 0; i < tools.size() && id <= ID_TOOL_LAST; ++i) {
        if (tools[i].command.empty())
            continue;
        menuSlots.push_back({id++, static_cast<int>(i), tools[i].name});
    }
    return menuSlots;
}

// Ids that are not in the slots give nullopt.
std::optional<int> ToolIndexForCommand(const std::vector<ToolMenuSlot>& menuSlots, UINT id) {
    for (const ToolMenuSlot& slot : menuSlots)
        if (slot.id == id)
            return slot.toolIndex;
    return std::nullopt;
}

// Rebuilds the slots on every call. A tool with no command, or one past the last id, is not
// reachable.
bool ToolReachableFromMenu(const std::vector<ToolRecord>& tools, int index) {
    for (const ToolMenuSlot& slot : ToolMenuSlots(tools))
        if (slot.toolIndex == index)
            return true;
    return false;
}

} // namespace shell

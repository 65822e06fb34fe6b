#pragma once

// The window menu (resource 128), the two toolbars (128 and 238) and the "Select mode" popup
// (177) as tables, with the command names the keyboard page and the scripted driver use.

#include <commands/CommandIds.h>
#include <platform/WinUser.h>
#include <string>
#include <vector>

namespace shell {

struct MenuEntry {
    UINT id = 0; // 0 with no text: a separator
    const char* text = nullptr;
    std::vector<MenuEntry> items; // not empty: a popup
    bool separator() const { return id == 0 && !text; }
    bool popup() const { return !items.empty(); }
};

struct ToolbarButton {
    UINT id = 0;                // 0: a separator
    const char* icon = nullptr; // the name of the button's image in the editor's icon set
    const char* tip = nullptr;
    bool dropDown = false;
};

inline constexpr int kRecentFileCount = 5;

const std::vector<MenuEntry>& MainMenuLayout();
// The View menu's "Projection" popup (the active pane's projection is checked).
const MenuEntry& ProjectionPopup();
const std::vector<MenuEntry>& SelectModeMenu();
const std::vector<ToolbarButton>& MainToolbarButtons();
const std::vector<ToolbarButton>& ModeBarButtons();

// The menu images: command id and icon name, in the order of the frame's image strip.
struct MenuImage {
    UINT id;
    const char* icon;
};
const std::vector<MenuImage>& MenuImages();

// The prompts the status bar shows while a menu item is highlighted.
struct CommandPrompt {
    UINT id;
    const char* text;
};
const std::vector<CommandPrompt>& CommandPrompts();

// "FileNewScene" for "&New Scene\tCtrl+N" under "&File": the popup's and the item's text
// without "&", blanks and "...", cut before the tab.
std::string CommandName(const std::string& popupText, const std::string& itemText);
// The id of a command named that way (compared without regard to case); 0 for none.
UINT CommandIdByName(const std::string& name);

} // namespace shell

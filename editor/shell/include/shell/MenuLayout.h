#pragma once

// The window menu (resource 128), the two toolbars (128 and 238) and the "Select mode" popup
// (177) as tables, with the command names the keyboard page and the scripted driver use.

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

// Command ids the frame and the application handle themselves.
enum : UINT {
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_FILE_MRU_FILE1 = 57616,
    ID_TIP_OF_THE_DAY = 121,
    ID_HOMEPAGE = 32897,
    ID_BUG_REPORT = 32900,
    ID_SITE_FIRST = 32970,
    ID_SITE_LAST = 32973,
    ID_TOOL_FIRST = 32862,
    ID_TOOL_LAST = 32880,
    ID_CUSTOMIZE = 32882,
    ID_START_ZOR = 32974,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_MODEBAR = 32892,
    ID_VIEW_SCENEBAR = 32893,
    ID_SELECT_MODE_DROPDOWN = 32830,
    ID_INDICATOR_SELECTION = 32850,
    ID_INDICATOR_X = 32833,
    ID_INDICATOR_Y = 32834,
    ID_INDICATOR_Z = 32835,
};

inline constexpr int kRecentFileCount = 5;

const std::vector<MenuEntry>& MainMenuLayout();
const std::vector<MenuEntry>& SelectModeMenu();
const std::vector<ToolbarButton>& MainToolbarButtons();
const std::vector<ToolbarButton>& ModeBarButtons();

// The menu images: command id and icon name, in the order of the frame's image strip.
struct MenuImage {
    UINT id;
    const char* icon;
};
const std::vector<MenuImage>& MenuImages();

// "FileNewScene" for "&New Scene\tCtrl+N" under "&File": the popup's and the item's text
// without "&", blanks and "...", cut before the tab.
std::string CommandName(const std::string& popupText, const std::string& itemText);
// The id of a command named that way (compared without regard to case); 0 for none.
UINT CommandIdByName(const std::string& name);

} // namespace shell

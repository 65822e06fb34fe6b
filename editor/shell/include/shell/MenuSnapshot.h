#pragma once

// The window menu as the customize sheet reads it: the top-level items with their texts and,
// one level deep, the items of their popups with their texts (shortcut part included) and
// command ids. Taken from the live menu bar, so the Tools menu's tools are in it.

#include <platform/WinUser.h>
#include <string>
#include <vector>

class QMenuBar;

namespace shell {

struct MenuSnapshot {
    struct Item {
        std::string text; // "&New Scene\tCtrl+N"
        UINT id = 0;      // 0: a sub-popup, which has no command of its own
    };
    struct Popup {
        std::string text; // "&File"
        std::vector<Item> items;
    };
    std::vector<Popup> popups;

    static MenuSnapshot FromMenuBar(const QMenuBar* bar);
};

// "&File|&New Scene" for a command: the first top-level item whose popup holds it, "|", and
// the item's text cut before its tab; "unknown" when no popup holds it.
std::string CommandMenuPath(const MenuSnapshot& menu, UINT command);

} // namespace shell

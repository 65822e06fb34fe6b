#pragma once

// The frame's accelerator table: the built-in table, and the copy stored in the profile's
// "UI" section ("AcceleratorCount", "AccelName#%d" = command id, "AccelKey#%d" = flag byte
// shifted left by 16, or-ed with the 16-bit key code).

#include <platform/Profile.h>
#include <platform/WinUser.h>
#include <string>
#include <vector>

namespace shell {

using AcceleratorTable = std::vector<ACCEL>;

DWORD PackAccelKey(const ACCEL& accel);
ACCEL UnpackAccel(WORD command, DWORD packed);

// The table the program is built with.
AcceleratorTable DefaultAccelerators();

// The stored table; false (and `table` untouched) when none is stored (count 0 or absent).
bool LoadAccelerators(const platform::Profile& profile, AcceleratorTable& table);
void StoreAccelerators(const platform::Profile& profile, const AcceleratorTable& table);

// "Alt+", "Ctrl+", "Shift+" and the key's name ("F5", "Num +", a letter), as menus show it.
std::string AccelKeyName(BYTE flags, WORD key);
// The menu text with its shortcut part replaced: cut before the first tab, then a tab and
// the name of the first accelerator of the command (nothing when it has none).
std::string MenuTextWithShortcut(const std::string& text, UINT command, const AcceleratorTable& table);

} // namespace shell

/*
 * Keeps the frame's keyboard shortcuts: a default table, loading and storing them in the profile's
 * "UI" section, and the names menus show for them. Each entry is stored as two integers under its
 * index, the command and the packed key. LoadAccelerators reads back what StoreAccelerators wrote.
 * AccelKeyName turns an entry into the text MenuTextWithShortcut puts after a tab in a menu item.
 */
#include <commands/CommandIds.h>
#include <cstdio>
#include <shell/Accelerators.h>

namespace shell {

namespace {
constexpr const char* kSection = "UI";

struct KeyName {
    WORD key;
    const char* name;
};
// Names for virtual keys that are neither letters, digits, numpad digits nor function keys; a key
// not listed here falls through to its low byte as a character.
const KeyName kKeyNames[] = {
    {0x08, "Backspace"},   {0x09, "Tab"},          {0x0C, "Clear"},         {0x0D, "Return"},
    {0x1B, "Escape"},      {0x1C, "Convert"},      {0x1D, "Nonconvert"},    {0x1E, "Accept"},
    {0x1F, "ModeChange"},  {0x20, "Space"},        {0x21, "Prior"},         {0x22, "Next"},
    {0x23, "End"},         {0x24, "Home"},         {0x25, "Left Arrow"},    {0x26, "Up Arrow"},
    {0x27, "Right Arrow"}, {0x28, "Down Arrow"},   {0x29, "Select"},        {0x2A, "Print"},
    {0x2B, "Execute"},     {0x2C, "Snapshot"},     {0x2D, "Insert"},        {0x2E, "Delete"},
    {0x2F, "Help"},        {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x6A, "Num *"},
    {0x6B, "Num +"},       {0x6D, "Num -"},        {0x6F, "Num /"},         {0x90, "Num Lock"},
    {0x91, "Scroll Lock"},
};

std::string indexed(const char* pattern, int i) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}
} // namespace

// Flags in bits 16 to 23, key in the low 16 bits: Ctrl+S with FVIRTKEY|FNOINVERT|FCONTROL (0x0B)
// and 'S' (0x53) packs to 0x000B0053. UnpackAccel reverses this.
DWORD PackAccelKey(const ACCEL& accel) {
    return (DWORD(accel.fVirt) << 16) | accel.key;
}

ACCEL UnpackAccel(WORD command, DWORD packed) {
    ACCEL a{};
    a.fVirt = static_cast<BYTE>((packed >> 16) & 0xFF);
    a.key = static_cast<WORD>(packed & 0xFFFF);
    a.cmd = command;
    return a;
}

AcceleratorTable DefaultAccelerators() {
    const BYTE v = FVIRTKEY | FNOINVERT;
    return {
        {BYTE(v | FCONTROL), 'O', ID_FILE_OPEN},
        {BYTE(v | FCONTROL), 'S', ID_FILE_SAVE},
        {BYTE(v | FCONTROL), 'N', ID_FILE_NEW_SCENE},
        {v, 0x77 /* F8 */, ID_VIEW_MAXIMIZE},
        {BYTE(v | FALT), 0x71 /* F2 */, ID_VIEW_WIREFRAME},
        {BYTE(v | FALT), 0x70 /* F1 */, ID_VIEW_COMPLETESCENE},
        {BYTE(v | FALT), 0x72 /* F3 */, ID_VIEW_FULLLIGHTING},
        {BYTE(v | FALT), 0x74 /* F5 */, ID_VIEW_FULLTEXTURING},
        {BYTE(v | FCONTROL | FALT), 'L', ID_VIEW_LOCKCAMERA},
        {v, 0x72 /* F3 */, ID_VIEW_CAMERALIGHTS},
        {v, 0x74 /* F5 */, ID_VIEW_UPDATEALL},
        {BYTE(v | FALT), 0x76 /* F7 */, ID_EDIT_SETTINGS},
        {v, 0x78 /* F9 */, ID_FULLSCREEN_PREVIEW},
        {BYTE(v | FCONTROL), 'Q', ID_GAME_NAVIGATION},
        {BYTE(v | FALT), '1', ID_ZOOM_MODE},
        {BYTE(v | FALT), '2', ID_PAN_MODE},
        {BYTE(v | FALT), '3', ID_SELECT_MODE},
        {BYTE(v | FALT), '4', ID_ROTATE_MODE},
        {BYTE(v | FCONTROL | FSHIFT), 'F', ID_FIELD_OF_VIEW},
        {BYTE(v | FCONTROL), 'M', ID_MOVE_SELECTION},
        {BYTE(v | FCONTROL), 'R', ID_ROTATE_SELECTION},
    };
}

// Returns false and leaves `table` untouched when the count is absent or not positive, or when
// index 0 holds nothing.
bool LoadAccelerators(const platform::Profile& profile, AcceleratorTable& table) {
    const int count = static_cast<int>(profile.GetProfileInt(kSection, "AcceleratorCount", 0));
    if (count <= 0)
        return false;
    // The count is bounded by the entries the profile holds: a damaged count reads up to the
    // first index with neither value stored, never a table of billions of entries.
    AcceleratorTable loaded;
    for (int i = 0; i < count; ++i) {
        const std::string name = indexed("AccelName#%d", i), key = indexed("AccelKey#%d", i);
        // Asking twice with different defaults tells a stored value from an absent one whatever it
        // holds: an absent name returns each default, while a stored -1 still differs from -2.
        const bool stored = profile.GetProfileInt(kSection, name.c_str(), -1) != UINT(-1) ||
                            profile.GetProfileInt(kSection, name.c_str(), -2) != UINT(-2) ||
                            profile.GetProfileInt(kSection, key.c_str(), -1) != UINT(-1) ||
                            profile.GetProfileInt(kSection, key.c_str(), -2) != UINT(-2);
        if (!stored)
            break;
        const UINT command = profile.GetProfileInt(kSection, name.c_str(), 0);
        const UINT packed = profile.GetProfileInt(kSection, key.c_str(), 0);
        loaded.push_back(UnpackAccel(static_cast<WORD>(command), packed));
    }
    // A count whose first entry is missing yields nothing, so the caller keeps its current table.
    if (loaded.empty())
        return false;
    table = std::move(loaded);
    return true;
}

// Entries of an earlier, longer table stay in the profile past the new count; loading stops at the
// count, so they are never read.
void StoreAccelerators(const platform::Profile& profile, const AcceleratorTable& table) {
    profile.WriteProfileInt(kSection, "AcceleratorCount", static_cast<int>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int n = static_cast<int>(i);
        profile.WriteProfileInt(kSection, indexed("AccelName#%d", n).c_str(), table[i].cmd);
        profile.WriteProfileInt(kSection, indexed("AccelKey#%d", n).c_str(),
                                static_cast<int>(PackAccelKey(table[i])));
    }
}

// Modifiers always come in the order Alt, Ctrl, Shift: FALT|FCONTROL with 'L' gives "Alt+Ctrl+L".
std::string AccelKeyName(BYTE flags, WORD key) {
    std::string name;
    if (flags & FALT)
        name += "Alt+";
    if (flags & FCONTROL)
        name += "Ctrl+";
    if (flags & FSHIFT)
        name += "Shift+";
    if (flags & FVIRTKEY) {
        // Numpad digits 0x60 to 0x69 read "Num 0" to "Num 9".
        if (key >= 0x60 && key <= 0x69)
            return name + "Num " + char('0' + (key - 0x60));
        // 0x70 to 0x87 are F1 to F24: 0x77 gives "F8".
        if (key >= 0x70 && key <= 0x87)
            return name + "F" + std::to_string(key - 0x6F);
        for (const KeyName& k : kKeyNames)
            if (k.key == key)
                return name + k.name;
    }
    // A key without the virtual flag, or with no name above, is shown as its low byte.
    return name + static_cast<char>(key & 0xFF);
}

std::string MenuTextWithShortcut(const std::string& text, UINT command, const AcceleratorTable& table) {
    // Any shortcut text already after the tab is dropped, and the first table entry for the
    // command supplies the new one; with no entry the item shows no shortcut.
    std::string out = text.substr(0, text.find('\t'));
    for (const ACCEL& a : table)
        if (a.cmd == command)
            return out + "\t" + AccelKeyName(a.fVirt, a.key);
    return out;
}

} // namespace shell

/*
 * Keeps the game-mode bindings in a global array that starts as a copy of a private built-in
 * table, beside a constant table of assignable keys that pairs each virtual key with its
 * DirectInput code. LoadKeyMappings overwrites each binding's DirectInput code from the profile
 * and recomputes its virtual key by searching the key table. GetMappedKeyCode searches the
 * bindings by exact action name, and ResetKeyMappings copies the built-in rows back. All three
 * share g_Mappings, so a lookup sees whatever the last load or reset left.
 */
#include <cstring>
#include <scene/SceneProfile.h>
#include <settings/KeyMappings.h>

namespace {

// Serves as both the initial contents of g_Mappings and the source for ResetKeyMappings. Each
// row's virtual key is the one the key table pairs with its DirectInput code, which a load after a
// reset reproduces.
constexpr KeyMapping kBuiltInMappings[kMappingCount] = {
    {"Move Forward", 0x57, 0x11},
    {"Move Backward", 0x53, 0x1F},
    {"Strafe Left", 0x41, 0x1E},
    {"Strafe Right", 0x44, 0x20},
    {"Move Up", 0x51, 0x10},
    {"Move Down", 0x5A, 0x2C},
    {"Turn Left", 0x25, 0xCB},
    {"Turn Right", 0x27, 0xCD},
    {"Look Up", 0x26, 0xC8},
    {"Look Down", 0x28, 0xD0},
    {"Wireframe Mode", 0x71, 0x3C},
    {"Full Texturing Mode", 0x74, 0x3F},
    {"Full Lighting Mode", 0x72, 0x3D},
    {"Gamma Control", 0x45, 0x12},
    {"Return To Editor", 0x1B, 0x01},
    {"Rescan For Current Module", 0x52, 0x13},
    {"Toggle Objects", 0x31, 0x02},
    {"Toggle Modules", 0x32, 0x03},
    {"Toggle Static Lights", 0x33, 0x04},
    {"Toggle Dynamic Lights", 0x34, 0x05},
    {"Toggle Camera Light", 0x43, 0x2E},
};

} // namespace

// Copied element by element because a C array cannot be initialised from another array; the row
// order here is the order tests index by.
KeyMapping g_Mappings[kMappingCount] = {
    kBuiltInMappings[0],  kBuiltInMappings[1],  kBuiltInMappings[2],  kBuiltInMappings[3],
    kBuiltInMappings[4],  kBuiltInMappings[5],  kBuiltInMappings[6],  kBuiltInMappings[7],
    kBuiltInMappings[8],  kBuiltInMappings[9],  kBuiltInMappings[10], kBuiltInMappings[11],
    kBuiltInMappings[12], kBuiltInMappings[13], kBuiltInMappings[14], kBuiltInMappings[15],
    kBuiltInMappings[16], kBuiltInMappings[17], kBuiltInMappings[18], kBuiltInMappings[19],
    kBuiltInMappings[20],
};

// Letters A to Z fill indexes 0 to 25, digits 0 to 9 fill 26 to 35, F1 to F12 fill 36 to 47, then
// come Space, Escape and the four arrows at 48 to 53.
const KeyTableEntry g_KeyTable[kKeyTableCount] = {
    {"A", 0x41, "DIK_A", 0x1E},         {"B", 0x42, "DIK_B", 0x30},
    {"C", 0x43, "DIK_C", 0x2E},         {"D", 0x44, "DIK_D", 0x20},
    {"E", 0x45, "DIK_E", 0x12},         {"F", 0x46, "DIK_F", 0x21},
    {"G", 0x47, "DIK_G", 0x22},         {"H", 0x48, "DIK_H", 0x23},
    {"I", 0x49, "DIK_I", 0x17},         {"J", 0x4A, "DIK_J", 0x24},
    {"K", 0x4B, "DIK_K", 0x25},         {"L", 0x4C, "DIK_L", 0x26},
    {"M", 0x4D, "DIK_M", 0x32},         {"N", 0x4E, "DIK_N", 0x31},
    {"O", 0x4F, "DIK_O", 0x18},         {"P", 0x50, "DIK_P", 0x19},
    {"Q", 0x51, "DIK_Q", 0x10},         {"R", 0x52, "DIK_R", 0x13},
    {"S", 0x53, "DIK_S", 0x1F},         {"T", 0x54, "DIK_T", 0x14},
    {"U", 0x55, "DIK_U", 0x16},         {"V", 0x56, "DIK_V", 0x2F},
    {"W", 0x57, "DIK_W", 0x11},         {"X", 0x58, "DIK_X", 0x2D},
    {"Y", 0x59, "DIK_Y", 0x15},         {"Z", 0x5A, "DIK_Z", 0x2C},
    {"0", 0x30, "DIK_0", 0x0B},         {"1", 0x31, "DIK_1", 0x02},
    {"2", 0x32, "DIK_2", 0x03},         {"3", 0x33, "DIK_3", 0x04},
    {"4", 0x34, "DIK_4", 0x05},         {"5", 0x35, "DIK_5", 0x06},
    {"6", 0x36, "DIK_6", 0x07},         {"7", 0x37, "DIK_7", 0x08},
    {"8", 0x38, "DIK_8", 0x09},         {"9", 0x39, "DIK_9", 0x0A},
    {"F1", 0x70, "DIK_F1", 0x3B},       {"F2", 0x71, "DIK_F2", 0x3C},
    {"F3", 0x72, "DIK_F3", 0x3D},       {"F4", 0x73, "DIK_F4", 0x3E},
    {"F5", 0x74, "DIK_F5", 0x3F},       {"F6", 0x75, "DIK_F6", 0x40},
    {"F7", 0x76, "DIK_F7", 0x41},       {"F8", 0x77, "DIK_F8", 0x42},
    {"F9", 0x78, "DIK_F9", 0x43},       {"F10", 0x79, "DIK_F10", 0x44},
    {"F11", 0x7A, "DIK_F11", 0x57},     {"F12", 0x7B, "DIK_F12", 0x58},
    {"Space", 0x20, "DIK_SPACE", 0x39}, {"Escape", 0x1B, "DIK_ESCAPE", 0x01},
    {"Left", 0x25, "DIK_LEFT", 0xCB},   {"Right", 0x27, "DIK_RIGHT", 0xCD},
    {"Up", 0x26, "DIK_UP", 0xC8},       {"Down", 0x28, "DIK_DOWN", 0xD0},
};

void LoadKeyMappings() {
    const platform::Profile& profile = SceneProfile();
    for (KeyMapping& mapping : g_Mappings) {
        // The binding's current code is the default, so an action with no stored value keeps what
        // it had: after a reset that is the built-in key, after an earlier load the earlier value.
        const UINT stored = profile.GetProfileInt("RenderSettings", mapping.lpszAction, mapping.wDInputKey);
        // A stored 0x7FFF0020 becomes 0x0020, while 0x1CB fits and stays whole, so it matches no
        // table entry.
        mapping.wDInputKey = static_cast<std::uint16_t>(stored & 0xFFFF);
        // Cleared before the search so that a code absent from the table leaves 0 instead of the
        // previous virtual key.
        mapping.nVirtKey = 0;
        for (const KeyTableEntry& entry : g_KeyTable) {
            if (entry.nDIKCode == mapping.wDInputKey) {
                mapping.nVirtKey = entry.nVirtKey;
                break;
            }
        }
    }
}

WORD GetMappedKeyCode(const char* lpszAction) {
    // A null name matches no action and is never passed to strcmp.
    if (!lpszAction)
        return 0;
    for (const KeyMapping& mapping : g_Mappings) {
        if (std::strcmp(mapping.lpszAction, lpszAction) == 0)
            return static_cast<WORD>(mapping.wDInputKey & 0xFF);
    }
    // Reached for any name without an exact match, such as a different case, a trailing space or
    // the empty string.
    return 0;
}

// Restores both codes of every row, which undoes any earlier load.
void ResetKeyMappings() {
    for (int i = 0; i < kMappingCount; ++i)
        g_Mappings[i] = kBuiltInMappings[i];
}

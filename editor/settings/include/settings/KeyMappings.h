#pragma once

// The game-mode key assignments: 21 named actions, each bound to one key, the fixed table of
// the 54 keys that may be assigned, their loading from the profile and the lookup of an
// action's key by name.

#include <cstdint>
#include <platform/WinTypes.h>

struct KeyMapping {
    const char* lpszAction;
    std::uint32_t nVirtKey;   // Windows virtual key
    std::uint16_t wDInputKey; // DirectInput key code
};

struct KeyTableEntry {
    const char* lpszName;
    std::uint32_t nVirtKey;
    const char* lpszDIKName;
    std::uint32_t nDIKCode;
};

inline constexpr int kMappingCount = 21;
inline constexpr int kKeyTableCount = 54;

extern KeyMapping g_Mappings[kMappingCount];
extern const KeyTableEntry g_KeyTable[kKeyTableCount];

// Reads every action's code from "RenderSettings" (the current code as default), keeps its
// low 16 bits and derives the virtual key from the key table (0 for a code not in it).
void LoadKeyMappings();
// The low byte of the action's DirectInput code; 0 for an unknown action (names compare
// exactly, case included).
WORD GetMappedKeyCode(const char* lpszAction);
// Puts the built-in keys back (for a fresh start in tests and a "defaults" button).
void ResetKeyMappings();

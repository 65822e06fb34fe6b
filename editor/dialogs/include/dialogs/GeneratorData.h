#pragma once

// The record the four pages of the generator sheet share. The generator commands fill it from
// a spawn point (or with the defaults of a new generator) and encode it back after OK.

#include <cstdint>
#include <string>

inline constexpr int kGeneratorWeightCount = 15;

struct GENERATORDATA {
    std::uint32_t dwType = 0;          // NPC type, index in the type list
    std::uint32_t dwTexture = 0;       // 1 "Original", 0 "Random"
    std::uint32_t dwMarineSubtype = 0; // value of the marine subtype table
    std::uint32_t dwAmmo = 500;        // sentry-gun ammunition
    std::uint16_t wActiveTime = 0;     // Mechanoid active time (0 = default)
    std::uint16_t wModuleRange = 0;    // Mechanoid module range (0 = default)
    std::uint16_t wPrimaryWeapon = 0;  // index in the Tharok weapon list
    std::uint16_t wSecondaryWeapon = 1;
    std::uint8_t bEasy = 1, bMedium = 1, bHard = 1;
    std::uint8_t bStartInactive = 0;
    std::uint8_t bMultiMarine = 1, bMultiVessid = 1, bMultiTharok = 1;
    std::string strName = "New Generator"; // as the level holds it (the game's code page)
    std::uint8_t bCustomRates = 0;
    std::uint8_t bCustomLimits = 0;
    std::uint32_t dwRate = 0;
    std::uint32_t dwRateIncrease = 0;
    std::uint32_t dwLimit = 0;
    std::uint32_t dwWeights[kGeneratorWeightCount] = {};
};

// The largest values the stored layout keeps exactly: the active time is stored in steps of
// 5 in one byte, the module range in one byte, the ammunition in two bytes.
inline constexpr std::uint32_t kMaxActiveTime = 255 * 5;
inline constexpr std::uint32_t kActiveTimeStep = 5;
inline constexpr std::uint32_t kMaxModuleRange = 255;
inline constexpr std::uint32_t kMaxAmmo = 65535;

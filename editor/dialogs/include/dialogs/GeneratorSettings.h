#pragma once

// "Generator Properties": the sheet that edits one generator (spawn point) through the shared
// GENERATORDATA record. The pages copy the record into their controls when they become current
// and back when they are left.

#include <dialogs/GeneratorData.h>
#include <dialogs/ItemSheet.h>

namespace dialogs {

class CGeneratorGeneralPage;
class CGeneratorExtendedPage;
class CGeneratorRatesNLimitsPage;
class CGeneratorWeightingsPage;

class CGeneratorSettings : public CItemSheet {
public:
    explicit CGeneratorSettings(QWidget* parent = nullptr);

    CGeneratorGeneralPage* m_pGeneral = nullptr;
    CGeneratorExtendedPage* m_pExtended = nullptr;
    CGeneratorRatesNLimitsPage* m_pRates = nullptr;
    CGeneratorWeightingsPage* m_pWeightings = nullptr;
    GENERATORDATA m_Data;
};

// The lists of the pages, index = stored value (types, Tharok weapons) or with their values.
inline constexpr const char* kGeneratorTypeNames[] = {
    "Multiplayer",   "Vessid",       "Tharok", "Clasper", "Mechanoid",
    "Tharok-Vessid", "Vessid-Queen", "Marine", "Gorvant", "Sentry Gun"};
inline constexpr const char* kTharokWeaponNames[] = {"Pistol", "Hookfang", "Glarebolt", "Staff"};
struct MARINESUBTYPE {
    const char* pszName;
    std::uint32_t dwValue;
};
inline constexpr MARINESUBTYPE kMarineSubtypes[] = {
    {"Thrummer", 0},
    {"Pistol", 5},
    {"Brakkard", 10},
    {"Grendade Launcher", 20},
    {"Civilian - Shotgun 1", 30},
    {"Civilian - Shotgun 2", 31},
    {"Civilian - Shotgun 3", 32},
    {"Civilian - Pistol 1", 40},
    {"Civilian - Pistol 2", 41},
    {"Flamethrower", 50},
    {"Vexlar", 60},
    {"Minigun", 70},
    {"Civilian - Molotov", 80},
    {"Civilian - Scientist 1", 90},
    {"Civilian - Scientist 2", 91},
    {"Civilian - Flamer", 100},
    {"Civilian - Unarmed", 110},
    {"Android", 120},
};
// The weight slot of each name of the Weightings page.
inline constexpr const char* kWeightSlotNames[kGeneratorWeightCount] = {
    "Vessid",           "Flame Civilian",  "Flame Marine",   "Grenade Marine",  "Minigun Marine",
    "Molotov Civilian", "Pistol Civilian", "Pistol Marine",  "Gorvant",         "Tharok-Vessid",
    "Thrummer Marine",  "Vexlar Marine",   "Shotgun Marine", "Brakkard Marine", "Unarmed Civilian"};

} // namespace dialogs

/*
 * Pairs each choice shown in a settings list with the values stored for it in the profile: nValue
 * normally and nMagValue when the mag flag is passed. ChoiceRowOf maps a stored value to its row,
 * and ChoiceValueOf maps a row back to a value. Each ListTexts array has as many rows as the table
 * of the same name.
 */
#include <dialogs/SettingsChoiceTables.h>

const SettingsChoice g_AlphaOpTable[9] = {
    {"Texture Only", 2, 2},  {"Modulate", 4, 4},   {"Modulate 2x", 5, 5},
    {"Modulate 4x", 6, 6},   {"Add (*)", 7, 7},    {"Add signed", 8, 8},
    {"Add signed 2x", 9, 9}, {"Subtract", 10, 10}, {"Add smooth", 11, 11},
};
const SettingsChoice g_TextureBlendingTable[10] = {
    {"Texture Only", 2, 2}, {"Material Only", 3, 3}, {"Modulate", 4, 4},   {"Modulate 2x", 5, 5},
    {"Modulate 4x", 6, 6},  {"Add", 7, 7},           {"Add signed", 8, 8}, {"Add signed 2x", 9, 9},
    {"Subtract", 10, 10},   {"Add smooth", 11, 11},
};
const SettingsChoice g_ZFuncTable[8] = {
    {"never", 1, 1},
    {"less", 2, 2},
    {"equal", 3, 3},
    {"less or equal (*)", 4, 4},
    {"greater", 5, 5},
    {"not equal", 6, 6},
    {"greater or equal", 7, 7},
    {"always", 8, 8},
};
// The list offers "anisotropic" as a fourth mip filter, which Direct3D has no mip constant
// for: it stores the anisotropic filter constant so the choice is shown again next time;
// no reader takes the mip filter from the profile.
const SettingsChoice g_MipMapFilterTable[4] = {
    {"None", 1, 1},
    {"Point", 2, 2},
    {"Linear", 3, 3},
    {"Anisotropic", 5, 5},
};
// This is the only table whose two values differ. Anisotropic stores 3 normally and 5 with mag, so
// ChoiceRowOf(table, 5, true) gives row 2 while ChoiceRowOf(table, 5, false) gives 3, the
// not-found result.
const SettingsChoice g_TexFilterTable[3] = {
    {"Point", 1, 1},
    {"Linear", 2, 2},
    {"Anisotropic", 3, 5},
};

const char* const g_AlphaOpListTexts[9] = {"texture only(*)", "modulate", "modulate 2x",
                                           "modulate 4x",     "add",      "add signed",
                                           "add signed 2x",   "subtract", "add smooth"};
const char* const g_TextureBlendingListTexts[10] = {
    "texture only", "material only", "modulate(*)",   "modulate 2x", "modulate 4x",
    "add",          "add signed",    "add signed 2x", "subtract",    "add smooth"};
const char* const g_ZFuncListTexts[8] = {
    "never", "less", "equal", "less or equal (*)", "greater", "not equal", "greater or equal", "always"};
const char* const g_MipMapFilterListTexts[4] = {"none", "point", "linear(*)", "anisotropic"};
const char* const g_TexFilterListTexts[3] = {"Point", "Linear", "Anisotropic(*)"};

// The first matching row wins. A value with no row returns table.size(), one past the last row;
// for example, a stored 0 in g_ZFuncTable gives 8.
int ChoiceRowOf(std::span<const SettingsChoice> table, int stored, bool mag) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if ((mag ? table[i].nMagValue : table[i].nValue) == stored)
            return int(i);
    return int(table.size());
}

// A row below 0 or at or past the end gives no value, and that includes the not-found row that
// ChoiceRowOf returns.
std::optional<int> ChoiceValueOf(std::span<const SettingsChoice> table, int row, bool mag) {
    if (row < 0 || std::size_t(row) >= table.size())
        return std::nullopt;
    return mag ? table[std::size_t(row)].nMagValue : table[std::size_t(row)].nValue;
}

#pragma once

// The lists of the engine pages and the Direct3D constants their rows store. A stored value
// is searched in its table's rows only; a value that matches no row selects the row of the
// value's default instead, so a list never points past its table and OK never stores a
// constant that was not offered.

#include <cstddef>
#include <span>

struct SettingsChoice {
    const char* lpszText;
    int nValue;    // the stored constant (the minification one for the filter table)
    int nMagValue; // the filter table's magnification constant; else equal to nValue
};

extern const SettingsChoice g_AlphaOpTable[9];
extern const SettingsChoice g_TextureBlendingTable[10];
extern const SettingsChoice g_ZFuncTable[8];
extern const SettingsChoice g_MipMapFilterTable[4];
extern const SettingsChoice g_TexFilterTable[3];

// The list texts, in row order.
extern const char* const g_AlphaOpListTexts[9];
extern const char* const g_TextureBlendingListTexts[10];
extern const char* const g_ZFuncListTexts[8];
extern const char* const g_MipMapFilterListTexts[4];
extern const char* const g_TexFilterListTexts[3];

// The row whose constant is `stored` (the magnification column when `mag`); the row of
// `fallback` when none matches; 0 when that matches none either.
int ChoiceRowOf(std::span<const SettingsChoice> table, int stored, int fallback, bool mag = false);
// The constant of `row`; the constant of the default row for a row outside the table.
int ChoiceValueOf(std::span<const SettingsChoice> table, int row, int fallback, bool mag = false);

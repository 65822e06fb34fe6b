#pragma once

// The lists of the engine pages and the Direct3D constants their rows store. A stored value
// is searched in its table's rows only; a value that matches no row leaves its list without a
// selection, and OK then keeps the stored value as it is (the designer chose nothing), so a
// value put there by hand is neither hidden behind another row nor replaced unasked.

#include <cstddef>
#include <optional>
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

// The row whose constant is `stored` (the magnification column when `mag`); the row count
// (one past the last row) when none matches.
int ChoiceRowOf(std::span<const SettingsChoice> table, int stored, bool mag = false);
// The constant of `row`; none for a row outside the table (a list without a selection).
std::optional<int> ChoiceValueOf(std::span<const SettingsChoice> table, int row, bool mag = false);

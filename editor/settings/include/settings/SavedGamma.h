#pragma once

// The display's gamma as the profile keeps it: three values ("Settings" "GammaRed",
// "GammaGreen", "GammaBlue", -20 to 20), each giving its channel's exponent 1.25 + 0.05 x
// value. The ramps change only the pictures the view presents.

#include <platform/DirectDraw.h>
#include <platform/WinUser.h>

// Posted to the main window when the gamma dialog over game mode closes, so the view takes
// its input devices back.
inline constexpr UINT WM_USER_GAMMACLOSED = WM_USER + 10;

struct SavedGamma {
    int nRed = 0, nGreen = 0, nBlue = 0;

    static SavedGamma Read();
    void Write() const;
    // The ramp of the three values (the gamma control's formula).
    DDGAMMARAMP Ramp() const;
};

// Applies the stored values to the surface's gamma control. Takes over the caller's
// reference to the surface (released on every path); false without a surface or without a
// gamma control.
bool ApplySavedGamma(IDirectDrawSurface7* pSurface);

#include <algorithm>
#include <cmath>
#include <scene/SceneProfile.h>
#include <settings/SavedGamma.h>

namespace {

int clampGamma(UINT stored) {
    return std::clamp(int(stored), -20, 20);
}

// The same arithmetic as the gamma dialog's curve control, so the ramp that game mode
// starts with is the one the dialog showed.
void fillChannel(int value, WORD* out) {
    const float exponent = 1.25f + float(value * 0.05);
    for (int i = 0; i < 256; ++i) {
        const float x = float(i) * (1.0f / 256.0f);
        const double v = 65536.0 * std::pow(double(x), double(exponent));
        out[i] = WORD(std::min(v, 65535.0));
    }
}

} // namespace

// Values outside -20 to 20 (a hand-edited profile) are kept to the dialog's range, so an
// exponent never reaches zero or below.
SavedGamma SavedGamma::Read() {
    const platform::Profile& profile = SceneProfile();
    SavedGamma g;
    g.nRed = clampGamma(profile.GetProfileInt("Settings", "GammaRed", 0));
    g.nGreen = clampGamma(profile.GetProfileInt("Settings", "GammaGreen", 0));
    g.nBlue = clampGamma(profile.GetProfileInt("Settings", "GammaBlue", 0));
    return g;
}

void SavedGamma::Write() const {
    const platform::Profile& profile = SceneProfile();
    profile.WriteProfileInt("Settings", "GammaRed", nRed);
    profile.WriteProfileInt("Settings", "GammaBlue", nBlue);
    profile.WriteProfileInt("Settings", "GammaGreen", nGreen);
}

DDGAMMARAMP SavedGamma::Ramp() const {
    DDGAMMARAMP ramp{};
    fillChannel(nRed, ramp.red);
    fillChannel(nGreen, ramp.green);
    fillChannel(nBlue, ramp.blue);
    return ramp;
}

bool ApplySavedGamma(IDirectDrawSurface7* pSurface) {
    if (!pSurface)
        return false;
    IDirectDrawGammaControl* gamma = nullptr;
    if (FAILED(pSurface->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma))) ||
        !gamma) {
        pSurface->Release();
        return false;
    }
    const DDGAMMARAMP ramp = SavedGamma::Read().Ramp();
    gamma->SetGammaRamp(0, &ramp);
    gamma->Release();
    pSurface->Release();
    return true;
}

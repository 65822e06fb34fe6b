#pragma once

// The gamma curves of the display: red, green and blue ramps computed from three exponent
// offsets, handed to the display's gamma control (which applies them to the pictures the
// view presents, never to the desktop) and drawn as three curves.

#include <QWidget>
#include <platform/DirectDraw.h>

namespace uikit {

class CGammaCtrl : public QWidget {
public:
    explicit CGammaCtrl(IDirectDrawGammaControl* pGamma = nullptr);
    ~CGammaCtrl() override;

    // "qxgammactrl", once.
    static bool RegisterWndClass();

    // Made over dialog item nID of pParent, with id nID + 1; FALSE without a parent, without
    // a gamma control or without such an item.
    BOOL CreateFromItem(UINT nID, QWidget* pParent);

    // Replaces the gamma control and reads its current ramp.
    void SetGammaControl(IDirectDrawGammaControl* pGamma);

    void SetRedGamma(float offset);
    void SetGreenGamma(float offset);
    void SetBlueGamma(float offset);

    const DDGAMMARAMP& Ramp() const { return m_ramp; }

    // value[i] = 65536 x (i / 256) ^ (1.25 + offset), truncated. An exponent of zero or below
    // (or not a number) gives the flat ramp at full scale instead of an overflow or NaN.
    static void ComputeChannel(float offset, WORD* values);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Recompute();

    DDGAMMARAMP m_ramp{};
    float m_fRed = 0;
    float m_fBlue = 0;
    float m_fGreen = 0;
    IDirectDrawGammaControl* m_pGamma = nullptr;
};

} // namespace uikit

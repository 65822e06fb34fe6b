/*
 * A white widget that holds a reference-counted gamma control and builds a 256-entry power curve
 * for each colour channel from red, green and blue offsets. It pushes the ramp to the gamma
 * control and plots the three curves. SetGammaControl loads the device's current ramp. Each colour
 * setter runs Recompute, which rewrites all three channels from the stored offsets and so replaces
 * whatever the device ramp held.
 */
#include <QPainter>
#include <cmath>
#include <platform/DialogTemplate.h>
#include <uikit/GammaCtrl.h>
#include <uikit/WindowClassRegistry.h>

namespace uikit {

CGammaCtrl::CGammaCtrl(IDirectDrawGammaControl* pGamma) : m_pGamma(pGamma) {
    // The widget holds its own reference, released in the destructor or on replacement.
    if (m_pGamma)
        m_pGamma->AddRef();
    RegisterWndClass();
    setObjectName("qxgammactrl");
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setCursor(Qt::CrossCursor);
}

CGammaCtrl::~CGammaCtrl() {
    if (m_pGamma)
        m_pGamma->Release();
}

bool CGammaCtrl::RegisterWndClass() {
    return WindowClassRegistry::Register("qxgammactrl", CS_BYTEALIGNCLIENT | CS_NOCLOSE | CS_OWNDC |
                                                            CS_HREDRAW | CS_VREDRAW);
}

BOOL CGammaCtrl::CreateFromItem(UINT nID, QWidget* pParent) {
    // Without a gamma control, nothing is placed.
    if (!pParent || !m_pGamma)
        return FALSE;
    QWidget* item = platform::ui::controlById(pParent, static_cast<int>(nID));
    if (!item)
        return FALSE;
    setParent(pParent);
    setGeometry(item->geometry());
    // The widget takes id nID+1 and is raised over the item, which keeps nID and stays where it
    // is.
    platform::ui::setControlId(this, static_cast<int>(nID + 1));
    raise();
    show();
    return TRUE;
}

void CGammaCtrl::SetGammaControl(IDirectDrawGammaControl* pGamma) {
    // AddRef comes before Release, so passing the same pointer again never drops its last
    // reference.
    if (pGamma)
        pGamma->AddRef();
    if (m_pGamma)
        m_pGamma->Release();
    m_pGamma = pGamma;
    if (m_pGamma)
        m_pGamma->GetGammaRamp(0, &m_ramp);
}

void CGammaCtrl::ComputeChannel(float offset, WORD* values) {
    // The exponent is 1.25 + offset; an offset at or below -1.25, or NaN, gives a flat 0xFFFF
    // channel.
    const float exponent = 1.25f + offset;
    for (int i = 0; i < 256; ++i) {
        if (!(exponent > 0)) {
            values[i] = 0xFFFF;
            continue;
        }
        // x runs 0..255/256 and 65536·x^e is capped at 65535. With offset -0.25, e = 1 and i = 128
        // gives 32768.
        const float x = static_cast<float>(i) * (1.0f / 256.0f);
        const double v = 65536.0 * std::pow(static_cast<double>(x), static_cast<double>(exponent));
        values[i] = static_cast<WORD>(std::min(v, 65535.0));
    }
}

void CGammaCtrl::Recompute() {
    ComputeChannel(m_fRed, m_ramp.red);
    ComputeChannel(m_fGreen, m_ramp.green);
    ComputeChannel(m_fBlue, m_ramp.blue);
    if (m_pGamma)
        m_pGamma->SetGammaRamp(0, &m_ramp);
    update();
}

void CGammaCtrl::SetRedGamma(float offset) {
    m_fRed = offset;
    Recompute();
}

void CGammaCtrl::SetGreenGamma(float offset) {
    m_fGreen = offset;
    Recompute();
}

void CGammaCtrl::SetBlueGamma(float offset) {
    m_fBlue = offset;
    Recompute();
}

void CGammaCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    const struct {
        const WORD* values;
        QColor colour;
    } curves[] = {
        {m_ramp.red, QColor(255, 0, 0)}, {m_ramp.green, QColor(0, 255, 0)}, {m_ramp.blue, QColor(0, 0, 255)}};
    for (const auto& curve : curves) {
        p.setPen(QPen(curve.colour, 1));
        // Values are scaled by h/65536 and flipped so zero sits at the bottom; x is w*i/256, so
        // the last point stops short of the right edge.
        QPoint last(0, h - static_cast<int>(static_cast<long long>(h) * curve.values[0] / 65536));
        for (int i = 0; i < 256; ++i) {
            const QPoint next(w * i / 256,
                              h - static_cast<int>(static_cast<long long>(h) * curve.values[i] / 65536));
            p.drawLine(last, next);
            last = next;
        }
    }
}

} // namespace uikit

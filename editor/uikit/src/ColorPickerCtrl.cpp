/*
 * An HLS colour picker: a field whose columns are saturation (0 at the left to 1 at the right) and
 * rows hue (0 at the top) at half lightness, a bar at the right showing lightness for the current
 * hue and saturation, and a band below filled with the current colour. resizeEvent splits the
 * widget into these parts and flags both images for rebuilding; paintEvent renders an image only
 * when its valid flag is cleared. The field does not depend on the colour, so it is rendered once
 * per size, while the bar is redone whenever hue or saturation change. A press picks a drag mode
 * (1 bar, 2 field) that later moves follow; presses report through the pick callback, moves
 * through the track callback.
 */
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <uikit/ColorPickerCtrl.h>
#include <uikit/EdgeDrawing.h>

namespace uikit {

namespace {

// Wraps h into 0 to 1 once, then rises from m1 to m2 over the first sixth, stays at m2 up to one
// half, falls back to m1 by two thirds and stays there; with m1 0, m2 1 and h 0.25 it gives 1.
double channel(double m1, double m2, double h) {
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (6 * h < 1)
        return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1)
        return m2;
    if (3 * h < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

// Truncated, not rounded: half lightness without saturation is grey 127, the field's left
// column, as pickers of this kind have always drawn it.
BYTE toByte(double component) {
    // Values below 0 clamp to 0 and above 1 to 255; 0.5 gives 127.
    return static_cast<BYTE>(std::clamp(static_cast<long>(component * 255.0), 0L, 255L));
}

QColor toQColor(COLORREF c) {
    return QColor(colorRefRed(c), colorRefGreen(c), colorRefBlue(c));
}

} // namespace

CColorPickerCtrl::CColorPickerCtrl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

CColorPickerCtrl::~CColorPickerCtrl() = default;

void CColorPickerCtrl::ColorToHLS(COLORREF color, double& hue, double& lightness, double& saturation) {
    // k is 1/255, turning each channel into 0 to 1.
    const double k = 0.00392156862745098;
    const double r = colorRefRed(color) * k, g = colorRefGreen(color) * k, b = colorRefBlue(color) * k;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    lightness = (mx + mn) / 2;
    // A grey has no hue or saturation; both are set to 0.
    if (mx == mn) {
        saturation = 0;
        hue = 0;
        return;
    }
    const double d = mx - mn;
    // Pure red (255, 0, 0): max 1, min 0, lightness 0.5, so saturation is 1 / (2 - 1) = 1 and hue
    // (0 - 0) / 1 = 0.
    saturation = lightness < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
        hue = (g - b) / d;
    else if (g == mx)
        hue = 2 + (b - r) / d;
    else
        hue = 4 + (r - g) / d;
    // Hue comes out in sixths and is scaled to 0 to 1; (255, 0, 128) gives about -0.502 / 6, which
    // wraps to about 0.916.
    hue /= 6;
    if (hue < 0)
        hue += 1;
}

COLORREF CColorPickerCtrl::HLSToColor(double hue, double lightness, double saturation) {
    if (saturation == 0) {
        const BYTE v = toByte(lightness);
        return makeColorRef(v, v, v);
    }
    // Lightness 0.5 with saturation 1 gives m2 = 1 and m1 = 0; red takes channel at hue + 1/3 =
    // m2, green at hue 0 = m1 and blue at -1/3 (wrapped to 2/3) = m1, so hue 0 comes back as (255,
    // 0, 0).
    const double m2 =
        lightness <= 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double m1 = 2 * lightness - m2;
    return makeColorRef(toByte(channel(m1, m2, hue + 1.0 / 3.0)), toByte(channel(m1, m2, hue)),
                        toByte(channel(m1, m2, hue - 1.0 / 3.0)));
}

void CColorPickerCtrl::SetColor(COLORREF color) {
    ColorToHLS(color, m_dHue, m_dLightness, m_dSaturation);
    m_color = color;
    // The marker is placed by saturation and hue alone; the colour's lightness only moves the bar
    // marker.
    m_nMarkerX = std::max(0, static_cast<int>(m_nFieldWidth * m_dSaturation));
    m_nMarkerY = std::max(0, static_cast<int>(m_nFieldHeight * m_dHue));
    // A pick callback that answers with SetColor would otherwise call itself without end.
    if (m_pfnPick && !m_bInSetColor) {
        m_bInSetColor = true;
        m_pfnPick(m_color, m_dwPickData);
        m_bInSetColor = false;
    }
    // Only the bar depends on the colour, so the field image is kept.
    m_bBarValid = false;
    update();
}

void CColorPickerCtrl::SetTrackCallback(ColorCallback pfn, std::uintptr_t dwData) {
    m_pfnTrack = pfn;
    m_dwTrackData = dwData;
}

void CColorPickerCtrl::SetPickCallback(ColorCallback pfn, std::uintptr_t dwData) {
    m_pfnPick = pfn;
    m_dwPickData = dwData;
}

// The marker rectangle is centred on the point, halves rounding down for odd sizes.
void CColorPickerCtrl::DrawMarker(const QPoint* centre, QPainter* pDC, const QSize* size) {
    const QRect r(centre->x() - size->width() / 2, centre->y() - size->height() / 2, size->width(),
                  size->height());
    DrawEdgeBump(*pDC, r);
}

void CColorPickerCtrl::resizeEvent(QResizeEvent*) {
    m_nClientWidth = width();
    m_nClientHeight = height();
    // A widget smaller than the bar and band settings gives zero or negative field sizes;
    // paintEvent and the mouse handlers check HasRoom before using them.
    m_nFieldWidth = m_nClientWidth - m_nBarWidthSetting;
    m_nFieldHeight = m_nClientHeight - m_nBandHeightSetting;
    m_nBarWidth = m_nBarWidthSetting;
    m_nBarHeight = m_nFieldHeight;
    // A new size needs new images (rebuild) and new contents (not valid).
    m_bRebuildField = m_bRebuildBar = true;
    m_bFieldValid = m_bBarValid = false;
}

void CColorPickerCtrl::RenderField() {
    if (m_bRebuildField) {
        // The image is allocated only after a resize; later renders reuse it.
        m_imgField = QImage(m_nFieldWidth, m_nFieldHeight, QImage::Format_RGB32);
        m_bRebuildField = false;
    }
    for (int y = 0; y < m_nFieldHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_imgField.scanLine(y));
        const double hue = static_cast<double>(y) / m_nFieldHeight;
        for (int x = 0; x < m_nFieldWidth; ++x) {
            const COLORREF c = HLSToColor(hue, 0.5, static_cast<double>(x) / m_nFieldWidth);
            line[x] = qRgb(colorRefRed(c), colorRefGreen(c), colorRefBlue(c));
        }
    }
    m_bFieldValid = true;
}

void CColorPickerCtrl::RenderBar() {
    if (m_bRebuildBar) {
        m_imgBar = QImage(m_nBarWidth, m_nBarHeight, QImage::Format_RGB32);
        m_bRebuildBar = false;
    }
    for (int y = 0; y < m_nBarHeight; ++y) {
        // Lightness rises down the bar, so its top row is black.
        const COLORREF c = HLSToColor(m_dHue, static_cast<double>(y) / m_nBarHeight, m_dSaturation);
        auto* line = reinterpret_cast<QRgb*>(m_imgBar.scanLine(y));
        std::fill(line, line + m_nBarWidth, qRgb(colorRefRed(c), colorRefGreen(c), colorRefBlue(c)));
    }
    m_bBarValid = true;
}

void CColorPickerCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Too small for a field and a bar: nothing to draw, and no sizes to divide by.
    if (!HasRoom()) {
        p.fillRect(rect(), SysButtonFace());
        return;
    }
    if (!m_bFieldValid)
        RenderField();
    if (!m_bBarValid)
        RenderBar();
    p.drawImage(0, 0, m_imgField);
    p.drawImage(QRect(m_nFieldWidth, 0, m_nBarWidth, m_nClientHeight), m_imgBar,
                QRect(0, 0, m_nBarWidth, m_nClientHeight));
    p.fillRect(0, m_nFieldHeight, m_nClientWidth, m_nClientHeight - m_nFieldHeight, toQColor(m_color));
    const QPoint field(m_nMarkerX, m_nMarkerY);
    const QSize fieldSize(6, 6);
    DrawMarker(&field, &p, &fieldSize);
    // The bar marker sits at the lightness scaled to the bar height and spans the bar's width.
    const QPoint bar(m_nFieldWidth + m_nBarWidth / 2, static_cast<int>(m_nBarHeight * m_dLightness));
    const QSize barSize(m_nBarWidth, 6);
    DrawMarker(&bar, &p, &barSize);
}

void CColorPickerCtrl::UpdateColor() {
    m_color = HLSToColor(m_dHue, m_dLightness, m_dSaturation);
}

void CColorPickerCtrl::PickInField(int x, int y, Qt::KeyboardModifiers keys) {
    // Ctrl holds saturation at the marker's column and Shift holds hue at its row, so a drag
    // changes only the other one.
    if (keys & Qt::ControlModifier)
        x = m_nMarkerX;
    if (keys & Qt::ShiftModifier)
        y = m_nMarkerY;
    // Held inside the field, so saturation and hue stay between 0 and 1.
    x = std::clamp(x, 0, m_nFieldWidth);
    // x may equal the field width, so saturation reaches exactly 1.
    y = std::clamp(y, 0, m_nFieldHeight);
    m_dSaturation = static_cast<double>(x) / m_nFieldWidth;
    m_dHue = static_cast<double>(y) / m_nFieldHeight;
    m_bBarValid = false;
    m_nMarkerX = x;
    m_nMarkerY = y;
    UpdateColor();
}

void CColorPickerCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_bFieldValid || !HasRoom())
        return;
    const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
    // A press in the band below changes neither the colour nor the drag mode but still calls the
    // pick callback; x equal to the field width counts as the field.
    if (y < m_nFieldHeight) {
        if (x > m_nFieldWidth) {
            m_nDragMode = 1;
            m_dLightness = static_cast<double>(std::clamp(y, 0, m_nBarHeight)) / m_nBarHeight;
            UpdateColor();
        } else {
            m_nDragMode = 2;
            PickInField(x, y, event->modifiers());
        }
    }
    if (m_pfnPick)
        m_pfnPick(m_color, m_dwPickData);
    update();
}

void CColorPickerCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bFieldValid || !HasRoom() || !(event->buttons() & Qt::LeftButton))
        return;
    const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
    if (m_nDragMode == 1) {
        m_dLightness = static_cast<double>(std::clamp(y, 0, m_nBarHeight)) / m_nBarHeight;
        UpdateColor();
    } else if (m_nDragMode == 2) {
        PickInField(x, y, event->modifiers());
    }
    if (m_pfnTrack)
        m_pfnTrack(m_color, m_dwTrackData);
    update();
}

void CColorPickerCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // Mode 3 is neither bar nor field, so moves after a release change nothing until the next
    // press in the bar or field.
    m_nDragMode = 3;
    QWidget::mouseReleaseEvent(event);
}

} // namespace uikit

#pragma once

// A colour chooser: a hue (down) by saturation (across) field at lightness 0.5, a lightness
// bar beside it for the current hue and saturation, and a band below showing the colour.
// A click calls the pick callback, a drag with the left button the track callback.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <platform/WinUser.h>

namespace uikit {

class CColorPickerCtrl : public QWidget {
public:
    // The caller's value travels back as a pointer-sized word, so an object can be passed.
    using ColorCallback = void (*)(COLORREF colour, std::uintptr_t dwData);

    explicit CColorPickerCtrl(QWidget* parent = nullptr);
    ~CColorPickerCtrl() override;

    // Shows the colour and calls the pick callback. A callback that sets a colour again
    // while being told of one stores it without being called a second time.
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }

    virtual void SetTrackCallback(ColorCallback pfn, std::uintptr_t dwData);
    virtual void SetPickCallback(ColorCallback pfn, std::uintptr_t dwData);
    // A rectangle of the given size centred on the point, with a bump edge.
    virtual void DrawMarker(const QPoint* centre, QPainter* pDC, const QSize* size);

    // Colour to hue, lightness and saturation (each 0 to 1) and back. The way back rounds
    // each component, so a colour survives the round trip.
    static void ColorToHLS(COLORREF color, double& hue, double& lightness, double& saturation);
    static COLORREF HLSToColor(double hue, double lightness, double saturation);

    double Hue() const { return m_dHue; }
    double Lightness() const { return m_dLightness; }
    double Saturation() const { return m_dSaturation; }
    QPoint Marker() const { return QPoint(m_nMarkerX, m_nMarkerY); }
    QSize FieldSize() const { return QSize(m_nFieldWidth, m_nFieldHeight); }
    QSize BarSize() const { return QSize(m_nBarWidth, m_nBarHeight); }
    int DragMode() const { return m_nDragMode; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool HasRoom() const { return m_nFieldWidth > 0 && m_nFieldHeight > 0 && m_nBarHeight > 0; }
    void RenderField();
    void RenderBar();
    void PickInField(int x, int y, Qt::KeyboardModifiers keys);
    void UpdateColor();

    QImage m_imgField;
    QImage m_imgBar;
    bool m_bFieldValid = false;
    bool m_bBarValid = false;
    ColorCallback m_pfnTrack = nullptr;
    ColorCallback m_pfnPick = nullptr;
    std::uintptr_t m_dwTrackData = 0;
    std::uintptr_t m_dwPickData = 0;
    int m_nMarkerX = 0;
    int m_nMarkerY = 0;
    int m_nDragMode = 0;
    double m_dLightness = 0;
    double m_dSaturation = 0;
    double m_dHue = 0;
    COLORREF m_color = 0;
    int m_nFieldWidth = 10;
    int m_nFieldHeight = 10;
    int m_nBarWidth = 0;
    int m_nBarHeight = 0;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    bool m_bRebuildField = true;
    bool m_bRebuildBar = true;
    int m_nBarWidthSetting = 20;
    int m_nBandHeightSetting = 20;
    bool m_bInSetColor = false;
};

} // namespace uikit

#pragma once

// A slider that draws itself completely: a white well with light grey ticks and a flat thumb
// with a black pointer. Range, position and tick frequency are the slider's own.

#include <QSlider>

namespace uikit {

class CCustomSliderCtrl : public QSlider {
public:
    explicit CCustomSliderCtrl(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // Takes the place of slider nID of a dialog made from a template, with its orientation,
    // range, position and ticks.
    BOOL SubclassDlgItem(UINT nID, QWidget* pParent);

    // The number of ticks the slider shows, both ends included; 0 without ticks.
    int GetNumTics() const;
    // The thumb's rectangle in client coordinates.
    QRect GetThumbRect() const;
    // The tick offsets drawn inside the well (10 parts when the slider shows no ticks).
    std::vector<int> TickOffsets(int extent) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace uikit

#pragma once

// A colour swatch with the small button beside it that opens the colour picker in a popup
// anchored at the button. Tracking in the picker changes the colour at once (the swatch is
// repainted and the owner told), as the light and sky colours are edited.

#include <QWidget>
#include <functional>
#include <platform/WinUser.h>

class QToolButton;

namespace uikit {
class CColorButton;
class CColorPickerCtrl;
} // namespace uikit

namespace dialogs {

class CColourSwatchRow : public QWidget {
public:
    explicit CColourSwatchRow(QWidget* parent = nullptr);
    void SetColor(COLORREF colour);
    COLORREF GetColor() const;
    // Called with each colour the picker tracks.
    void SetChangedHandler(std::function<void(COLORREF)> handler) { m_changed = std::move(handler); }
    // Opens the picker's popup (the popup button's click).
    void OpenPopup();
    // What the picker's track callback does: takes the colour.
    void TrackColour(COLORREF colour);
    uikit::CColorPickerCtrl* Picker() const { return m_picker; }
    QToolButton* PopupButton() const { return m_popupButton; }

private:
    uikit::CColorButton* m_swatch = nullptr;
    QToolButton* m_popupButton = nullptr;
    uikit::CColorPickerCtrl* m_picker = nullptr;
    std::function<void(COLORREF)> m_changed;
};

} // namespace dialogs

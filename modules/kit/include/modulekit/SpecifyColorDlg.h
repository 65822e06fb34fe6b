#pragma once

// "Specify Color": red, green and blue as sliders and numbers from 0 to 1 with a swatch of the
// result. The caller sets m_dwColor (0xAARRGGBB) before running it and reads it after OK.

#include <QDialog>
#include <array>
#include <cstdint>

class QLineEdit;
namespace uikit {
class CColorButton;
class CCustomSliderCtrl;
} // namespace uikit

class CSpecifyColorDlg : public QDialog {
public:
    explicit CSpecifyColorDlg(QWidget* parent = nullptr);

    // Shows the dialog with m_dwColor and runs it: QDialog::Accepted or Rejected.
    int DoModal();
    // Fills the controls from m_dwColor (DoModal does it; tests call it directly).
    void OnInitDialog();

    float GetRed() const { return ByteOf(16) / 255.0f; }
    float GetGreen() const { return ByteOf(8) / 255.0f; }
    float GetBlue() const { return ByteOf(0) / 255.0f; }

    QLineEdit* Edit(int component) const { return m_edits[std::size_t(component)]; }
    uikit::CCustomSliderCtrl* Slider(int component) const { return m_sliders[std::size_t(component)]; }
    uikit::CColorButton* Swatch() const { return m_swatch; }
    float Component(int component) const { return m_components[std::size_t(component)]; }

    std::uint32_t m_dwColor = 0;

private:
    std::uint32_t ByteOf(int shift) const { return (m_dwColor >> shift) & 0xFF; }
    void OnEditChanged();
    void OnSliderMoved();
    void UpdateColour();
    void ShowComponents();

    std::array<float, 3> m_components{0, 0, 0};
    std::array<QLineEdit*, 3> m_edits{};
    std::array<uikit::CCustomSliderCtrl*, 3> m_sliders{};
    uikit::CColorButton* m_swatch = nullptr;
    bool m_bUpdating = false;
};

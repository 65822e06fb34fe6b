#pragma once

// "Light Properties": brightness (percent), range (metres), colour, and whether the light is
// specular, used for pre-lighting and a runtime light. The caller fills the members, runs the
// dialog and reads them back after OK; the flag words ride along unchanged for the caller.

#include <QString>
#include <cstdint>
#include <dialogs/ItemDialog.h>
#include <platform/WinUser.h>

class QCheckBox;

namespace dialogs {

class CColourSwatchRow;
class CSpinEdit;

class CLightPropertiesDlg : public CItemDialog {
public:
    explicit CLightPropertiesDlg(QWidget* parent = nullptr);

    // A spin step of the brightness (percent, 0 to 200) or the range (millimetres, 0 to
    // 1,000,000), as the arrows beside the edits make them.
    void OnBrightnessStep(int step);
    void OnRangeStep(int step);

    CSpinEdit* BrightnessEdit() const { return m_brightnessEdit; }
    CSpinEdit* RangeEdit() const { return m_rangeEdit; }
    CColourSwatchRow* Colour() const { return m_colour; }
    QCheckBox* NonSpecularBox() const { return m_nonSpecularBox; }
    QCheckBox* PrelightingBox() const { return m_prelightingBox; }
    QCheckBox* RuntimeBox() const { return m_runtimeBox; }

    bool m_bNonSpecular = false;
    bool m_bPrelighting = false;
    bool m_bRuntime = true;
    QString m_strBrightness;
    QString m_strRange;
    std::uint32_t m_dwRange = 5600; // millimetres
    float m_fBrightness = 1.0f;     // fraction
    std::uint32_t m_dwEngineFlags = 7;
    std::uint32_t m_dwLocalFlags = 1;
    std::uint32_t m_dwReserved = 0;
    COLORREF m_crColor = 0x646464; // RGB 100, 100, 100

    static constexpr std::uint32_t kMaxRange = 1000000;
    static constexpr double kMaxBrightnessPercent = 200.0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void ShowMembers();
    void ReadChecks();

    QString m_strBrightnessShown; // the brightness text the dialog opened with
    CSpinEdit* m_brightnessEdit = nullptr;
    CSpinEdit* m_rangeEdit = nullptr;
    CColourSwatchRow* m_colour = nullptr;
    QCheckBox* m_nonSpecularBox = nullptr;
    QCheckBox* m_prelightingBox = nullptr;
    QCheckBox* m_runtimeBox = nullptr;
    QCheckBox* m_attenuationBox = nullptr;
    QCheckBox* m_shadowsBox = nullptr;
    QCheckBox* m_omniBox = nullptr;
};

// The number at the start of a text ("12.000 m" gives 12); false when it starts with none.
bool LeadingNumber(const QString& text, double& value);

} // namespace dialogs

#pragma once

// "VisualModule Detection": the visibility range of the detection, shown and typed in metres
// and handed on in scene units (1000 to the metre).

#include <QDialog>
#include <string>

class QLineEdit;

class CVisibilityDetectionDlg : public QDialog {
public:
    static constexpr int kRangeId = 1178;
    static constexpr int kSpinId = 1258;
    static constexpr int kExplanationId = 1314;
    static constexpr int kSpinUpper = 16960;
    static constexpr int kLowestMetres = 5;

    // `range` in units; the caller presets 100000.0 (100 m).
    explicit CVisibilityDetectionDlg(float range = 100000.0f, QWidget* parent = nullptr);

    float m_fRange;

    std::string RangeText() const;
    void SetRangeText(const std::string& text);
    // A step of the up-down control (+1 up, -1 down).
    void OnDeltaposSpin(int delta);
    void accept() override;

    // The field's leading whole number as atol reads it (none counts as 0), at least 5.
    static long MetresOf(const std::string& text);

private:
    QLineEdit* m_edit = nullptr;
};

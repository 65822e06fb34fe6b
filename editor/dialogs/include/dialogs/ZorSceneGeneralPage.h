#pragma once

// The scene settings' "General" page: the player start's position and look-at direction, the
// scene's scaling factor (shown only) and the ambient light level with its slider and grey
// swatch.

#include <QString>
#include <cstdint>
#include <dialogs/ItemPage.h>
#include <platform/WinUser.h>

class QLineEdit;

namespace uikit {
class CColorButton;
class CCustomSliderCtrl;
} // namespace uikit

namespace dialogs {

class CZorSceneGeneralPage : public CItemPage {
public:
    CZorSceneGeneralPage();
    void OnInitPage() override;
    bool OnKillActive() override;
    // The ambience edit changed: the slider and swatch follow a valid level.
    void OnAmbienceEdited();
    void OnSliderMoved(int position);
    // The grey the swatch shows for an ambience level (full white from 65280 up).
    static COLORREF AmbienceGrey(std::uint32_t level);

    std::int32_t m_nPosition[3] = {0, 0, 0}; // millimetres
    // The look-at direction, shown with its fractions. m_bLookAtTyped tells whether the
    // designer changed its fields; until then the start's orientation is kept as it is. A
    // typed direction lies along an axis: the level keeps the orientation in whole numbers.
    double m_dLookAt[3] = {0, 1, 0};
    bool m_bLookAtTyped = false;
    double m_dScaling = 1.0;
    std::uint32_t m_dwAmbience = 0;

    uikit::CCustomSliderCtrl* m_slider = nullptr;
    uikit::CColorButton* m_swatch = nullptr;
    QLineEdit* m_positionEdits[3] = {};
    QLineEdit* m_lookAtEdits[3] = {};
    QLineEdit* m_scalingEdit = nullptr;
    QLineEdit* m_ambienceEdit = nullptr;

    static constexpr std::uint32_t kMaxAmbience = 65536;
    // What the page says when a typed look-at is not along an axis (or has no length).
    static constexpr const char* kLookAtRefusal =
        "A level can keep the start looking only straight along an axis: +X, -X, +Y, -Y, +Z or -Z.\n"
        "Please enter a direction with one of X, Y and Z not 0 and the other two 0 (for example 0, 0, 1).";

private:
    // Reads the look-at fields back: untouched, the direction as filled in; changed, the
    // typed numbers, a direction that is not along an axis (or of length 0) refused.
    bool ReadLookAt();

    QString m_lookAtShown[3];
    double m_dLookAtFilled[3] = {0, 1, 0};
};

} // namespace dialogs

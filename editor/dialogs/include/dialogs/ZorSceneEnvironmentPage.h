#pragma once

// The scene settings' "Other" page: the weapons the level hands out, its spears, and its sky
// (stars and colour).

#include <cstdint>
#include <dialogs/ItemPage.h>
#include <platform/WinUser.h>

class QCheckBox;

namespace dialogs {

class CColourSwatchRow;
class CSpinEdit;

class CZorSceneEnvironmentPage : public CItemPage {
public:
    CZorSceneEnvironmentPage();
    void OnInitPage() override;
    bool OnKillActive() override;
    // Pistol, Glarebolt, Disc, Grappling Hook, Salvepack, Jetpack, Sky has Stars: bits 0 to 6.
    bool m_bSwitches[7] = {};
    std::uint32_t m_dwSpears = 0;
    COLORREF m_crSky = 0;
    QCheckBox* m_boxes[7] = {};
    CSpinEdit* m_spearsEdit = nullptr;
    CColourSwatchRow* m_sky = nullptr;
};

} // namespace dialogs

#pragma once

// The generator sheet's "Rates/Limits" page: the generator's own generation rate, its increase
// and its limit, each used only while its custom box is ticked. Multiplayer starts have none.

#include <dialogs/GeneratorData.h>
#include <dialogs/ItemPage.h>

class QCheckBox;

namespace dialogs {

class CSpinEdit;

class CGeneratorRatesNLimitsPage : public CItemPage {
public:
    explicit CGeneratorRatesNLimitsPage(GENERATORDATA* data);
    void OnInitPage() override { OnSetActive(); }
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnCustomRatesClicked();
    void OnCustomLimitsClicked();

    QCheckBox* m_customRatesBox = nullptr;
    QCheckBox* m_customLimitsBox = nullptr;
    CSpinEdit* m_rateEdit = nullptr;
    CSpinEdit* m_increaseEdit = nullptr;
    CSpinEdit* m_limitEdit = nullptr;
    GENERATORDATA* m_pData;
};

} // namespace dialogs

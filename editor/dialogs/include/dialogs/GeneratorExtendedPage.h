#pragma once

// The generator sheet's "Extended" page: the options of one NPC type (multiplayer kinds,
// marine subtype, sentry-gun ammunition, Mechanoid times, Tharok weapons). Only the options of
// the record's type are enabled. Values the stored layout cannot hold exactly are refused.

#include <dialogs/GeneratorData.h>
#include <dialogs/ItemPage.h>

class QCheckBox;
class QComboBox;

namespace dialogs {

class CSpinEdit;

class CGeneratorExtendedPage : public CItemPage {
public:
    explicit CGeneratorExtendedPage(GENERATORDATA* data);
    void OnInitPage() override;
    void OnSetActive() override;
    bool OnKillActive() override;

    QCheckBox* m_marineBox = nullptr;
    QCheckBox* m_tharokBox = nullptr;
    QCheckBox* m_vessidBox = nullptr;
    QComboBox* m_subtypeList = nullptr;
    CSpinEdit* m_ammoEdit = nullptr;
    CSpinEdit* m_activeTimeEdit = nullptr;
    CSpinEdit* m_moduleRangeEdit = nullptr;
    QComboBox* m_primaryList = nullptr;
    QComboBox* m_secondaryList = nullptr;
    GENERATORDATA* m_pData;

private:
    void ApplyTypeRule();
};

} // namespace dialogs

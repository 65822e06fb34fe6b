#pragma once

// The generator sheet's "Weightings" page: one weight per character kind, edited one kind at a
// time. The list keeps the weights while the page is current.

#include <dialogs/GeneratorData.h>
#include <dialogs/ItemPage.h>

class QListWidget;

namespace dialogs {

class CSpinEdit;

class CGeneratorWeightingsPage : public CItemPage {
public:
    explicit CGeneratorWeightingsPage(GENERATORDATA* data);
    void OnInitPage() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    // Another entry chosen: the edit's weight goes to the entry selected before.
    void OnSelectionChanged();

    QListWidget* m_list = nullptr;
    CSpinEdit* m_weightEdit = nullptr;
    int m_nSelected = -1;
    GENERATORDATA* m_pData;

private:
    bool StoreEditInto(int row);
    int SlotOf(int row) const;
};

} // namespace dialogs

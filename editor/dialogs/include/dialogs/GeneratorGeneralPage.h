#pragma once

// The generator sheet's "General" page: type, start inactive, texture, difficulty levels and
// name.

#include <dialogs/GeneratorData.h>
#include <dialogs/ItemPage.h>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace dialogs {

class CGeneratorGeneralPage : public CItemPage {
public:
    explicit CGeneratorGeneralPage(GENERATORDATA* data);
    void OnInitPage() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    // A type chosen in the list.
    void OnTypeChosen();

    QComboBox* m_typeList = nullptr;
    QComboBox* m_textureList = nullptr;
    QCheckBox* m_startInactiveBox = nullptr;
    QCheckBox* m_easyBox = nullptr;
    QCheckBox* m_mediumBox = nullptr;
    QCheckBox* m_hardBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    GENERATORDATA* m_pData;

private:
    void ApplyTypeRules();
};

} // namespace dialogs

#pragma once

// The particle generator sheet's "General" page: the name, the kind, and the identifiers
// (shown only).

#include <dialogs/ItemPage.h>
#include <string>

class QComboBox;
class QLineEdit;

namespace dialogs {

class CParticleGeneratorGeneralPage : public CItemPage {
public:
    CParticleGeneratorGeneralPage();
    void OnInitPage() override;
    bool OnKillActive() override;
    std::string m_strName; // as the level holds it (the game's code page)
    QString m_strIds[4];   // ObjectID (two words), ParentID (two words), shown only
    int m_nKind = -1;      // "Sparks", "Steam", "Dark Smoke", "Fire"
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_idEdits[4] = {};
    QComboBox* m_kindList = nullptr;
};

} // namespace dialogs

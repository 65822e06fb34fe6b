/*
 * Shows a particle generator's name, its object and parent IDs, and its particle kind. The four ID
 * edits are read-only, so OnKillActive writes back only the kind and the name.
 */
#include "LabelledEditRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <dialogs/GameTextField.h>
#include <dialogs/ParticleGeneratorGeneralPage.h>

namespace dialogs {

CParticleGeneratorGeneralPage::CParticleGeneratorGeneralPage() : CItemPage("General") {
    auto* grid = new QGridLayout(this);
    m_nameEdit = addLabelledEditRow(grid, this, 0, "Name :", "pgName", nullptr);
    grid->addWidget(new QLabel("ObjectID :", this), 1, 0);
    grid->addWidget(new QLabel("ParentID :", this), 2, 0);
    for (int i = 0; i < 4; ++i) {
        m_idEdits[i] = new QLineEdit(this);
        m_idEdits[i]->setReadOnly(true);
        // Each row holds two edits: i 0 and 1 fill row 1 (ObjectID), and i 2 and 3 fill row 2
        // (ParentID). For example, i = 3 lands at row 2, column 2.
        grid->addWidget(m_idEdits[i], 1 + i / 2, 1 + i % 2);
    }
    m_kindList = new QComboBox(this);
    m_kindList->setObjectName("pgType");
    m_kindList->addItems({"Sparks", "Steam", "Dark Smoke", "Fire"});
    grid->addWidget(new QLabel("Type : ", this), 3, 0);
    grid->addWidget(m_kindList, 3, 1);
    grid->setRowStretch(4, 1);
}

void CParticleGeneratorGeneralPage::OnInitPage() {
    ShowGameText(m_nameEdit, m_strName);
    for (int i = 0; i < 4; ++i)
        m_idEdits[i]->setText(m_strIds[i]);
    m_kindList->setCurrentIndex(m_nKind >= 0 && m_nKind < 4 ? m_nKind : -1);
}

bool CParticleGeneratorGeneralPage::OnKillActive() {
    // The kind is stored even when reading the name fails. A kind outside 0..3 was shown with no
    // selection, so it comes back as -1.
    m_nKind = m_kindList->currentIndex();
    return ReadGameText(m_pSheet, m_nameEdit, m_strName);
}

} // namespace dialogs

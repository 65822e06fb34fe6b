/*
 * Property page for the enemy and NPC generator counts. Five spin edits in one array map onto
 * m_dwValues: the first sits in the enemy group and the other four in the NPC group. OnKillActive
 * reads all five into a local array and copies them only when every read passes, so a refusal
 * leaves every value as it was.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <dialogs/ItemDialog.h>
#include <dialogs/SpinEdit.h>
#include <dialogs/ZorSceneGloGenPage.h>

namespace dialogs {

CZorSceneGloGenPage::CZorSceneGloGenPage() : CItemPage("Enemy Generators") {
    auto* page = new QVBoxLayout(this);
    auto* enemies = new QGroupBox("Enemy Generation :", this);
    auto* enemyGrid = new QGridLayout(enemies);
    auto* npcs = new QGroupBox("NPC Generation :", this);
    auto* npcGrid = new QGridLayout(npcs);
    const char* labels[5] = {"&Enemies to Generate :", "&Limit to :", "Generation &Rate :", "&Increase :",
                             "&Hive state change time :"};
    const char* units[5] = {nullptr, "NPCs", "NPCs per min.", "NPC's per min.", nullptr};
    // Row i is used in whichever grid the edit goes to, so the NPC grid starts at row 1 and its
    // row 0 stays empty. A null unit means no unit label is added.
    for (int i = 0; i < 5; ++i) {
        QGridLayout* grid = i == 0 ? enemyGrid : npcGrid;
        QWidget* box = i == 0 ? enemies : npcs;
        m_edits[i] = new CSpinEdit(box);
        m_edits[i]->Edit()->setObjectName(QString("glogen%1").arg(i));
        m_edits[i]->SetRange(0, 65535);
        grid->addWidget(new QLabel(labels[i], box), i, 0);
        grid->addWidget(m_edits[i], i, 1);
        if (units[i])
            grid->addWidget(new QLabel(units[i], box), i, 2);
    }
    page->addWidget(enemies);
    page->addWidget(npcs);
    page->addStretch(1);
}

void CZorSceneGloGenPage::OnInitPage() {
    for (int i = 0; i < 5; ++i)
        m_edits[i]->SetText(QString::number(m_dwValues[i]));
}

bool CZorSceneGloGenPage::OnKillActive() {
    std::uint32_t values[5];
    for (int i = 0; i < 5; ++i)
        if (!ReadUnsigned(m_pSheet, m_edits[i]->Edit(), 0, 0xFFFFFFFFu, values[i]))
            return false;
    std::copy(values, values + 5, m_dwValues);
    return true;
}

} // namespace dialogs

/*
 * Builds a dialog that shows, in one flat list, the names of the modules, placed objects, spawn
 * points and particle generators of a scene. The list sits beside a tree of three fixed headings
 * and a query box. The constructor only lays out the widgets. OnInitDialog fills the tree and the
 * list from the scene's linked lists, and OnOK hands back the text of the selected name.
 */
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <dialogs/BrowseAllItemsDlg.h>
#include <platform/GameTextQt.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace dialogs {

CBrowseAllItemsDlg::CBrowseAllItemsDlg(QWidget* parent, CZorScene2* scene)
    : CItemDialog(parent, "Browse All Items"), m_pScene(scene) {
    setObjectName("BrowseAllItemsDlg");
    auto* row = new QHBoxLayout;
    auto* matching = new QGroupBox("Matching :", this);
    auto* left = new QVBoxLayout(matching);
    m_tree = new QTreeWidget(matching);
    m_tree->setHeaderHidden(true);
    m_query = new QTextEdit(matching);
    m_query->setMaximumHeight(60);
    left->addWidget(m_tree);
    left->addWidget(m_query);
    auto* result = new QGroupBox("Result :", this);
    auto* right = new QVBoxLayout(result);
    m_result = new QListWidget(result);
    right->addWidget(m_result);
    row->addWidget(matching);
    row->addWidget(result);
    Body()->addLayout(row);
}

void CBrowseAllItemsDlg::OnInitDialog() {
    // Without a scene both views stay empty, including the three headings.
    if (!m_pScene)
        return;
    for (const char* heading :
         {"Where item name contains...", "Where item has flags...", "Where item has subitem..."})
        new QTreeWidgetItem(m_tree, QStringList{heading});
    // Null or empty names are skipped, so an unnamed item gets no row. Each name is converted from
    // the game's text with gameTextToQString.
    auto add = [this](const char* name) {
        if (name && *name)
            m_result->addItem(platform::gameTextToQString(name));
    };
    // The list order is modules, then placed objects, spawn points and particle generators, each
    // in linked-list order. The list is not sorted.
    for (CZorObject2* o = m_pScene->m_pModules; o; o = o->m_pNext)
        add(o->GetName());
    for (CZorObject2* o = m_pScene->m_pObjects; o; o = o->m_pNext)
        add(o->GetName());
    for (CZorSpawnPoint2* s = m_pScene->m_pSpawnPoints; s; s = s->m_pNext)
        add(s->GetName());
    for (CZorParticleGenerator* g = m_pScene->m_pParticleGenerators; g; g = g->m_pNext)
        add(g->GetName());
}

bool CBrowseAllItemsDlg::OnOK() {
    // With no row selected the chosen name is an empty string, and OK still closes the dialog.
    m_strChosen = m_result->currentItem() ? m_result->currentItem()->text() : QString();
    return true;
}

} // namespace dialogs

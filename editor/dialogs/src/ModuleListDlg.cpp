/*
 * Lists either the adjacent or the visual modules of one object, chosen by the mode given at
 * construction. Each is named by its linked object's game text or, when none is linked or it has
 * no name, by its id. A null object leaves the list empty.
 */
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>
#include <dialogs/ModuleListDlg.h>
#include <platform/GameTextQt.h>
#include <scene/level/ZorObject2.h>

namespace dialogs {

namespace {
QString nameOf(const CZorObject2* module, std::uint32_t id) {
    if (module && module->GetName())
        return platform::gameTextToQString(module->GetName());
    return QString("<module %1>").arg(id); // not linked to a module of this level
}
} // namespace

CModuleListDlg::CModuleListDlg(QWidget* parent, CZorObject2* object, int mode, const QString& title)
    : CItemDialog(parent, title), m_nMode(mode), m_pObject(object) {
    setObjectName("ModuleListDlg");
    auto* group = new QGroupBox("Modules", this);
    auto* layout = new QVBoxLayout(group);
    m_list = new QListWidget(group);
    layout->addWidget(m_list);
    Body()->addWidget(group);
}

void CModuleListDlg::OnInitDialog() {
    if (!m_pObject)
        return;
    if (m_nMode == AdjacentModules) {
        for (std::uint32_t i = 0; i < m_pObject->m_nAdjacentCount; ++i)
            m_list->addItem(
                nameOf(m_pObject->m_pAdjacentModules[i].pObject, m_pObject->m_pAdjacentModules[i].dwId));
    } else {
        // Any mode other than AdjacentModules shows the visual modules.
        for (std::uint32_t i = 0; i < m_pObject->m_nVisualCount; ++i)
            m_list->addItem(
                nameOf(m_pObject->m_pVisualModules[i].pObject, m_pObject->m_pVisualModules[i].dwId));
    }
}

} // namespace dialogs

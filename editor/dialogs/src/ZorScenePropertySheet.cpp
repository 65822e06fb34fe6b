/*
 * Assembles the scene settings sheet from four pages, General, Enemy Generators, Other and
 * Acoustics, added in that order, and keeps a member pointer to each.
 */
#include <dialogs/ZorSceneAccousticPage.h>
#include <dialogs/ZorSceneEnvironmentPage.h>
#include <dialogs/ZorSceneGeneralPage.h>
#include <dialogs/ZorSceneGloGenPage.h>
#include <dialogs/ZorScenePropertySheet.h>

namespace dialogs {

CZorScenePropertySheet::CZorScenePropertySheet(QWidget* parent) : CItemSheet(parent, "Scene Settings") {
    setObjectName("ScenePropertySheet");
    m_pGeneral = new CZorSceneGeneralPage;
    m_pGloGen = new CZorSceneGloGenPage;
    m_pEnvironment = new CZorSceneEnvironmentPage;
    m_pAcoustics = new CZorSceneAccousticPage;
    AddPage(m_pGeneral);
    AddPage(m_pGloGen);
    AddPage(m_pEnvironment);
    AddPage(m_pAcoustics);
}

} // namespace dialogs

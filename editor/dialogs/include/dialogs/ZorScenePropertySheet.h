#pragma once

// "Scene Settings": the player start, scale and ambient light, the global enemy-generation
// values, the level's equipment and sky, and its acoustics. The scene-settings command fills
// the pages' members, runs the sheet and writes them back after OK.

#include <dialogs/ItemSheet.h>

namespace dialogs {

class CZorSceneGeneralPage;
class CZorSceneGloGenPage;
class CZorSceneEnvironmentPage;
class CZorSceneAccousticPage;

class CZorScenePropertySheet : public CItemSheet {
public:
    explicit CZorScenePropertySheet(QWidget* parent = nullptr);
    CZorSceneGeneralPage* m_pGeneral = nullptr;
    CZorSceneGloGenPage* m_pGloGen = nullptr;
    CZorSceneEnvironmentPage* m_pEnvironment = nullptr;
    CZorSceneAccousticPage* m_pAcoustics = nullptr;
};

} // namespace dialogs

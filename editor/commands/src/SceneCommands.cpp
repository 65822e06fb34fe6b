/*
 * Shared enable checks for commands: a scene must be loaded, and editing commands also need no
 * scene pass to be running.
 */
#include <commands/SceneCommands.h>
#include <platform/CmdUI.h>
#include <scene/level/ZorScene2.h>

void CSceneCommands::EnableWithScene(platform::ui::CCmdUI* ui) const {
    ui->Enable(Scene() != nullptr);
}

bool CSceneCommands::SceneEditable() const {
    return Scene() && !Scene()->IsPassRunning();
}

void CSceneCommands::EnableWithEditableScene(platform::ui::CCmdUI* ui) const {
    ui->Enable(SceneEditable());
}

#pragma once

// The scene-wide computations with their dialogs (the ray tracer and the visual-module
// detection) and the hand edits of the modules' visual-module lists. While a computation holds
// the scene, every command that would change it is disabled; the progress dialog is
// application-modal besides, so no menu reaches the commands meanwhile.

#include <commands/SceneCommands.h>

class CScenePassCommands : public CSceneCommands {
public:
    CScenePassCommands(CLevelDocument& document, CommandWindow& window);

    void OnGenerateVisualModules();
    void OnRaytracer();
    void OnAddToVisualModules();
    void OnRemoveFromVisualModules();
    // Enabled while the selection holds an object and the scene is editable.
    void OnUpdateObjectSelected(platform::ui::CCmdUI* ui);

private:
    void EditVisualModules(bool add);
    // The window the progress dialog is modal over.
    QWidget* ProgressParent();
};

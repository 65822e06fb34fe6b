#pragma once

// The commands that hand the selected polygons to the texture studio and the object gallery
// modules. The studio works on its own copy; when the designer ends it with OK, the copy's
// coordinates, flags and textures are written back into the level, which is then modified
// and drawn again. Cancel leaves the level as it was.

#include <commands/SceneCommands.h>

class CStudioCommands : public CSceneCommands {
public:
    CStudioCommands(CLevelDocument& document, CommandWindow& window);

    void OnEditInTextureStudio();
    void OnAddObjectToGallery();
    void OnGallery();
};

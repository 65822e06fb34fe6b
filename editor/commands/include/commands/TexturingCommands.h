#pragma once

// The texturing and polygon commands: planar mapping, UV shift, scale and rotation, normal and
// flag flips, adding, replacing and pruning textures, untextured and similar polygons.

#include <commands/SceneCommands.h>
#include <cstdint>

class CZorTextureList;

class CTexturingCommands : public CSceneCommands {
public:
    CTexturingCommands(CLevelDocument& document, CommandWindow& window);

    void OnUpdateTexturingOps(platform::ui::CCmdUI* ui);
    CZorTextureList* GetTextureList() const;
    void OnAssignTexture();
    void OnScaleUV();
    void OnShiftUV();
    void OnRotateUV();
    void OnFlipNormals();
    void OnFlipPolygonFlag(std::uint32_t bit);
    void OnAddTextures();
    void OnReplaceTexture();
    void OnDeleteUnusedTextures();
    void OnFindUntexturedPolygons();
    void OnSelectSimilar();

private:
    void RunUVDialog(bool scale);
    // Tells, under the caption of the dialog that asked for it, how many (u, v) pairs an
    // operation left as they were; nothing when it kept none.
    void TellPairsKept(std::uint32_t pairs, const char* caption);
    // The texture list's surfaces made on the view's device (new textures have none yet).
    void CreateTextureSurfaces();
};

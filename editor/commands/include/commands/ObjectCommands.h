#pragma once

// The object commands: the object and light browsers with what they return, the camera's go-to
// position, the recalculation of shape pivots, showing and hiding every object, and the Object
// menu's import and export, which the shell's plug-in host runs.

#include <commands/SceneCommands.h>
#include <functional>
#include <string>
#include <vector>

class CItemCommands;

class CObjectCommands : public CSceneCommands {
public:
    // The light browser's Properties opens the light dialog of `items`.
    CObjectCommands(CLevelDocument& document, CommandWindow& window, CItemCommands& items);

    // Import returns true when the scene changed; export is handed the names of every module
    // and object.
    void SetImportExport(std::function<bool(CZorScene2*)> importObjects,
                         std::function<void(const std::vector<std::string>&)> exportObjects) {
        m_importObjects = std::move(importObjects);
        m_exportObjects = std::move(exportObjects);
    }

    void OnLightsBrowse();
    void OnObjectsBrowse();
    void OnGotoPosition();
    void OnRecalculatePivots();
    void OnObjectsShowAll();
    void OnObjectsHideAll();
    void OnImportObjects();
    void OnObjectExport();

private:
    void ShowObjects(bool show);

    CItemCommands& m_items;
    std::function<bool(CZorScene2*)> m_importObjects;
    std::function<void(const std::vector<std::string>&)> m_exportObjects;
};

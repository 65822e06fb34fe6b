#pragma once

// The item commands: lights, generators (spawn points), particle generators and the player
// start are added, edited, deleted, shown, hidden and found through their dialogs, and the
// scene settings sheet is run. New items are placed 1000 units ahead of the camera and become
// the only selected item.

#include <commands/SceneCommands.h>
#include <cstdint>

class CZorLight2;
class CZorParticleGenerator;
class CZorSpawnPoint2;
struct GENERATORDATA;

class CItemCommands : public CSceneCommands {
public:
    CItemCommands(CLevelDocument& document, CommandWindow& window);

    // A command that needs an item of `type` (a light, a spawn point, a particle generator)
    // is enabled while the selection holds one.
    bool SelectionHolds(std::uint32_t type) const;

    void OnAddLight();
    void OnDeleteLight();
    void OnLightProperties();
    void EditLightProperties(CZorLight2* light);
    void OnLightsShowAll();
    void OnLightsHideAll();
    void OnAddGenerator();
    // The add command after its sheet: a new spawn point from the record, selected alone.
    CZorSpawnPoint2* AddGenerator(const GENERATORDATA& data);
    void OnDeleteGenerator();
    void OnGotoGenerator();
    void OnGeneratorProperties();
    void OnShowAllGenerators(bool show);
    void OnAddParticleGenerator();
    void OnParticleGeneratorProperties();
    bool EditParticleGenerator(CZorParticleGenerator* generator);
    void OnStartPointCurrent();
    void OnStartPointSet();
    void OnSceneSettings();

private:
    void ShowLights(bool show);
    void MovePlayerStart(const float position[3]);
};

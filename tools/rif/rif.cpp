// rif: level files from the command line, through the editor's own scene model with no 3D and
// no sound device.
//   rif info FILE       the scene's counts and its RIF name, and the chunks a save would drop
//   rif resave IN OUT   loads IN and saves it to OUT
//   rif new OUT         saves a new empty scene
// A level is read compressed or plain, as the editor reads it; a failure prints its reason
// (missing, unreadable, not a level, corrupt) and exits non-zero.

#include <Treeloom.h>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <packwell/Packwell.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>

namespace {

scene::LevelRead Load(const char* path) {
    scene::LevelRead level = scene::ReadLevelFile(path);
    if (!level)
        std::fprintf(stderr, "rif: %s (%s)\n", level.reason.c_str(), scene::LevelFileErrorName(level.error));
    return level;
}

void PrintInfo(const scene::LevelRead& level) {
    const CZorScene2& s = *level.scene;
    unsigned modules = 0, objects = 0, shapes = 0, polygons = 0, lights = 0, placed = 0, spawns = 0,
             sounds = 0, generators = 0;
    for (CZorObject2* o = s.m_pModules; o; o = o->m_pNext, ++modules)
        placed += o->m_pPlacedLights != nullptr;
    for (CZorObject2* o = s.m_pObjects; o; o = o->m_pNext, ++objects)
        placed += o->m_pPlacedLights != nullptr;
    for (CZorShape* sh = s.m_pShapes; sh; sh = sh->m_pNext, ++shapes)
        polygons += sh->CountPolygons();
    if (s.m_pLightSet)
        for (CZorLight2* l = s.m_pLightSet->GetFirstLight(); l; l = l->m_pNext)
            ++lights;
    for (CZorSpawnPoint2* p = s.m_pSpawnPoints; p; p = p->m_pNext)
        ++spawns;
    if (s.m_pSoundManager)
        for (CZorSoundObject* o = s.m_pSoundManager->m_pObjects; o; o = o->m_pNext)
            ++sounds;
    for (CZorParticleGenerator* g = s.m_pParticleGenerators; g; g = g->m_pNext)
        ++generators;
    std::printf("modules %u\nobjects %u\nshapes %u\npolygons %u\ntextures %u\nlights %u\nplaced lights %u\n"
                "spawn points %u\nsound objects %u\nparticle generators %u\nrif name %s\n",
                modules, objects, shapes, polygons, s.m_pTextures ? s.m_pTextures->Count() : 0u, lights,
                placed, spawns, sounds, generators, s.m_strRifName.c_str());
    std::printf("stored %s\n", level.compressed ? "compressed" : "plain");
    if (level.unsaved.empty())
        std::printf("not saved none\n");
    else
        std::printf("not saved %u chunks: %s\n", scene::CountUnsavedChunks(level.unsaved),
                    scene::DescribeUnsavedChunks(level.unsaved).c_str());
}

int Usage() {
    std::fprintf(stderr, "usage: rif info FILE | rif resave IN OUT | rif new OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    if (!bindings::BindGameLibraries()) {
        std::fprintf(stderr, "rif: cannot load Treeloom and Packwell\n");
        return 1;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "info") == 0 && argc == 3) {
        const auto level = Load(argv[2]);
        if (!level)
            return 1;
        PrintInfo(level);
        return 0;
    }
    if (std::strcmp(command, "resave") == 0 && argc == 4) {
        const auto level = Load(argv[2]);
        if (!level)
            return 1;
        if (!level.unsaved.empty())
            std::fprintf(stderr, "rif: dropped %u chunks the editor does not keep: %s\n",
                         scene::CountUnsavedChunks(level.unsaved),
                         scene::DescribeUnsavedChunks(level.unsaved).c_str());
        if (!scene::SaveLevelFile(*level.scene, argv[3])) {
            std::fprintf(stderr, "Failed to save %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (std::strcmp(command, "new") == 0 && argc == 3) {
        CZorSceneLoader loader(nullptr, nullptr);
        std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
        if (!scene::SaveLevelFile(*scene, argv[2])) {
            std::fprintf(stderr, "Failed to save %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return Usage();
}

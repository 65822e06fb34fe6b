// rif: level files from the command line, through the editor's own scene model with no 3D and
// no sound device.
//   rif info FILE       the scene's counts and its RIF name, and the chunks a save would drop
//   rif resave IN OUT   loads IN and saves it to OUT
//   rif new OUT         saves a new empty scene
//   rif names FILE      each named item's kind and name, the name's bytes as the level holds them
//   rif rename IN OUT OLD NEW  renames every item named OLD (bytes as given) and saves to OUT
// A level is read compressed or plain, as the editor reads it; a failure prints its reason
// (missing, unreadable, not a level, corrupt, or the system's reason a save failed) and exits
// non-zero. OUT may be IN: the level is read whole before it is saved.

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
#include <string>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{
    "rif", "usage: rif info FILE\n"
           "       rif resave IN OUT\n"
           "       rif new OUT\n"
           "       rif names FILE\n"
           "       rif rename IN OUT OLD NEW\n"
           "Level files through the editor's own scene model.\n"
           "  info    the level's counts and RIF name, and the chunks a save would drop\n"
           "  resave  loads IN and saves it to OUT\n"
           "  new     saves a new empty level\n"
           "  names   each named item's kind and name, as the level holds its bytes\n"
           "  rename  renames every object, module, spawn point, particle generator and sound\n"
           "          object named OLD to NEW (the bytes given) and saves the level to OUT\n"
           "  --help, --version\n"};

// Saves the scene; a failure names the file and the system's reason ("No space left on device").
bool Save(CZorScene2& scene, const std::string& path) {
    std::string cause;
    if (scene::SaveLevelFile(scene, path, &cause))
        return true;
    std::fprintf(stderr, "rif: cannot save %s: %s\n", path.c_str(),
                 cause.empty() ? "the level could not be written" : cause.c_str());
    return false;
}

scene::LevelRead Load(const char* path) {
    // Nothing here draws: the textures' pictures are neither read nor reported missing, and a
    // resave keeps the texture sizes the level stores.
    scene::LevelRead level = scene::ReadLevelFile(path, nullptr, nullptr, scene::LevelPictures::Skip);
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

// Every named item of the level with its kind, in the order the editor lists them.
template <class Visit> void ForEachNamed(CZorScene2& s, Visit visit) {
    for (CZorObject2* o = s.m_pModules; o; o = o->m_pNext)
        visit("module", *o);
    for (CZorObject2* o = s.m_pObjects; o; o = o->m_pNext)
        visit("object", *o);
    for (CZorSpawnPoint2* p = s.m_pSpawnPoints; p; p = p->m_pNext)
        visit("spawn point", *p);
    for (CZorParticleGenerator* g = s.m_pParticleGenerators; g; g = g->m_pNext)
        visit("particle generator", *g);
    if (s.m_pSoundManager)
        for (CZorSoundObject* o = s.m_pSoundManager->m_pObjects; o; o = o->m_pNext)
            visit("sound object", *o);
}

} // namespace

int main(int argc, char** argv) {
    toolcli::Parser args(kProgram, argc, argv);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    const std::string command = words.empty() ? std::string() : words[0];
    const std::size_t count = words.size();
    if (!((command == "info" && count == 2) || (command == "resave" && count == 3) ||
          (command == "new" && count == 2) || (command == "names" && count == 2) ||
          (command == "rename" && count == 5))) {
        if (command.empty())
            return args.fail("missing command");
        if (command != "info" && command != "resave" && command != "new" && command != "names" &&
            command != "rename")
            return args.fail("unknown command '" + command + "'");
        return args.fail("wrong number of operands for '" + command + "'");
    }
    // Refused before anything is read: a folder or a FIFO cannot take a level.
    const std::string& output = command == "rename" ? words[2] : words[count - 1];
    if (command != "info" && command != "names")
        if (const std::string refused = toolcli::outputRefused(output); !refused.empty()) {
            std::fprintf(stderr, "rif: %s\n", refused.c_str());
            return 1;
        }
    if (!bindings::BindGameLibraries()) {
        std::fprintf(stderr, "rif: cannot load Treeloom and Packwell\n");
        return 1;
    }
    if (command == "info") {
        const auto level = Load(words[1].c_str());
        if (!level)
            return 1;
        PrintInfo(level);
        return 0;
    }
    if (command == "names") {
        const auto level = Load(words[1].c_str());
        if (!level)
            return 1;
        ForEachNamed(*level.scene, [](const char* kind, const CNamedObject& item) {
            std::printf("%s %s\n", kind, item.GetName() ? item.GetName() : "");
        });
        return 0;
    }
    if (command == "rename") {
        const auto level = Load(words[1].c_str());
        if (!level)
            return 1;
        unsigned renamed = 0;
        ForEachNamed(*level.scene, [&](const char*, CNamedObject& item) {
            if (item.GetName() && words[3] == item.GetName()) {
                item.SetName(words[4].c_str());
                ++renamed;
            }
        });
        if (renamed == 0) {
            std::fprintf(stderr, "rif: %s: no item is named %s\n", words[1].c_str(), words[3].c_str());
            return 1;
        }
        return Save(*level.scene, words[2]) ? 0 : 1;
    }
    if (command == "resave") {
        const auto level = Load(words[1].c_str());
        if (!level)
            return 1;
        if (!level.unsaved.empty())
            std::fprintf(stderr, "rif: dropped %u chunks the editor does not keep: %s\n",
                         scene::CountUnsavedChunks(level.unsaved),
                         scene::DescribeUnsavedChunks(level.unsaved).c_str());
        return Save(*level.scene, words[2]) ? 0 : 1;
    }
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    return Save(*scene, words[1]) ? 0 : 1;
}

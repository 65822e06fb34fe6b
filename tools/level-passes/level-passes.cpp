// level-passes: the straightforward lighting and detection on a level file, and a dump of
// their results, for checking what the editor computes and saves.
//   level-passes options METHOD ATTENUATION USEALL DIFFUSE   stores the lighting options
//   level-passes reference IN OUT METHOD ATTENUATION USEALL DIFFUSE RANGE
//                                    lights IN and fills its visual-module lists, saves OUT
//   level-passes dump FILE           every module's vertex colours and visual-module list
//   level-passes ambience IN OUT LEVEL  saves IN with the light set's ambient level (65536 = 1.0)
// Failures print a message and exit non-zero.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <packwell/Packwell.h>
#include <bindings/ModuleBinder.h>
#include <scene/level/LevelFile.h>
#include <scene/SceneProfile.h>
#include <scene/items/LightSet.h>
#include <scene/level/VertexLighting.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>

namespace {

std::unique_ptr<CZorScene2> Load(const char* path) {
    scene::LevelRead level = scene::ReadLevelFile(path);
    if (!level)
        std::fprintf(stderr, "level-passes: %s\n", level.reason.c_str());
    return std::move(level.scene);
}

int Options(char** argv) {
    const char* names[] = {"Method", "Attenuation", "UseAllLights", "RenderDiffuseComponent"};
    for (int i = 0; i < 4; ++i)
        SceneProfile().WriteProfileInt("Raytracer", names[i], std::atoi(argv[i]));
    return 0;
}

int Reference(const char* in, const char* out, char** values) {
    auto scene = Load(in);
    if (!scene) {
        std::fprintf(stderr, "cannot load %s\n", in);
        return 1;
    }
    const LightingOptions options{std::atoi(values[1]), std::atoi(values[2]) == 1, std::atoi(values[3]) == 1};
    const ModuleColours colours = std::atoi(values[0]) == 1 ? ReferenceRaytraceLighting(*scene, options)
                                                            : ReferenceQuickLighting(*scene, options);
    std::size_t index = 0;
    for (CZorObject2* m = scene->m_pModules; m && index < colours.size(); m = m->m_pNext, ++index)
        if (m->m_pShape)
            m->SetVertexIntensities(colours[index].data(), static_cast<std::uint32_t>(colours[index].size()));
    VisibilityDetector detector(*scene, static_cast<float>(std::atof(values[4])));
    detector.RunReference();
    detector.Apply(*scene);
    if (!scene::SaveLevelFile(*scene, out)) {
        std::fprintf(stderr, "cannot save %s\n", out);
        return 1;
    }
    return 0;
}

int Dump(const char* path) {
    auto scene = Load(path);
    if (!scene) {
        std::fprintf(stderr, "cannot load %s\n", path);
        return 1;
    }
    if (scene->m_pLightSet)
        std::printf("ambience %u\n", scene->m_pLightSet->m_dwAmbience);
    for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
        std::printf("module %s\ncolours", m->GetName() ? m->GetName() : "");
        for (std::uint32_t i = 0; i < m->m_nIntensityCount; ++i)
            std::printf(" %08X", m->m_pVertexIntensities[i]);
        std::printf("\nvisual");
        for (std::uint32_t i = 0; i < m->m_nVisualCount; ++i)
            std::printf(" %u/%u/%u", m->m_pVisualModules[i].dwId, m->m_pVisualModules[i].dwWordA,
                        m->m_pVisualModules[i].dwWordB);
        std::printf("\n");
    }
    return 0;
}

int Ambience(const char* in, const char* out, const char* level) {
    auto scene = Load(in);
    if (!scene || !scene->m_pLightSet) {
        std::fprintf(stderr, "cannot load %s or it has no light set\n", in);
        return 1;
    }
    scene->m_pLightSet->m_dwAmbience = static_cast<std::uint32_t>(std::strtoul(level, nullptr, 0));
    if (!scene::SaveLevelFile(*scene, out)) {
        std::fprintf(stderr, "cannot save %s\n", out);
        return 1;
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: level-passes options M A U D | reference IN OUT M A U D RANGE | dump FILE | "
                         "ambience IN OUT LEVEL\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    if (std::strcmp(argv[1], "options") == 0)
        return argc == 6 ? Options(argv + 2) : Usage();
    if (!bindings::BindGameLibraries()) {
        std::fprintf(stderr, "level-passes: cannot load Treeloom and Packwell\n");
        return 1;
    }
    if (std::strcmp(argv[1], "reference") == 0 && argc == 9)
        return Reference(argv[2], argv[3], argv + 4);
    if (std::strcmp(argv[1], "ambience") == 0 && argc == 5)
        return Ambience(argv[2], argv[3], argv[4]);
    if (std::strcmp(argv[1], "dump") == 0 && argc == 3)
        return Dump(argv[2]);
    return Usage();
}

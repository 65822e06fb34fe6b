// level-passes: the straightforward lighting and detection on a level file, and a dump of
// their results, for checking what the editor computes and saves.
//   level-passes options METHOD ATTENUATION USEALL DIFFUSE   stores the lighting options
//   level-passes reference IN OUT METHOD ATTENUATION USEALL DIFFUSE RANGE
//                                    lights IN and fills its visual-module lists, saves OUT
//   level-passes dump FILE           every module's vertex colours and visual-module list
//   level-passes ambience IN OUT LEVEL  saves IN with the light set's ambient level (65536 = 1.0)
// Failures print a message and exit non-zero. OUT may be IN: the level is read whole before
// it is saved.

#include <bindings/ModuleBinder.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <packwell/Packwell.h>
#include <scene/SceneProfile.h>
#include <scene/items/LightSet.h>
#include <scene/level/LevelFile.h>
#include <scene/level/VertexLighting.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <string>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{
    "level-passes",
    "usage: level-passes options METHOD ATTENUATION USEALL DIFFUSE\n"
    "       level-passes reference IN OUT METHOD ATTENUATION USEALL DIFFUSE RANGE\n"
    "       level-passes dump FILE\n"
    "       level-passes ambience IN OUT LEVEL\n"
    "Lights levels and fills their visual-module lists by the straightforward algorithms,\n"
    "to check what the editor computes and saves.\n"
    "  options    stores the lighting options in the editor's settings (whole numbers)\n"
    "  reference  lights IN (METHOD 1: ray traced, else quick) and fills its visual-module\n"
    "             lists within RANGE, saves OUT\n"
    "  dump       every module's vertex colours and visual-module list\n"
    "  ambience   saves IN with the light set's ambient LEVEL (65536 = 1.0; decimal or 0x hex)\n"
    "  --help, --version\n"};

// Parses count words, starting at index from, into out[0] to out[count-1], each within
// ±1,000,000,000. The first word that fails returns false, and the values before it stay stored.
// For reference, from 3 and count 4 put words 3 to 6 into values[0] to values[3].
bool wholeNumbers(const std::vector<std::string>& words, std::size_t from, std::size_t count, int* out) {
    for (std::size_t i = 0; i < count; ++i)
        if (!toolcli::parseInteger(words[from + i].c_str(), -1000000000, 1000000000, out[i]))
            return false;
    return true;
}

std::unique_ptr<CZorScene2> Load(const char* path) {
    // Lighting and detection use the geometry and the polygon flags, never the pictures.
    scene::LevelRead level = scene::ReadLevelFile(path, nullptr, nullptr, scene::LevelPictures::Skip);
    // The reason is printed here; a caller that gets no scene adds a second line naming the file.
    if (!level)
        std::fprintf(stderr, "level-passes: %s\n", level.reason.c_str());
    return std::move(level.scene);
}

// Saves the scene; a failure names the file and the system's reason.
bool Save(CZorScene2& scene, const char* path) {
    std::string cause;
    // An empty cause is replaced by a general message, so the line never ends with nothing after
    // the colon.
    if (scene::SaveLevelFile(scene, path, &cause))
        return true;
    std::fprintf(stderr, "level-passes: cannot save %s: %s\n", path,
                 cause.empty() ? "the level could not be written" : cause.c_str());
    return false;
}

// Values go in METHOD, ATTENUATION, USEALL, DIFFUSE order to the four keys of the Raytracer
// section, with a fresh SceneProfile opened for each write.
int Options(const int* values) {
    const char* names[] = {"Method", "Attenuation", "UseAllLights", "RenderDiffuseComponent"};
    for (int i = 0; i < 4; ++i)
        SceneProfile().WriteProfileInt("Raytracer", names[i], values[i]);
    return 0;
}

int Reference(const char* in, const char* out, const int* values, double range) {
    auto scene = Load(in);
    if (!scene) {
        std::fprintf(stderr, "level-passes: cannot load %s\n", in);
        return 1;
    }
    // Only exactly 1 turns USEALL or DIFFUSE on; 2 or -1 leave them off. ATTENUATION passes
    // through as given.
    const LightingOptions options{values[1], values[2] == 1, values[3] == 1};
    // METHOD 1 selects ray tracing; any other value, 0 or 7 alike, selects the quick lighting.
    const ModuleColours colours =
        values[0] == 1 ? ReferenceRaytraceLighting(*scene, options) : ReferenceQuickLighting(*scene, options);
    std::size_t index = 0;
    // Modules and colour lists are paired by position, stopping at whichever runs out first. A
    // module without a shape gets nothing but still uses up its colour list, so each later module
    // keeps its own list.
    for (CZorObject2* m = scene->m_pModules; m && index < colours.size(); m = m->m_pNext, ++index)
        if (m->m_pShape)
            m->SetVertexIntensities(colours[index].data(), static_cast<std::uint32_t>(colours[index].size()));
    // Detection runs after the colours are set, and RunReference must come before Apply writes its
    // lists into the scene; only after that is the scene saved.
    VisibilityDetector detector(*scene, static_cast<float>(range));
    detector.RunReference();
    detector.Apply(*scene);
    return Save(*scene, out) ? 0 : 1;
}

int Dump(const char* path) {
    auto scene = Load(path);
    if (!scene) {
        std::fprintf(stderr, "level-passes: cannot load %s\n", path);
        return 1;
    }
    // A level without a light set prints no ambience line.
    if (scene->m_pLightSet)
        std::printf("ambience %u\n", scene->m_pLightSet->m_dwAmbience);
    for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
        // A module without a name prints an empty name. Each colour appears as eight hex digits,
        // and each visual-module entry as id/A/B in decimal.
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

int Ambience(const char* in, const char* out, std::uint32_t level) {
    auto scene = Load(in);
    if (!scene || !scene->m_pLightSet) {
        std::fprintf(stderr, "level-passes: cannot load %s or it has no light set\n", in);
        return 1;
    }
    // The level is stored as given: 65536 is 1.0, so 32768 (0x8000) is half.
    scene->m_pLightSet->m_dwAmbience = level;
    return Save(*scene, out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    toolcli::Parser args(kProgram, argc, argv, {}, true);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    // With no operands the command is empty, which falls through to the "missing command" report.
    const std::string command = words.empty() ? std::string() : words[0];
    const std::size_t count = words.size();
    int values[4] = {};
    // Five words means the command and its four values. A wrong count falls through to the checks
    // below and is reported as a wrong number of operands.
    if (command == "options" && count == 5) {
        if (!wholeNumbers(words, 1, 4, values))
            return args.fail("the options are whole numbers");
        return Options(values);
    }
    double range = 0;
    std::uint32_t level = 0;
    // Eight words: the command, IN, OUT, four whole numbers (words 3 to 6) and RANGE (word 7).
    if (command == "reference" && count == 8) {
        if (!wholeNumbers(words, 3, 4, values) || !toolcli::parseNumber(words[7].c_str(), range))
            return args.fail("METHOD ATTENUATION USEALL DIFFUSE are whole numbers and RANGE a number");
    } else if (command == "ambience" && count == 4) {
        const std::string& text = words[3];
        // A 0x or 0X prefix is stripped and the rest is read in base 16, so 0x10000 gives 65536,
        // the same as decimal 65536.
        const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
        if (!toolcli::parseInteger<std::uint32_t>(hex ? text.c_str() + 2 : text.c_str(), 0, 0xFFFFFFFFu,
                                                  level, hex ? 16 : 10))
            return args.fail("LEVEL is a whole number (decimal or 0x hexadecimal), not '" + text + "'");
    } else if (!(command == "dump" && count == 2)) {
        if (command.empty())
            return args.fail("missing command");
        if (command != "options" && command != "reference" && command != "ambience" && command != "dump")
            return args.fail("unknown command '" + command + "'");
        return args.fail("wrong number of operands for '" + command + "'");
    }
    // OUT is words[2] for both commands that save. It is checked before the game libraries are
    // bound, so a refused path fails without loading them.
    if (command == "reference" || command == "ambience")
        if (const std::string refused = toolcli::outputRefused(words[2]); !refused.empty()) {
            std::fprintf(stderr, "level-passes: %s\n", refused.c_str());
            return 1;
        }
    // Binding comes after every argument check, so usage errors are reported even where the
    // libraries cannot be loaded; options has already returned without them.
    if (!bindings::BindGameLibraries()) {
        std::fprintf(stderr, "level-passes: cannot load Treeloom and Packwell\n");
        return 1;
    }
    if (command == "reference")
        return Reference(words[1].c_str(), words[2].c_str(), values, range);
    if (command == "ambience")
        return Ambience(words[1].c_str(), words[2].c_str(), level);
    // Only dump is left here: options returned above, and every other command or count was
    // refused.
    return Dump(words[1].c_str());
}

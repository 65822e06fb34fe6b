// Level files: bytes -> load -> save -> load -> save -> load -> save. A level that loads must
// save, its saved tree must load again with the same counts and nothing a save would drop, and
// saving that gives a tree of the same size (its chained items reversed among their siblings),
// whose next cycle gives the first saved bytes back. The same bytes as a file's contents go
// through the level-file decoder too (compressed or plain), which must name a reason whenever it
// gives nothing, and through the walk over a DXF header, which reads a text once. What the level
// holds that cannot be drawn is told (a message exactly when something is found) and is the
// same after the two cycles.

#include "SceneTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/LevelFile.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <string>
#include <vector>

namespace {

std::uint32_t CountChain(const CZorObject2* o) {
    std::uint32_t n = 0;
    for (; o; o = o->m_pNext)
        ++n;
    return n;
}

// The compiled tree of the scene; aborts when the scene cannot be saved.
std::vector<std::uint8_t> Save(CZorScene2& scene) {
    RIFITEM* tree = scene.BuildRifTree();
    if (!tree)
        std::abort();
    std::uint32_t length = 0;
    void* bytes = g_pfnCompileRif(tree, &length);
    g_pfnDeleteRifItem(tree);
    if (!bytes)
        std::abort();
    std::vector<std::uint8_t> copy(static_cast<std::uint8_t*>(bytes),
                                   static_cast<std::uint8_t*>(bytes) + length);
    g_pfnReleaseBuffer(bytes);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool bound = scenetest::BindLibraries();
    if (!bound)
        std::abort();
    const scene::LevelBytes file =
        scene::DecodeLevelBytes(std::vector<std::uint8_t>(data, data + size), "input");
    if ((file.error == scene::LevelFileError::None) != file.reason.empty() ||
        (file.error != scene::LevelFileError::None && !file.bytes.empty()))
        std::abort();
    {
        const std::string text(reinterpret_cast<const char*>(data), size);
        const DxfHeaderWalk walk = WalkDxfHeader(text.c_str());
        if (walk.pairs == 0 || walk.bytesCopied > 2 * size + 64)
            std::abort();
    }
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.LoadRIF(data, size));
    if (!scene)
        return 0;
    const std::vector<scene::UndrawableItem> undrawable = scene::FindUndrawableNumbers(*scene);
    const std::string told = scene::DescribeUndrawableNumbers(undrawable);
    // Told once, in a message of bounded size, whatever the level holds.
    if (told.empty() != undrawable.empty() || told.size() > scene::kLongestUndrawableMessage)
        std::abort();
    // A shape whose texture coordinate sets a level cannot number is rightly refused by the save.
    if (!scene::CoordinateSetSaveRefusal(*scene).empty())
        return 0;
    std::vector<std::uint8_t> first = Save(*scene);
    std::unique_ptr<CZorScene2> again(loader.LoadRIF(first.data(), first.size()));
    if (!again || CountChain(again->m_pModules) != CountChain(scene->m_pModules) ||
        CountChain(again->m_pObjects) != CountChain(scene->m_pObjects) || !loader.Unsaved().empty())
        std::abort();
    std::vector<std::uint8_t> second = Save(*again);
    if (second.size() != first.size())
        std::abort();
    std::unique_ptr<CZorScene2> third(loader.LoadRIF(second.data(), second.size()));
    if (!third || Save(*third) != first ||
        scene::DescribeUndrawableNumbers(scene::FindUndrawableNumbers(*third)) != told)
        std::abort();
    return 0;
}

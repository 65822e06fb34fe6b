// Level files: bytes -> load -> save -> load. A level that loads must save, and its saved
// tree must load again with the same counts.

#include "SceneTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <scene/ModuleSlots.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>

namespace {

std::uint32_t CountChain(const CZorObject2* o) {
    std::uint32_t n = 0;
    for (; o; o = o->m_pNext)
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool bound = scenetest::BindLibraries();
    if (!bound)
        std::abort();
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.LoadRIF(data, size));
    if (!scene)
        return 0;
    RIFITEM* tree = scene->BuildRifTree();
    if (!tree)
        std::abort();
    std::uint32_t length = 0;
    void* bytes = g_pfnCompileRif(tree, &length);
    g_pfnDeleteRifItem(tree);
    if (!bytes)
        std::abort();
    std::unique_ptr<CZorScene2> again(loader.LoadRIF(static_cast<const std::uint8_t*>(bytes), length));
    g_pfnReleaseBuffer(bytes);
    if (!again || CountChain(again->m_pModules) != CountChain(scene->m_pModules) ||
        CountChain(again->m_pObjects) != CountChain(scene->m_pObjects))
        std::abort();
    return 0;
}

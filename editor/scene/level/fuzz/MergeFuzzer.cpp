// Merging another level's objects: any bytes as the other level, every object it has merged
// as modules or as placed objects (the first byte chooses) into a small level. The merge must
// keep the chains and counts in step, point every merged object at a shape of the level or at
// none, keep the module lists naming merged modules only, and leave a level that saves.

#include "SceneTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <scene/RifAccess.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <unordered_set>
#include <vector>

namespace {

std::uint32_t CountChain(const CZorObject2* o) {
    std::uint32_t n = 0;
    for (; o; o = o->m_pNext)
        ++n;
    return n;
}

void CheckAt(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "merge check failed: %s\n", what);
        std::abort();
    }
}
#define Check(condition) CheckAt(condition, #condition)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool bound = scenetest::BindLibraries();
    if (!bound)
        std::abort();
    if (size < 1)
        return 0;
    const int mode = data[0] & 1;
    RIFITEM* root = scene::ParseRifBuffer(data + 1, size - 1);
    if (!root)
        return 0;
    std::vector<RIFITEM*> items;
    for (RIFITEM* item = g_pfnFindFirstRifItem(root, "RBOBJECT"); item; item = g_pfnFindNextRifItem(item))
        items.push_back(item);

    CZorScene2 level(nullptr);
    level.m_pTextures = new CZorTextureList();
    auto* module = new CZorObject2(nullptr);
    module->m_dwObjectId = 1;
    module->m_dwFlags = OBJFLAG_MODULE;
    level.m_pModules = module;
    level.m_nModules = 1;
    const std::uint32_t merged = level.MergeRifObjects(root, items, mode);
    scene::DeleteItem(root);

    Check(merged <= items.size());
    Check(level.m_bBusy == 0);
    Check(CountChain(level.m_pModules) == level.m_nModules);
    Check(CountChain(level.m_pObjects) == level.m_nObjects);
    std::unordered_set<const CZorShape*> shapes;
    for (const CZorShape* s = level.m_pShapes; s; s = s->m_pNext)
        shapes.insert(s);
    std::unordered_set<const CZorObject2*> modules;
    for (const CZorObject2* o = level.m_pModules; o; o = o->m_pNext)
        modules.insert(o);
    for (const CZorObject2* chain : {level.m_pModules, level.m_pObjects})
        for (const CZorObject2* o = chain; o; o = o->m_pNext) {
            Check(!o->m_pShape || shapes.count(o->m_pShape));
            for (std::uint32_t i = 0; i < o->m_nVisualCount; ++i)
                Check(modules.count(o->m_pVisualModules[i].pObject) || !o->m_pVisualModules[i].pObject);
        }
    RIFITEM* tree = level.BuildRifTree();
    Check(tree != nullptr);
    g_pfnDeleteRifItem(tree);
    return 0;
}

/*
 * Loads the two game libraries once and runs each one's init on its export table. It then binds
 * the function slots from both tables on every call, and reports success only when five named
 * slots came out set.
 */
#include <platform/ModuleLoader.h>
#include <scene/GameLibraries.h>
#include <scene/ModuleSlots.h>

namespace scene {

namespace {
PACKWELLEXPORT g_packwellTable{};
}

bool BindGameLibraries() {
    static platform::Module treeloom("Treeloom.dll");
    static platform::Module packwell("Packwell.dll");
    static TREELOOMEXPORT treeloomTable{};
    // Set only after both inits succeed, so a failed attempt is tried again on the next call,
    // while the library handles stay those made on the first call.
    static bool started = false;
    if (!started) {
        if (!treeloom || !packwell)
            return false;
        auto treeloomInit = treeloom.function<PFN_TreeloomInit>("TreeloomInit");
        auto packwellInit = packwell.function<BOOL (*)(void*)>("InitHelperDLL");
        if (!treeloomInit || !packwellInit)
            return false;
        // The size field is filled before each init so that the library can tell which table
        // layout it is given.
        treeloomTable.dwSize = sizeof treeloomTable;
        g_packwellTable.dwSize = sizeof g_packwellTable;
        if (!treeloomInit(&treeloomTable) || !packwellInit(&g_packwellTable))
            return false;
        started = true;
    }
    // The slots are bound again on every call, not only the first, from the tables filled once.
    BindTreeloomSlots(&treeloomTable);
    BindPackwellSlots(&g_packwellTable);
    return g_pfnParseRifBuffer && g_pfnCompileRif && g_pfnDecompressRIFFile && g_pfnCompressRIFFile &&
           g_pfnGetRIMFileInfo;
}

const PACKWELLEXPORT& BoundPackwellTable() {
    return g_packwellTable;
}

} // namespace scene

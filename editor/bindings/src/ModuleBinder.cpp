/*
 * Loads each outside module's entry points into the global slots. The two game libraries go
 * through the function table their init export fills; the other modules are read by plain name
 * look-ups. Every Bind function overwrites all of its slots, so binding against a null module
 * empties them, and the Unbind functions rely on that. BindGameLibraries loads both libraries
 * once, keeps their tables and refills the slots from them on each call.
 */
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>

namespace bindings {

namespace {

// A null module gives a null pointer without calling GetProcAddress, which is how Bind*(nullptr)
// empties a slot.
template <typename F> F lookup(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

// Filled by BindGameLibraries and read by BoundPackwellTable, which hands out entries such as
// pfnCreateRIM that have no slot.
PACKWELLEXPORT g_packwellTable{};

} // namespace

bool BindTreeloom(HMODULE module, TREELOOMEXPORT& table) {
    // The table is zeroed and given its size before the call. BindTreeloomSlots runs even when the
    // look-up or the init fails, so a failed bind leaves every Treeloom slot empty. Only a found
    // init that returns nonzero gives true.
    table = TREELOOMEXPORT{};
    table.dwSize = sizeof(TREELOOMEXPORT);
    auto init = lookup<PFN_TreeloomInit>(module, "TreeloomInit");
    const bool started = init && init(&table);
    BindTreeloomSlots(&table);
    return started;
}

bool BindPackwell(HMODULE module, PACKWELLEXPORT& table) {
    table = PACKWELLEXPORT{};
    table.dwSize = sizeof(PACKWELLEXPORT);
    auto init = lookup<BOOL (*)(void*)>(module, "InitHelperDLL");
    // BindPackwellSlots picks the variant by whatever dwSize the table holds after this call.
    const bool started = init && init(&table);
    BindPackwellSlots(&table);
    return started;
}

void BindWindowHelpers(HMODULE user32, HMODULE qximg32) {
    g_pfnAnimateWindow = lookup<PFN_AnimateWindow>(user32, "AnimateWindow");
    g_pfnQxTransparentBlt = lookup<PFN_QxTransparentBlt>(qximg32, "QxTransparentBlt");
    // AnimateWindow comes from user32 first; qximg32's export of the same name is used only when
    // user32 yields none.
    if (!g_pfnAnimateWindow)
        g_pfnAnimateWindow = lookup<PFN_AnimateWindow>(qximg32, "AnimateWindow");
}

void BindTallyglass(HMODULE module) {
    g_pfnInitializeTallyglass = lookup<PFN_TallyglassCall>(module, "InitializeTallyglass");
    g_pfnShowTallyglass = lookup<PFN_TallyglassCall>(module, "ShowTallyglass");
    g_pfnHideTallyglass = lookup<PFN_TallyglassCall>(module, "HideTallyglass");
}

void BindSkinwright(HMODULE module) {
    g_pfnOpenRIMTexturePath = lookup<PFN_OpenRIMTexturePath>(module, "OpenRIMTexturePath");
    g_pfnOpenTextureStudio = lookup<PFN_OpenTextureStudio>(module, "OpenTextureStudio");
    g_pfnDisplayTextureStudio = lookup<PFN_DisplayTextureStudio>(module, "DisplayTextureStudio");
    g_pfnCloseTextureStudio = lookup<PFN_CloseTextureStudio>(module, "CloseTextureStudio");
    // Skinwright and Vitrine export Initialize and RegisterControls under the same names, so the
    // module handle alone decides which slots get filled.
    g_pfnSkinwrightRegisterControls = lookup<PFN_ModuleRegisterControls>(module, "RegisterControls");
    g_pfnSkinwrightInitialize = lookup<PFN_ModuleInitialize>(module, "Initialize");
}

void BindVitrine(HMODULE module) {
    g_pfnOpenObjectGallery = lookup<PFN_OpenObjectGallery>(module, "OpenObjectGallery");
    g_pfnDisplayObjectGallery = lookup<PFN_DisplayObjectGallery>(module, "DisplayObjectGallery");
    g_pfnCloseObjectGallery = lookup<PFN_CloseObjectGallery>(module, "CloseObjectGallery");
    g_pfnVitrineRegisterControls = lookup<PFN_ModuleRegisterControls>(module, "RegisterControls");
    g_pfnVitrineInitialize = lookup<PFN_ModuleInitialize>(module, "Initialize");
}

void BindSheetmill(HMODULE module) {
    g_pfnWriteSurfaceToDisk = lookup<PFN_WriteSurfaceToDisk>(module, "WriteSurfaceToDisk");
}

void BindHidebank(HMODULE module) {
    g_pfnLoadTexture = lookup<PFN_LoadTexture>(module, "LoadTexture");
    g_pfnGetTextureSize = lookup<PFN_GetTextureSize>(module, "GetTextureSize");
}

// Only the slots are emptied; the tables BindGameLibraries keeps stay filled, so its next call
// restores them.
void UnbindTreeloom() {
    ClearTreeloomSlots();
}

void UnbindPackwell() {
    ClearPackwellSlots();
}

void UnbindWindowHelpers() {
    BindWindowHelpers(nullptr, nullptr);
}

void UnbindTallyglass() {
    BindTallyglass(nullptr);
}

void UnbindSkinwright() {
    BindSkinwright(nullptr);
}

void UnbindVitrine() {
    BindVitrine(nullptr);
}

void UnbindSheetmill() {
    BindSheetmill(nullptr);
}

void UnbindHidebank() {
    BindHidebank(nullptr);
}

bool BindGameLibraries() {
    static platform::Module treeloom("Treeloom.dll");
    static platform::Module packwell("Packwell.dll");
    static TREELOOMEXPORT treeloomTable{};
    static bool started = false;
    // If a load or an init fails, the call returns false and leaves started unset, so the next
    // call runs the binds again on the same module objects.
    if (!started) {
        if (!treeloom || !packwell)
            return false;
        if (!BindTreeloom(treeloom.handle(), treeloomTable) ||
            !BindPackwell(packwell.handle(), g_packwellTable))
            return false;
        started = true;
    }
    // Runs on every call, so slots emptied by Unbind or by a test come back from the saved tables.
    BindTreeloomSlots(&treeloomTable);
    BindPackwellSlots(&g_packwellTable);
    // True only when these five slots are all filled; the other slots may stay empty.
    return g_pfnParseRifBuffer && g_pfnCompileRif && g_pfnDecompressRIFFile && g_pfnCompressRIFFile &&
           g_pfnGetRIMFileInfo;
}

const PACKWELLEXPORT& BoundPackwellTable() {
    return g_packwellTable;
}

} // namespace bindings

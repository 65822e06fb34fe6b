/*
 * Defines every entry-point slot and copies the two game libraries' function tables into them.
 * Each table states its own byte size in dwSize. The Treeloom table is read entry by entry, and an
 * entry is copied only when the size reaches past it. The Packwell table is read by exact size, as
 * one of four variants. Both Bind functions first clear their library's slots and return early on
 * a null table, so whatever a table lacks ends up empty rather than left over from an earlier
 * bind.
 */
#include <bindings/ModuleSlots.h>
#include <cstddef>

// Every slot starts null, so a user that tests its slot before any bind treats the operation as
// missing.
PFN_AnimateWindow g_pfnAnimateWindow = nullptr;
PFN_QxTransparentBlt g_pfnQxTransparentBlt = nullptr;
PFN_TallyglassCall g_pfnInitializeTallyglass = nullptr;
PFN_TallyglassCall g_pfnShowTallyglass = nullptr;
PFN_TallyglassCall g_pfnHideTallyglass = nullptr;

PFN_CreateFFLFile g_pfnCreateFFLFile = nullptr;
PFN_CloseFFLFile g_pfnCloseFFLFile = nullptr;
PFN_GetFirstFFLFilePosition g_pfnGetFirstFFLFilePosition = nullptr;
PFN_GetNextFFLFile g_pfnGetNextFFLFile = nullptr;
PFN_GetFirstFFLFilePosition g_pfnGetFirstFFLFileInfoPosition = nullptr;
PFN_GetNextFFLFileInfo g_pfnGetNextFFLFileInfo = nullptr;
PFN_GetFFLArchiveName g_pfnGetFFLArchiveName = nullptr;
PFN_DecompressRIF g_pfnDecompressRIF = nullptr;
PFN_CompressRIF g_pfnCompressRIF = nullptr;
PFN_CompressRIM g_pfnCompressRIM = nullptr;
PFN_DecompressRIFFile g_pfnDecompressRIFFile = nullptr;
PFN_ReleaseMemory g_pfnReleaseMemory = nullptr;
PFN_CompressRIFFile g_pfnCompressRIFFile = nullptr;
PFN_GetRIMFileInfo g_pfnGetRIMFileInfo = nullptr;
PFN_DecompressRIM g_pfnDecompressRIM = nullptr;
PFN_CloseRIMHandle g_pfnCloseRIMHandle = nullptr;
PFN_GetLastErrorInfo g_pfnGetLastErrorInfo = nullptr;
PFN_GetZorFolder g_pfnGetZorFolder = nullptr;

PFN_ParseRif g_pfnParseRif = nullptr;
PFN_ParseRifBuffer g_pfnParseRifBuffer = nullptr;
PFN_CompileRif g_pfnCompileRif = nullptr;
PFN_ReleaseBuffer g_pfnReleaseBuffer = nullptr;
PFN_CreateRifItem g_pfnCreateRifItem = nullptr;
PFN_InsertRifItem g_pfnInsertRifItem = nullptr;
PFN_DeleteRifItem g_pfnDeleteRifItem = nullptr;
PFN_GetRifItemData g_pfnGetRifItemData = nullptr;
PFN_FindFirstRifItem g_pfnFindFirstRifItem = nullptr;
PFN_FindNextRifItem g_pfnFindNextRifItem = nullptr;
PFN_GetRebShapeData g_pfnGetRebShapeData = nullptr;
PFN_GetRifItemName g_pfnGetRifItemName = nullptr;
PFN_GetRifItem g_pfnGetChildRifItem = nullptr;
PFN_GetRifItem g_pfnGetNextRifItem = nullptr;

PFN_ModuleInitialize g_pfnSkinwrightInitialize = nullptr;
PFN_ModuleRegisterControls g_pfnSkinwrightRegisterControls = nullptr;
PFN_OpenTextureStudio g_pfnOpenTextureStudio = nullptr;
PFN_DisplayTextureStudio g_pfnDisplayTextureStudio = nullptr;
PFN_CloseTextureStudio g_pfnCloseTextureStudio = nullptr;
PFN_OpenRIMTexturePath g_pfnOpenRIMTexturePath = nullptr;

PFN_ModuleInitialize g_pfnVitrineInitialize = nullptr;
PFN_ModuleRegisterControls g_pfnVitrineRegisterControls = nullptr;
PFN_OpenObjectGallery g_pfnOpenObjectGallery = nullptr;
PFN_DisplayObjectGallery g_pfnDisplayObjectGallery = nullptr;
PFN_CloseObjectGallery g_pfnCloseObjectGallery = nullptr;

PFN_WriteSurfaceToDisk g_pfnWriteSurfaceToDisk = nullptr;
PFN_LoadTexture g_pfnLoadTexture = nullptr;
PFN_GetTextureSize g_pfnGetTextureSize = nullptr;

namespace {

// True when a table of `size` bytes holds the entry that ends at offset + pointer width.
bool holds(std::size_t size, std::size_t offset) {
    // With eight-byte pointers, an entry at offset 16 needs a size of at least 24. A size of 20
    // leaves it out, and a size equal to the offset never holds it.
    return size >= offset + sizeof(void*);
}

} // namespace

// Covers the same fourteen slots that BindTreeloomSlots copies, so clearing before a bind leaves
// nothing from an earlier table.
void ClearTreeloomSlots() {
    g_pfnParseRif = nullptr;
    g_pfnParseRifBuffer = nullptr;
    g_pfnCompileRif = nullptr;
    g_pfnReleaseBuffer = nullptr;
    g_pfnCreateRifItem = nullptr;
    g_pfnInsertRifItem = nullptr;
    g_pfnDeleteRifItem = nullptr;
    g_pfnGetRifItemData = nullptr;
    g_pfnFindFirstRifItem = nullptr;
    g_pfnFindNextRifItem = nullptr;
    g_pfnGetRebShapeData = nullptr;
    g_pfnGetRifItemName = nullptr;
    g_pfnGetChildRifItem = nullptr;
    g_pfnGetNextRifItem = nullptr;
}

void BindTreeloomSlots(const TREELOOMEXPORT* table) {
    // Clearing first means a shorter or null table never keeps slots from the table bound before
    // it.
    ClearTreeloomSlots();
    if (!table)
        return;
    // The size comes from dwSize as the table reports it, not from sizeof(TREELOOMEXPORT), so a
    // table that was filled less is read only as far as it claims.
    const std::size_t size = table->dwSize;
    // The nineteen historical entries come as one block; the bounded parser follows them.
    if (holds(size, offsetof(TREELOOMEXPORT, pfnGetRebShapeData))) {
        // One check, on the offset of pfnGetRebShapeData, admits this whole block. A size short of
        // it, such as 8, leaves every slot of the block empty.
        g_pfnParseRif = table->pfnParseRif;
        g_pfnCompileRif = table->pfnCompileRif;
        g_pfnReleaseBuffer = table->pfnReleaseBuffer;
        g_pfnCreateRifItem = table->pfnCreateRifItem;
        g_pfnInsertRifItem = table->pfnInsertRifItem;
        g_pfnDeleteRifItem = table->pfnDeleteRifItem;
        g_pfnGetRifItemData = table->pfnGetRifItemData;
        g_pfnFindFirstRifItem = table->pfnFindFirstRifItem;
        g_pfnFindNextRifItem = table->pfnFindNextRifItem;
        g_pfnGetRebShapeData = table->pfnGetRebShapeData;
        g_pfnGetRifItemName = table->pfnGetRifItemName;
        g_pfnGetChildRifItem = table->pfnGetChildRifItem;
        g_pfnGetNextRifItem = table->pfnGetNextRifItem;
    }
    // This entry is checked on its own. A size that ends exactly where it begins leaves the
    // bounded parser out, while the block above is still copied.
    if (holds(size, offsetof(TREELOOMEXPORT, pfnParseRifBuffer)))
        g_pfnParseRifBuffer = table->pfnParseRifBuffer;
}

// Covers all eighteen Packwell slots, including the two that only the longer variants fill.
void ClearPackwellSlots() {
    g_pfnCreateFFLFile = nullptr;
    g_pfnCloseFFLFile = nullptr;
    g_pfnGetFirstFFLFilePosition = nullptr;
    g_pfnGetNextFFLFile = nullptr;
    g_pfnGetFirstFFLFileInfoPosition = nullptr;
    g_pfnGetNextFFLFileInfo = nullptr;
    g_pfnGetFFLArchiveName = nullptr;
    g_pfnDecompressRIF = nullptr;
    g_pfnCompressRIF = nullptr;
    g_pfnCompressRIM = nullptr;
    g_pfnDecompressRIFFile = nullptr;
    g_pfnReleaseMemory = nullptr;
    g_pfnCompressRIFFile = nullptr;
    g_pfnGetRIMFileInfo = nullptr;
    g_pfnDecompressRIM = nullptr;
    g_pfnCloseRIMHandle = nullptr;
    g_pfnGetLastErrorInfo = nullptr;
    g_pfnGetZorFolder = nullptr;
}

void BindPackwellSlots(const PACKWELLEXPORT* table) {
    // Clearing first leaves empty every slot the chosen variant does not carry, and every slot
    // when the size matches no variant.
    ClearPackwellSlots();
    if (!table)
        return;
    const std::size_t size = table->dwSize;
    // The PACKWELLEXPORT_SIZE_76 variant keeps its entries in an order of its own, so it is read
    // through the PACKWELLEXPORT76 layout. It carries neither file-information entry, nor the zor
    // folder or archive name, so those slots stay empty.
    if (size == PACKWELLEXPORT_SIZE_76) {
        const auto* t = reinterpret_cast<const PACKWELLEXPORT76*>(table);
        g_pfnCreateFFLFile = t->pfnCreateFFLFile;
        g_pfnCloseFFLFile = t->pfnCloseFFLFile;
        g_pfnGetFirstFFLFilePosition = t->pfnGetFirstFFLFilePosition;
        g_pfnGetNextFFLFile = t->pfnGetNextFFLFile;
        g_pfnDecompressRIF = t->pfnDecompressRIF;
        g_pfnDecompressRIFFile = t->pfnDecompressRIFFile;
        g_pfnCompressRIF = t->pfnCompressRIF;
        g_pfnCompressRIFFile = t->pfnCompressRIFFile;
        g_pfnCompressRIM = t->pfnCompressRIM;
        g_pfnDecompressRIM = t->pfnDecompressRIM;
        g_pfnGetRIMFileInfo = t->pfnGetRIMFileInfo;
        g_pfnCloseRIMHandle = t->pfnCloseRIMHandle;
        g_pfnGetLastErrorInfo = t->pfnGetLastErrorInfo;
        g_pfnReleaseMemory = t->pfnReleaseMemory;
        return;
    }
    // Sizes are matched exactly, not by range. A size near a variant's, such as
    // PACKWELLEXPORT_SIZE_84 + 4, fills nothing.
    if (size != PACKWELLEXPORT_SIZE_84 && size != PACKWELLEXPORT_SIZE_88 && size != PACKWELLEXPORT_SIZE_92)
        return;
    // The three longer variants are read through the same fields here and differ only in the two
    // entries checked after this block.
    g_pfnCreateFFLFile = table->pfnCreateFFLFile;
    g_pfnCloseFFLFile = table->pfnCloseFFLFile;
    g_pfnGetFirstFFLFilePosition = table->pfnGetFirstFFLFilePosition;
    g_pfnGetNextFFLFile = table->pfnGetNextFFLFile;
    g_pfnGetFirstFFLFileInfoPosition = table->pfnGetFirstFFLFileInfoPosition;
    g_pfnGetNextFFLFileInfo = table->pfnGetNextFFLFileInfo;
    g_pfnDecompressRIF = table->pfnDecompressRIF;
    g_pfnDecompressRIFFile = table->pfnDecompressRIFFile;
    g_pfnCompressRIF = table->pfnCompressRIF;
    g_pfnCompressRIFFile = table->pfnCompressRIFFile;
    g_pfnCompressRIM = table->pfnCompressRIM;
    g_pfnDecompressRIM = table->pfnDecompressRIM;
    g_pfnGetRIMFileInfo = table->pfnGetRIMFileInfo;
    g_pfnCloseRIMHandle = table->pfnCloseRIMHandle;
    g_pfnGetLastErrorInfo = table->pfnGetLastErrorInfo;
    g_pfnReleaseMemory = table->pfnReleaseMemory;
    // The PACKWELLEXPORT_SIZE_88 and PACKWELLEXPORT_SIZE_92 variants add the zor folder; only
    // PACKWELLEXPORT_SIZE_92 adds the archive name as well, as ModuleSlotsTest expects.
    if (size >= PACKWELLEXPORT_SIZE_88)
        g_pfnGetZorFolder = table->pfnGetZorFolder;
    if (size >= PACKWELLEXPORT_SIZE_92)
        g_pfnGetFFLArchiveName = table->pfnGetFFLArchiveName;
}

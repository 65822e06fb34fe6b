// InitHelperDLL: the function table through which the editor binds the library.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>

using namespace packwell;

QM_EXPORT BOOL InitHelperDLL(void* table) {
    if (!table)
        return FALSE;
    // dwSize is the first word of every variant.
    uintptr_t size;
    std::memcpy(&size, table, sizeof size);
    if (size < PACKWELLEXPORT_SIZE_76 || size > PACKWELLEXPORT_SIZE_92)
        return FALSE;

    if (size == PACKWELLEXPORT_SIZE_76) {
        auto* t = static_cast<PACKWELLEXPORT76*>(table);
        t->dwVersion = PACKWELL_VERSION;
        t->pfnCreateFFLFile = CreateFFLFile;
        t->pfnCloseFFLFile = CloseFFLFile;
        t->pfnAddData = AddData;
        t->pfnGetFirstFFLFilePosition = GetFirstFFLFilePosition;
        t->pfnGetNextFFLFile = GetNextFFLFile;
        t->pfnDecompressRIF = DecompressRIF;
        t->pfnDecompressRIFFile = DecompressRIFFile;
        t->pfnCompressRIF = CompressRIF;
        t->pfnCompressRIFFile = CompressRIFFile;
        t->pfnCompressRIM = CompressRIM;
        t->pfnDecompressRIM = DecompressRIM;
        t->pfnGetRIMFileInfo = GetRIMFileInfo;
        t->pfnCloseRIMHandle = CloseRIMHandle;
        t->pfnCreateRIM = CreateRIM;
        t->pfnGetLastErrorInfo = GetLastErrorInfo;
        t->pfnReleaseMemory = ReleaseMemory;
        return TRUE;
    }
    // A size between the variants would leave the caller with an empty table it believes filled.
    if (size != PACKWELLEXPORT_SIZE_84 && size != PACKWELLEXPORT_SIZE_88 && size != PACKWELLEXPORT_SIZE_92)
        return FALSE;

    // The long variants share one order and drop entries at the end; only what fits is written.
    PACKWELLEXPORT full{};
    full.dwVersion = PACKWELL_VERSION;
    full.pfnCreateFFLFile = CreateFFLFile;
    full.pfnCloseFFLFile = CloseFFLFile;
    full.pfnAddData = AddData;
    full.pfnGetFirstFFLFilePosition = GetFirstFFLFilePosition;
    full.pfnGetNextFFLFile = GetNextFFLFile;
    full.pfnGetFirstFFLFileInfoPosition = GetFirstFFLFileInfoPosition;
    full.pfnGetNextFFLFileInfo = GetNextFFLFileInfo;
    full.pfnDecompressRIF = DecompressRIF;
    full.pfnDecompressRIFFile = DecompressRIFFile;
    full.pfnCompressRIF = CompressRIF;
    full.pfnCompressRIFFile = CompressRIFFile;
    full.pfnCompressRIM = CompressRIM;
    full.pfnDecompressRIM = DecompressRIM;
    full.pfnGetRIMFileInfo = GetRIMFileInfo;
    full.pfnCloseRIMHandle = CloseRIMHandle;
    full.pfnCreateRIM = CreateRIM;
    full.pfnGetLastErrorInfo = GetLastErrorInfo;
    full.pfnReleaseMemory = ReleaseMemory;
    full.pfnGetZorFolder = GetZorFolder;
    full.pfnGetFFLArchiveName = GetFFLArchiveName;

    auto* bytes = static_cast<unsigned char*>(table);
    const auto* source = reinterpret_cast<const unsigned char*>(&full);
    // The version word, then every entry from CreateFFLFile on; the reserved word is not written.
    std::memcpy(bytes + offsetof(PACKWELLEXPORT, dwVersion), source + offsetof(PACKWELLEXPORT, dwVersion),
                sizeof(uintptr_t));
    const std::size_t first = offsetof(PACKWELLEXPORT, pfnCreateFFLFile);
    std::memcpy(bytes + first, source + first, size - first);
    return TRUE;
}

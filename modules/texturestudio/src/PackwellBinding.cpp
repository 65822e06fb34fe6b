/*
 * Looks up each Packwell entry point by its exported name in a loaded module and stores it in the
 * matching function-pointer member. A null module, or a name the module does not export, leaves
 * that slot null, so each slot must be tested before it is called.
 */
#include <skinwright/PackwellBinding.h>

namespace {
template <typename F> void BindOne(F& slot, HMODULE module, const char* name) {
    slot = module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}
} // namespace

void PackwellBinding::Bind(HMODULE packwell) {
    BindOne(CreateFFLFile, packwell, "CreateFFLFile");
    BindOne(GetFirstFFLFilePosition, packwell, "GetFirstFFLFilePosition");
    BindOne(GetNextFFLFile, packwell, "GetNextFFLFile");
    BindOne(CloseFFLFile, packwell, "CloseFFLFile");
    BindOne(GetFirstFFLFileInfoPosition, packwell, "GetFirstFFLFileInfoPosition");
    BindOne(GetNextFFLFileInfo, packwell, "GetNextFFLFileInfo");
    BindOne(GetFFLArchiveName, packwell, "GetFFLArchiveName");
    BindOne(GetZorFolder, packwell, "GetZorFolder");
    BindOne(GetRIMFileInfo, packwell, "GetRIMFileInfo");
    BindOne(DecompressRIM, packwell, "DecompressRIM");
    BindOne(CloseRIMHandle, packwell, "CloseRIMHandle");
    BindOne(ReleaseMemory, packwell, "ReleaseMemory");
    BindOne(GetLastErrorInfo, packwell, "GetLastErrorInfo");
}

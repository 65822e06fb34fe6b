#pragma once

// The thirteen Packwell entry points the texture studio uses, bound by name from the loaded
// library. A missing library or entry leaves its pointer empty; every user checks it.

#include <packwell/Packwell.h>
#include <platform/ModuleLoader.h>

struct PackwellBinding {
    PFN_CreateFFLFile CreateFFLFile = nullptr;
    PFN_GetFirstFFLFilePosition GetFirstFFLFilePosition = nullptr;
    PFN_GetNextFFLFile GetNextFFLFile = nullptr;
    PFN_CloseFFLFile CloseFFLFile = nullptr;
    PFN_GetFirstFFLFilePosition GetFirstFFLFileInfoPosition = nullptr;
    PFN_GetNextFFLFileInfo GetNextFFLFileInfo = nullptr;
    PFN_GetFFLArchiveName GetFFLArchiveName = nullptr;
    PFN_GetZorFolder GetZorFolder = nullptr;
    PFN_GetRIMFileInfo GetRIMFileInfo = nullptr;
    PFN_DecompressRIM DecompressRIM = nullptr;
    PFN_CloseRIMHandle CloseRIMHandle = nullptr;
    PFN_ReleaseMemory ReleaseMemory = nullptr;
    PFN_GetLastErrorInfo GetLastErrorInfo = nullptr; // why a picture is damaged or cannot be read

    // Binds every entry of a loaded module by name (NULL leaves all empty).
    void Bind(HMODULE packwell);
    bool HasArchives() const {
        return CreateFFLFile && CloseFFLFile && GetFirstFFLFileInfoPosition && GetNextFFLFileInfo;
    }
    bool HasImages() const { return GetRIMFileInfo && DecompressRIM && CloseRIMHandle && ReleaseMemory; }
};

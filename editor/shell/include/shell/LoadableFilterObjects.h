#pragma once

// The plug-in host: every "PlugIn/*.dlo" of the program folder that describes itself as an
// import or export filter stays loaded for the program's whole run, so the texts its
// descriptor points to stay valid.

#include <meshport/ImportRecords.h>
#include <platform/ModuleLoader.h>
#include <string>
#include <vector>

struct FilterRecord {
    DWORD version = 0;
    const char* name = nullptr;
    DWORD flags = 0;
    const char* description = nullptr;
    const char* pattern = nullptr;
    const char* creator = nullptr;
    const char* versionText = nullptr;
    HMODULE module = nullptr;
    void* OpenExportSession = nullptr;
    void* CloseExportSession = nullptr;
    void* ExportScene = nullptr;
    void* OpenImportSession = nullptr;
    void* CloseImportSession = nullptr;
    void* ImportScene = nullptr;
    void* GetLastErrorText = nullptr;
};

class CLoadableFilterObjects {
public:
    // Loads the plug-ins of `pluginFolder` (the program folder's "PlugIn"); `status` shows
    // "Loading PlugIn %s..." for each accepted one.
    CLoadableFilterObjects(const std::string& pluginFolder, void (*status)(const char*));
    ~CLoadableFilterObjects();
    CLoadableFilterObjects(const CLoadableFilterObjects&) = delete;
    CLoadableFilterObjects& operator=(const CLoadableFilterObjects&) = delete;

    bool AddFilter(HMODULE module, const std::string& path, const ExportStruct* descriptor);

    int GetCount() const { return static_cast<int>(m_records.size()); }
    int GetExportCount() const { return m_nExport; }
    int GetImportCount() const { return m_nImport; }
    const FilterRecord& GetRecord(int index) const { return m_records.at(static_cast<std::size_t>(index)); }

    std::string GetFilterName(int index) const;
    std::string GetFileDescription(int index) const;
    std::string GetFilePattern(int index) const;
    std::string GetCreatorText(int index) const;
    std::string GetVersionText(int index) const;
    // The first import (or export) filter whose pattern ends in the extension, compared
    // without regard to case; -1 for none.
    int FindFilterForExtension(const std::string& extension, bool import) const;

private:
    std::string text(int index, const char* FilterRecord::*field) const;

    std::vector<FilterRecord> m_records;
    int m_nExport = 0;
    int m_nImport = 0;
};

#pragma once

// The plug-in host: every "PlugIn/*.dlo" of the program folder that describes itself as an
// import or export filter stays loaded for the program's whole run, so the texts its
// descriptor points to stay valid.

#include <meshport/ImportRecords.h>
#include <platform/ModuleLoader.h>
#include <string>
#include <vector>

class CZorScene2;
class QWidget;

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
    // The first import (or export) filter one of whose patterns ("*.3ds", or several joined
    // by ";") has exactly this extension, compared without regard to case; -1 for none.
    int FindFilterForExtension(const std::string& extension, bool import) const;

    // The open dialog's filter: every import plug-in, then RIF files and all files.
    std::string GetImportFilter() const;
    // The Object menu's import: asks for a file and imports it. True when something may have
    // changed the scene (the caller marks it modified and redraws).
    bool ImportScene(CZorScene2* scene, QWidget* mainWindow = nullptr);
    // The import of a chosen file: a RIF file is merged, anything else goes through its
    // plug-in and the options dialog. False when nothing was imported.
    bool ImportFile(CZorScene2* scene, const std::string& path, QWidget* mainWindow = nullptr);

private:
    std::string text(int index, const char* FilterRecord::*field) const;

    std::vector<FilterRecord> m_records;
    int m_nExport = 0;
    int m_nImport = 0;
};

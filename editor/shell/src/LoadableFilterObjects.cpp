/*
 * Loads import and export filter plug-ins from libraries and runs imports through them. The
 * constructor loads each ".DLO" library in name order and keeps only those whose ExportStruct
 * declares a capability. AddFilter copies the descriptor and looks up the entry points into a
 * FilterRecord, and the destructor frees each kept module. The text accessors and
 * FindFilterForExtension read those records. ImportScene builds the dialog filter, and ImportFile
 * sends RIF files to the scene and other extensions to the matching plug-in's open, import and
 * close calls.
 */
#include <algorithm>
#include <dialogs/ModalRunner.h>
#include <filesystem>
#include <platform/GamePaths.h>
#include <platform/Prompts.h>
#include <platform/WinUser.h>
#include <scene/level/ZorScene2.h>
#include <shell/ImportObjectOptionsDlg.h>
#include <shell/ImportRifObjectsDlg.h>
#include <shell/LoadableFilterObjects.h>
#include <uikit/QxFileDialogEx.h>

namespace {
// True only for a name longer than four characters ending in ".DLO" in any case, so ".dlo" alone
// is refused.
bool endsWithDlo(const std::string& name) {
    return name.size() > 4 &&
           platform::equalIgnoringCase(std::string_view(name).substr(name.size() - 4), ".DLO");
}
} // namespace

CLoadableFilterObjects::CLoadableFilterObjects(const std::string& pluginFolder, void (*status)(const char*)) {
    std::error_code ec;
    std::vector<std::string> names;
    // Errors from the listing go to ec, so an unreadable folder simply yields no filters.
    for (const auto& entry : std::filesystem::directory_iterator(pluginFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && endsWithDlo(name))
            names.push_back(name);
    }
    // The same order on every run (the directory's own order is arbitrary here).
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The library is loaded from the relative "PlugIn\\" path under the name found in
        // pluginFolder.
        const std::string path = "PlugIn\\" + name;
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module)
            continue;
        // A library without the ExportStruct export, or declaring neither capability, is freed at
        // once; a kept module belongs to its record until the destructor.
        const auto* descriptor = static_cast<const ExportStruct*>(GetProcAddress(module, "ExportStruct"));
        if (descriptor && (descriptor->flags & (FILTER_CAN_EXPORT | FILTER_CAN_IMPORT))) {
            if (status) {
                const std::string text = "Loading PlugIn " + name + "...";
                status(text.c_str());
            }
            AddFilter(module, path, descriptor);
        } else {
            FreeLibrary(module);
        }
    }
}

CLoadableFilterObjects::~CLoadableFilterObjects() {
    for (FilterRecord& record : m_records)
        if (record.module)
            FreeLibrary(record.module);
}

// The descriptor's text fields are copied as pointers, which stay valid because the module stays
// loaded. An entry point missing from the library stays null, which ImportFile checks before
// calling. A filter flagged both ways counts in both m_nExport and m_nImport.
bool CLoadableFilterObjects::AddFilter(HMODULE module, const std::string&, const ExportStruct* descriptor) {
    FilterRecord record;
    record.version = descriptor->version;
    record.name = descriptor->name;
    record.flags = descriptor->flags;
    record.description = descriptor->description;
    record.pattern = descriptor->pattern;
    record.creator = descriptor->creator;
    record.versionText = descriptor->versionText;
    record.module = module;
    if (record.flags & FILTER_CAN_EXPORT) {
        record.OpenExportSession = GetProcAddress(module, "OpenExportSession");
        record.CloseExportSession = GetProcAddress(module, "CloseExportSession");
        record.ExportScene = GetProcAddress(module, "ExportScene");
        ++m_nExport;
    }
    if (record.flags & FILTER_CAN_IMPORT) {
        record.OpenImportSession = GetProcAddress(module, "OpenImportSession");
        record.CloseImportSession = GetProcAddress(module, "CloseImportSession");
        record.ImportScene = GetProcAddress(module, "ImportScene");
        ++m_nImport;
    }
    record.GetLastErrorText = GetProcAddress(module, "GetLastErrorText");
    m_records.push_back(record);
    return true;
}

// Shared by the text getters through a pointer to member: an index out of range or a null field
// gives "".
std::string CLoadableFilterObjects::text(int index, const char* FilterRecord::*field) const {
    if (index < 0 || index >= GetCount())
        return {};
    const char* value = m_records[static_cast<std::size_t>(index)].*field;
    return value ? value : "";
}

std::string CLoadableFilterObjects::GetFilterName(int i) const {
    return text(i, &FilterRecord::name);
}
std::string CLoadableFilterObjects::GetFileDescription(int i) const {
    return text(i, &FilterRecord::description);
}
std::string CLoadableFilterObjects::GetFilePattern(int i) const {
    return text(i, &FilterRecord::pattern);
}
std::string CLoadableFilterObjects::GetCreatorText(int i) const {
    return text(i, &FilterRecord::creator);
}
std::string CLoadableFilterObjects::GetVersionText(int i) const {
    return text(i, &FilterRecord::versionText);
}

// Returns the first filter flagged for the direction whose pattern matches, or -1. Example:
// pattern "*.3ds;*.max" and extension "max" become "*.3DS;*.MAX". The piece "*.3DS" gives "3DS",
// which does not match, so start moves to 6, and "*.MAX" gives "MAX", which matches.
int CLoadableFilterObjects::FindFilterForExtension(const std::string& extension, bool import) const {
    const std::string ext = platform::asciiUpperCase(extension);
    const DWORD bit = import ? FILTER_CAN_IMPORT : FILTER_CAN_EXPORT;
    for (int i = 0; i < GetCount(); ++i) {
        const FilterRecord& r = m_records[static_cast<std::size_t>(i)];
        if (!(r.flags & bit) || !r.pattern)
            continue;
        // The whole extension after the pattern's last dot: "*.3ds" takes "3ds" but neither
        // "x3ds" nor "3d", and a pattern may list several, separated by ";".
        std::string patterns = platform::asciiUpperCase(r.pattern);
        std::size_t start = 0;
        // After the last piece end equals the size, so start becomes size + 1 and the loop stops;
        // an empty extension never matches.
        while (start <= patterns.size()) {
            const std::size_t end = std::min(patterns.find(';', start), patterns.size());
            const std::string one = patterns.substr(start, end - start);
            const std::size_t dot = one.rfind('.');
            if (dot != std::string::npos && !ext.empty() && one.substr(dot + 1) == ext)
                return i;
            start = end + 1;
        }
    }
    return -1;
}

// Each import filter adds "description|pattern|", then the RIF and all-files entries and the
// closing "||" follow.
std::string CLoadableFilterObjects::GetImportFilter() const {
    std::string filter;
    for (int i = 0; i < GetCount(); ++i)
        if (m_records[std::size_t(i)].flags & FILTER_CAN_IMPORT)
            filter += GetFileDescription(i) + "|" + GetFilePattern(i) + "|";
    return filter + "RIF files (*.RIF)|*.RIF|All files (*.*)|*.*||";
}

bool CLoadableFilterObjects::ImportScene(CZorScene2* scene, QWidget* mainWindow) {
    if (!scene)
        return false;
    const std::string filter = GetImportFilter();
    uikit::CQxFileDialogEx dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_OVERWRITEPROMPT, filter.c_str(),
                                  nullptr);
    if (dialog.DoModal() != IDOK)
        return false;
    return ImportFile(scene, dialog.GetPathName(), mainWindow);
}

bool CLoadableFilterObjects::ImportFile(CZorScene2* scene, const std::string& path, QWidget* mainWindow) {
    if (!scene)
        return false;
    // The extension counts only if the last dot comes after the last slash or backslash:
    // "a.b/file" gives "".
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
    if (platform::equalIgnoringCase(extension, "RIF")) {
        // MergeRIF's outcome is judged by whether the module or object count changed.
        const std::uint32_t modulesBefore = scene->m_nModules, objectsBefore = scene->m_nObjects;
        // The callback shows the object picker; returning false cancels the merge, and on OK it
        // fills items and mode.
        scene->MergeRIF(path, [mainWindow](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
            CImportRifObjectsDlg rif(mainWindow);
            rif.m_pRoot = root;
            if (dialogs::RunModal(rif) != IDOK)
                return false;
            items = rif.m_Result;
            mode = rif.m_nImportAs;
            return true;
        });
        // A cancelled merge changed nothing and says so.
        return scene->m_nModules != modulesBefore || scene->m_nObjects != objectsBefore;
    }
    const int index = FindFilterForExtension(extension, true);
    if (index < 0) {
        AfxMessageBox("Unable to open this kind of file !", MB_OK);
        return false;
    }
    const FilterRecord& record = m_records[std::size_t(index)];
    // Each entry point may be null when the library lacks it.
    const auto open = reinterpret_cast<PFN_OPENIMPORTSESSION>(record.OpenImportSession);
    const auto close = reinterpret_cast<PFN_CLOSEIMPORTSESSION>(record.CloseImportSession);
    const auto import = reinterpret_cast<PFN_IMPORTSCENE>(record.ImportScene);
    if (!open || !close || !import) {
        AfxMessageBox("Failed to import scene !", MB_OK);
        return false;
    }
    IMPORTSESSION* session = open(nullptr, path.c_str(), 0);
    // A null session or an all-ones value counts as a failed open.
    if (!session || reinterpret_cast<std::uintptr_t>(session) == 0xFFFFFFFFu ||
        reinterpret_cast<std::intptr_t>(session) == -1) {
        AfxMessageBox("Failed to import scene !", MB_OK);
        return false;
    }
    // The session is closed however the import ends (running out of memory included).
    struct SessionCloser {
        PFN_CLOSEIMPORTSESSION close;
        IMPORTSESSION* session;
        ~SessionCloser() { close(session); } // every pointer into the imported records dies here
    } closer{close, session};
    IMPORTSCENE* imported = import(session, 0);
    if (!imported) {
        AfxMessageBox("Failed to import scene !", MB_OK);
        return false;
    }
    bool changed = false;
    {
        // Each mesh is listed with its own address as data, so the chosen reference comes back as
        // a pointer into the imported records, valid until the closer runs.
        CImportObjectOptionsDlg options(mainWindow);
        options.m_bNoLights = imported->lightCount == 0;
        for (DWORD m = 0; m < imported->meshCount; ++m)
            options.AddReferenceObject(imported->meshes[m].name,
                                       reinterpret_cast<std::uintptr_t>(&imported->meshes[m]));
        if (dialogs::RunModal(options) == IDOK) {
            std::string name;
            std::uintptr_t data = 0;
            options.GetReferenceObject(name, &data);
            // The reference mesh is passed only when reference scaling is chosen; otherwise the
            // imports get null.
            auto* reference =
                options.m_bApplyReferenceScaling ? reinterpret_cast<IMPORTMESH*>(data) : nullptr;
            if (options.m_bImportLights && imported->lightCount)
                changed |= scene->ImportLights(imported, reference);
            // Import-as choice 0 is passed as true; any other choice passes false.
            if (options.m_bImportObjects && imported->meshCount)
                changed |= scene->ImportMeshes(imported, reference, options.m_nImportAs == 0,
                                               options.m_bSkipReference != 0);
        }
    }
    // True if either the lights or the meshes import reported a change; a cancelled dialog gives
    // false.
    return changed;
}

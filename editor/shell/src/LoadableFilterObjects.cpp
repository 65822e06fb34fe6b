#include <algorithm>
#include <cctype>
#include <filesystem>
#include <shell/LoadableFilterObjects.h>

namespace {
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}
bool endsWithDlo(const std::string& name) {
    return name.size() > 4 && upper(name.substr(name.size() - 4)) == ".DLO";
}
} // namespace

CLoadableFilterObjects::CLoadableFilterObjects(const std::string& pluginFolder, void (*status)(const char*)) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pluginFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && endsWithDlo(name))
            names.push_back(name);
    }
    // The same order on every run (the directory's own order is arbitrary here).
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = "PlugIn\\" + name;
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module)
            continue;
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

int CLoadableFilterObjects::FindFilterForExtension(const std::string& extension, bool import) const {
    const std::string ext = upper(extension);
    const DWORD bit = import ? FILTER_CAN_IMPORT : FILTER_CAN_EXPORT;
    for (int i = 0; i < GetCount(); ++i) {
        const FilterRecord& r = m_records[static_cast<std::size_t>(i)];
        if (!(r.flags & bit) || !r.pattern)
            continue;
        const std::string pattern = upper(r.pattern);
        if (pattern.size() >= 3 && pattern.substr(pattern.size() - 3) == ext)
            return i;
    }
    return -1;
}

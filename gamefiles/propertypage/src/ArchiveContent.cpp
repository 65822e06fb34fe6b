#include <algorithm>
#include <packwell/ErrorStore.h>
#include <packwell/FflArchive.h>
#include <platform/GamePaths.h>
#include <platform/GameText.h>
#include <propertypage/ArchiveContent.h>
#include <sys/stat.h>

namespace propertypage {
namespace {

bool lessIgnoringCase(const ArchiveContentRow& a, const ArchiveContentRow& b) {
    return platform::lessIgnoringCase(a.name, b.name);
}

} // namespace

std::string ArchiveContent::title() {
    return title(packwell::userLanguageIsGerman());
}

std::string ArchiveContent::title(bool german) {
    return german ? "Inhalt" : "Content";
}

std::string ArchiveContent::contentTypeOf(const std::string& name) {
    return platform::asciiUpperCase(name.size() > 3 ? name.substr(name.size() - 3) : name);
}

ArchiveContent ArchiveContent::read(const std::string& path) {
    ArchiveContent page;
    page.m_path = path;
    const bool german = packwell::userLanguageIsGerman();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        page.m_problem = packwell::errorText(packwell::kErrorFileMissing, german);
        return page;
    }
    try {
        // The page keeps copies of names and sizes only; the archive and its entries go when
        // this returns, so nothing the page shows can outlive what it was read from.
        CFFLArchive archive(path);
        if (const DWORD error = archive.read()) {
            page.m_problem = packwell::errorText(error, german);
            return page;
        }
        page.m_rows.reserve(archive.entries().size());
        for (const auto& entry : archive.entries()) {
            if (page.m_contentType.empty() && !entry->name.empty())
                page.m_contentType = platform::gameTextToUtf8(contentTypeOf(entry->name));
            page.m_rows.push_back({entry->name, entry->size});
        }
    } catch (const std::exception&) {
        page.m_rows.clear();
        page.m_contentType.clear();
        page.m_problem = packwell::errorText(packwell::kErrorOpenFailed, german);
        return page;
    }
    std::stable_sort(page.m_rows.begin(), page.m_rows.end(), lessIgnoringCase);
    // Sorted as the archive spells the names, shown as the editor's archive browser shows them.
    for (ArchiveContentRow& row : page.m_rows)
        row.name = platform::gameTextToUtf8(row.name);
    return page;
}

} // namespace propertypage

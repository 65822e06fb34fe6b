#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the "Content" page of an FFL archive shows, read once from the file and owned by the
// page: its kind, the number of files and their names and sizes. Both front ends (the file
// manager's extension and the fflprops window) show exactly this; nothing here writes.

namespace propertypage {

struct ArchiveContentRow {
    std::string name; // UTF-8: the archive's game text decoded, as every name of the game is shown
    std::uint32_t size = 0;
};

class ArchiveContent {
public:
    // The page's labels and fixed values, as the page has always shown them.
    static constexpr const char* kKindLabel = "Fastfile type:";
    static constexpr const char* kVersionLabel = "Archive Version:";
    static constexpr const char* kContentTypeLabel = "Content type:";
    static constexpr const char* kCountLabel = "Number of objects:";
    static constexpr const char* kListLabel = "Content :";
    static constexpr const char* kFileColumn = "File";
    static constexpr const char* kSizeColumn = "Size";
    static constexpr const char* kFooter = "Packwell";

    // Reads the archive at `path`. Never throws: a file that is missing or is no archive gives
    // an empty page whose problem() says why, in the user's language.
    static ArchiveContent read(const std::string& path);
    // The page title: "Content", or "Inhalt" when the user's messages are German.
    static std::string title();
    static std::string title(bool german);
    // The last three characters of a name (game text) with a-z in upper case (all of a shorter one).
    static std::string contentTypeOf(const std::string& name);

    const std::string& path() const { return m_path; }
    std::string kind() const { return "FFL"; }
    std::string version() const { return "n.a."; }
    const std::string& contentType() const { return m_contentType; }
    std::size_t count() const { return m_rows.size(); }
    // The files sorted by name (letter case ignored), as the page's list sorts them.
    const std::vector<ArchiveContentRow>& rows() const { return m_rows; }
    // Empty when the archive was read; else one line saying what went wrong.
    const std::string& problem() const { return m_problem; }

private:
    std::string m_path;
    std::string m_contentType;
    std::vector<ArchiveContentRow> m_rows;
    std::string m_problem;
};

} // namespace propertypage

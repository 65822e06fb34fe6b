#pragma once

#include <map>
#include <propertypage/FileTransaction.h>
#include <string>
#include <vector>

// Makes the desktop know Quillmere's files: the MIME types of FFL archives and of levels, the
// editor's desktop entry for levels, the archive viewer's entry for archives, their icons and,
// into a prefix, the GNOME Files extension that adds the "Content" page. Registering twice gives
// the same files; unregistering removes exactly what registering made, folders included, so the
// tree is left as it was. Nothing is ever asked, and each step is all or nothing. A file of the
// same name that registering did not make is never overwritten (registering is refused, nothing
// changed) nor removed (it stays, with a note): the record keeps a fingerprint of each file written.

namespace propertypage {

class DesktopRegistration {
public:
    struct Options {
        // Empty: the current user ($XDG_DATA_HOME, else ~/.local/share). Otherwise a prefix
        // such as /usr or a packaging root: files go to PREFIX/share and the extension to the
        // file manager's folder below PREFIX.
        std::string prefix;
        // Where the editor, fflprops and the extension really are; written into the entries.
        std::string programFolder;
        // Where the files come from, when it is not programFolder (a staging copy).
        std::string sourceFolder;
        // Rebuild the shared MIME database after the change (packaging leaves it to triggers).
        bool refreshCaches = true;
    };

    // The file manager's extension folder below a prefix, e.g. lib/x86_64-linux-gnu/nautilus/
    // extensions-4; empty when this build has no extension.
    static std::string extensionSubfolder();
    static constexpr const char* kExtensionFile = "libquillmere-ffl-properties.so";
    static constexpr const char* kFflMimeType = "application/x-zor-ffl";
    static constexpr const char* kRifMimeType = "application/x-zor-rif";

    explicit DesktopRegistration(Options options);

    bool registerAll();
    bool unregisterAll();

    // The folder holding share-like data (mime/, applications/, icons/), and the root whose
    // folders the record of created folders is relative to.
    const std::string& dataFolder() const { return m_dataFolder; }
    // Where the extension goes; empty when it cannot be installed this way.
    const std::string& extensionFolder() const { return m_extensionFolder; }
    // The files registration writes, with their contents.
    std::vector<PlannedFile> plannedFiles() const;
    const std::string& error() const { return m_error; }
    // Things the user should know that are not failures (what could not be done per user).
    const std::vector<std::string>& notes() const { return m_notes; }

private:
    bool fail(std::string text);
    std::string recordPath() const;
    // The extension in the file manager's folder; planned last when there is a copy to install.
    std::string extensionPath() const;
    std::vector<std::string> readCreatedFolders() const;
    bool recordSaysDatabaseIsOurs() const;
    std::string recordContent(const std::vector<std::string>& folders, bool databaseIsOurs,
                              const std::vector<PlannedFile>& files) const;
    // The files the record says registration wrote, by path, with their fingerprints.
    std::map<std::string, std::string> readRecordedFiles() const;
    // Whether `content` found at `path` is what registration writes (`planned`, may be NULL) or
    // wrote (as the record says).
    static bool madeByRegistration(const std::string& path, const std::string& content,
                                   const std::string* planned,
                                   const std::map<std::string, std::string>& recorded);
    bool refreshMimeDatabase();
    // After our package is gone: drops a database that only ever held our types (its files are
    // derived from the packages alone), or rebuilds a shared one without them (false when that
    // fails).
    bool dropMimeDatabaseIfOurs(const std::vector<std::string>& createdFolders, bool databaseIsOurs);
    static constexpr const char* kDatabaseLine = "#mime-database\n";
    static void removeEmptyFolders(const std::vector<std::string>& folders);

    Options m_options;
    std::string m_root;
    std::string m_dataFolder;
    std::string m_extensionFolder;
    std::string m_error;
    std::vector<std::string> m_notes;
};

} // namespace propertypage

#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Writes and removes a set of files as one step: either every file ends up as planned or the
// folder tree is left as it was found. New contents go to temporary files beside their targets
// first; only when all of them are complete are they renamed into place, and a failure on the
// way puts back what was there (earlier contents, removed files, folders that did not exist).

namespace propertypage {

struct PlannedFile {
    std::string path;
    std::string content;
    mode_t mode = 0644;
};

class FileTransaction {
public:
    // The folders that `files` need and that do not exist yet, outermost first.
    static std::vector<std::string> missingFolders(const std::vector<PlannedFile>& files);

    // Writes `writes` and removes `removals` (missing ones are fine). On failure nothing has
    // changed and error() says why.
    bool commit(const std::vector<PlannedFile>& writes, const std::vector<std::string>& removals);
    const std::string& error() const { return m_error; }
    // Puts back what a successful commit() changed (used when a later step of the same change
    // fails). The folders it made go too.
    void undo() { rollBack(); }
    // Folders this transaction created, outermost first.
    const std::vector<std::string>& createdFolders() const { return m_createdFolders; }

private:
    struct Step {
        std::string path;
        bool existed = false;
        std::string previous;
        mode_t previousMode = 0644;
        std::string temp; // the new content waiting to be renamed into place
        bool done = false;
    };

    bool fail(std::string text);
    bool makeFolders(const std::string& file);
    bool prepareWrite(const PlannedFile& file);
    bool prepareRemoval(const std::string& path);
    void rollBack();

    std::vector<Step> m_steps;
    std::vector<std::string> m_createdFolders;
    std::string m_error;
};

} // namespace propertypage

/*
 * Reads a folder's entry names with opendir and readdir and folds ASCII capitals to lower case.
 * smallestMatches joins the two to find, in one read of the folder, the byte-wise smallest entries
 * that match two names apart from A-Z case. Bytes above 0x7F are never folded, so names that
 * differ in any other letter stay different.
 */
#include "FolderEntries.h"

#include <cerrno>
#include <dirent.h>
#include <memory>

namespace platform::detail {

bool forEachEntryName(const std::filesystem::path& folder,
                      const std::function<void(std::string_view)>& visit) {
    // readdir gives the bare names; a folder of tens of thousands of files is read without a
    // path object made for each.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), &closedir);
    // closedir is the deleter, so every return below closes the handle; a failed opendir returns
    // false with nothing visited.
    if (!dir)
        return false;
    for (;;) {
        // readdir tells its end from a failure only through errno.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        // A null entry with errno still 0 is the end of the listing and gives true; any errno set
        // there is a failed read and gives false.
        if (!entry)
            return errno == 0;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            visit(name);
    }
}

void foldTail(std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

std::string foldedName(std::string_view name) {
    std::string folded(name);
    foldTail(folded, 0);
    return folded;
}

EntryMatches smallestMatches(const std::filesystem::path& folder, std::string_view name,
                             std::string_view spelled) {
    const std::string foldedKey = foldedName(name);
    const std::string foldedSpelled = foldedName(spelled);
    EntryMatches found;
    const auto keepSmallest = [](std::optional<std::string>& best, std::string_view entry) {
        if (!best || entry < *best)
            best = std::string(entry);
    };
    forEachEntryName(folder, [&](std::string_view entry) {
        // Folding keeps the length, so an entry of neither length can match neither key and is
        // skipped without a copy.
        if (entry.size() != foldedKey.size() && entry.size() != foldedSpelled.size())
            return;
        const std::string folded = foldedName(entry);
        // When both keys fold alike, the else sends every match to name only.
        if (folded == foldedKey)
            keepSmallest(found.name, entry);
        else if (!spelled.empty() && folded == foldedSpelled)
            keepSmallest(found.spelled, entry);
    });
    return found;
}

} // namespace platform::detail

#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <platform/PlatformApi.h>
#include <string>
#include <string_view>

// A name that is not on disk as written (another letter case, the UTF-8 spelling of a game folder
// copied from Windows, a missing file) costs a read of its whole folder. A level names thousands
// of textures and sounds in folders of thousands of files, so the work that looks many names up
// at once (opening a level, a merge, adding or replacing textures, the archive index) holds a
// PathLookupBatch: while it is alive, the lookups of its thread (resolvePath, findFile,
// findFolder, confinePath) read each folder at most once and answer from what they read.
//
// The batch forgets everything when it ends, so the next one sees files added or removed in
// between. Within a batch, a folder it has read is answered from what it read, also for names
// spelled exactly; a folder it has not read is asked directly for an exact name, and read only
// for another spelling. A folder it could not read whole (its listing not allowed, out of file
// descriptors, gone) counts as not read: the next name in it asks the disk again. Nothing else
// differs from a lookup without a batch.
//
// Batches nest: one made while another is alive on the thread adds nothing, and the outer one
// keeps serving until it ends. A batch belongs to the thread that made it; lookups of other
// threads do not use it.

namespace platform {

class QM_PLATFORM_API PathLookupBatch {
public:
    PathLookupBatch();
    ~PathLookupBatch();
    PathLookupBatch(const PathLookupBatch&) = delete;
    PathLookupBatch& operator=(const PathLookupBatch&) = delete;

    // The batch this thread's lookups use now, or nullptr when none is alive.
    static PathLookupBatch* current();

    // The byte-wise smallest entry of `folder` whose name equals `name` without regard to ASCII
    // letter case; the folder is read on its first question (again on the next one when that
    // read failed).
    std::optional<std::string> smallestMatch(const std::filesystem::path& folder, std::string_view name);

    // Whether `folder` held an entry named exactly `name` when the batch read it; nothing when
    // the batch has not read that folder, or when entries differing from `name` only in letter
    // case leave it unsure: the folder itself is then asked.
    std::optional<bool> holdsExactly(const std::filesystem::path& folder, std::string_view name) const;

    // How many folders the batch serving this one has read whole so far (for tests and
    // benchmarks).
    std::size_t foldersRead() const;

private:
    struct Listings;
    std::unique_ptr<Listings> m_listings; // empty for a batch nested in another
};

} // namespace platform

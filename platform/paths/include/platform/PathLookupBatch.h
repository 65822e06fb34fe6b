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
// between. Within a batch a name on disk exactly as written is still found directly, so only the
// other spellings come from the batch's snapshot. The answers are the same as without a batch.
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
    // letter case; the folder is read on its first question.
    std::optional<std::string> smallestMatch(const std::filesystem::path& folder, std::string_view name);

    // How many folders the batch serving this one has read so far (for tests and benchmarks).
    std::size_t foldersRead() const;

private:
    struct Listings;
    std::unique_ptr<Listings> m_listings; // empty for a batch nested in another
};

} // namespace platform

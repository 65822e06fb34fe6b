#include "FolderEntries.h"

#include <platform/PathLookupBatch.h>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The outermost batch alive on this thread.
thread_local PathLookupBatch* t_current = nullptr;

// One folder as read: its entry names and their folded forms side by side in one block of text,
// and each folded name with the byte-wise smallest entry name that folds to it. Tens of
// thousands of names cost a few allocations, not two each.
class FolderListing {
public:
    explicit FolderListing(const std::filesystem::path& folder) {
        std::vector<std::pair<std::size_t, std::size_t>> entries; // offset in m_text, length
        m_complete = detail::forEachEntryName(folder, [&](std::string_view entry) {
            entries.emplace_back(m_text.size(), entry.size());
            m_text += entry;
            detail::foldTail(m_text, m_text.size() - entry.size());
            m_text += entry;
        });
        m_smallest.reserve(entries.size());
        for (const auto& [offset, length] : entries) {
            const std::string_view folded(m_text.data() + offset, length);
            const std::string_view entry(m_text.data() + offset + length, length);
            auto [slot, added] = m_smallest.try_emplace(folded, Smallest{entry, false});
            if (added)
                continue;
            slot->second.twins = true;
            if (entry < slot->second.name)
                slot->second.name = entry;
        }
    }

    // Whether the whole folder was read; a folder that could not be is not known to be empty.
    bool complete() const { return m_complete; }

    std::optional<std::string> smallestMatch(std::string_view name) const {
        const auto found = m_smallest.find(detail::foldedName(name));
        if (found == m_smallest.end())
            return std::nullopt;
        return std::string(found->second.name);
    }

    // Whether an entry is named exactly so; none when names differing only in case hide it.
    std::optional<bool> holdsExactly(std::string_view name) const {
        const auto found = m_smallest.find(detail::foldedName(name));
        if (found == m_smallest.end())
            return false;
        if (found->second.name == name)
            return true;
        return found->second.twins ? std::nullopt : std::optional<bool>(false);
    }

private:
    struct Smallest {
        std::string_view name;
        bool twins; // more than one entry folds to the same name
    };
    std::string m_text;
    std::unordered_map<std::string_view, Smallest> m_smallest;
    bool m_complete = false;
};

} // namespace

// Each folder read, by its path as asked.
struct PathLookupBatch::Listings {
    std::unordered_map<std::string, std::unique_ptr<FolderListing>> folders;
};

PathLookupBatch::PathLookupBatch() {
    if (t_current)
        return;
    m_listings = std::make_unique<Listings>();
    t_current = this;
}

PathLookupBatch::~PathLookupBatch() {
    if (t_current == this)
        t_current = nullptr;
}

PathLookupBatch* PathLookupBatch::current() {
    return t_current;
}

std::optional<std::string> PathLookupBatch::smallestMatch(const std::filesystem::path& folder,
                                                          std::string_view name) {
    if (!m_listings) {
        // Nested: the outer batch answers; with that one gone, a read of the folder does.
        if (t_current)
            return t_current->smallestMatch(folder, name);
        return detail::smallestMatches(folder, name, {}).name;
    }
    if (const auto known = m_listings->folders.find(folder.native()); known != m_listings->folders.end())
        return known->second->smallestMatch(name);
    auto listing = std::make_unique<FolderListing>(folder);
    // What a failed read gave answers this name, as it would a lookup without a batch, and is
    // not kept: the next name in that folder asks the disk again, never an empty listing that
    // would take its files for missing (and skip the check for links out of the game folder).
    if (!listing->complete())
        return listing->smallestMatch(name);
    const FolderListing& kept = *(m_listings->folders[folder.native()] = std::move(listing));
    return kept.smallestMatch(name);
}

std::optional<bool> PathLookupBatch::holdsExactly(const std::filesystem::path& folder,
                                                  std::string_view name) const {
    if (!m_listings)
        return t_current ? t_current->holdsExactly(folder, name) : std::nullopt;
    const auto listing = m_listings->folders.find(folder.native());
    if (listing == m_listings->folders.end() || !listing->second)
        return std::nullopt;
    return listing->second->holdsExactly(name);
}

std::size_t PathLookupBatch::foldersRead() const {
    if (m_listings)
        return m_listings->folders.size();
    return t_current ? t_current->foldersRead() : 0;
}

} // namespace platform

#include <algorithm>
#include <array>
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <map>
#include <scene/RifAccess.h>
#include <scene/level/UnsavedChunks.h>
#include <scene/level/ZorScene2.h>
#include <unordered_map>
#include <utility>

namespace scene {

namespace {

// A chunk's name (cut at its first zero, at most eight bytes) as one number.
std::uint64_t PackedName(RIFITEM* item) {
    const char* name = g_pfnGetRifItemName ? g_pfnGetRifItemName(item) : nullptr;
    std::uint64_t packed = 0;
    if (name)
        for (std::size_t i = 0; i < 8 && name[i]; ++i)
            packed |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return packed;
}

std::string NameOf(std::uint64_t packed) {
    std::string name;
    for (; packed; packed >>= 8)
        name += static_cast<char>(packed & 0xFF);
    return name;
}

// The paths of folder names in both trees, each interned once as (the path of its folder, its
// name) and known by a number: every chunk costs one hash look-up, however deep it lies. Whole
// paths as strings made the report quadratic in the depth (a chain of 6,000 sub-shapes took
// gigabytes) although the shape itself is refused far sooner.
class PathTable {
public:
    static constexpr std::uint32_t kRoot = 0;

    std::uint32_t Intern(std::uint32_t parent, std::uint64_t name) {
        // A level repeats a few paths many times over (100,000 spawn points in one folder): the
        // last ones found answer most look-ups without a search of the table.
        const Key key{parent, name};
        Recent& recent = m_recent[KeyHash()(key) % m_recent.size()];
        if (recent.valid && recent.key == key)
            return recent.id;
        const auto [it, added] = m_ids.try_emplace(key, std::uint32_t(m_paths.size()));
        if (added)
            m_paths.push_back(Path{parent, name});
        recent = Recent{key, it->second, true};
        return it->second;
    }
    std::size_t size() const { return m_paths.size(); }
    std::uint32_t ParentOf(std::uint32_t id) const { return m_paths[id].parent; }
    std::uint64_t NameOf(std::uint32_t id) const { return m_paths[id].name; }

private:
    struct Key {
        std::uint32_t parent;
        std::uint64_t name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>()(key.name * 0x9E3779B97F4A7C15ull ^ key.parent);
        }
    };
    struct Path {
        std::uint32_t parent;
        std::uint64_t name;
    };
    struct Recent {
        Key key{};
        std::uint32_t id = 0;
        bool valid = false;
    };
    std::unordered_map<Key, std::uint32_t, KeyHash> m_ids;
    std::array<Recent, 64> m_recent{};
    std::vector<Path> m_paths{Path{kRoot, 0}}; // the root has number 0
};

struct PathCount {
    std::uint32_t count = 0;
    std::size_t firstSeen = 0;
};

// Counts every chunk below `root` by the path of folder names that leads to it, in the order
// of the file. An explicit stack (the depth of a tree comes from the file) of where each open
// folder's walk along its children stands, so every chunk is visited once.
void CountByPath(RIFITEM* root, PathTable& paths, std::vector<PathCount>& counts) {
    if (!root || !g_pfnGetChildRifItem || !g_pfnGetNextRifItem)
        return;
    struct Walk {
        RIFITEM* next;            // the next child to count, NULL when the folder is done
        std::uint32_t folderPath; // the path of the folder whose children these are
    };
    std::vector<Walk> open{Walk{g_pfnGetChildRifItem(root), PathTable::kRoot}};
    std::size_t order = 0;
    while (!open.empty()) {
        RIFITEM* item = open.back().next;
        if (!item) {
            open.pop_back();
            continue;
        }
        const std::uint32_t parent = open.back().folderPath;
        open.back().next = g_pfnGetNextRifItem(item);
        const std::uint32_t path = paths.Intern(parent, PackedName(item));
        if (counts.size() < paths.size())
            counts.resize(paths.size());
        PathCount& entry = counts[path];
        if (entry.count++ == 0)
            entry.firstSeen = order++;
        if (RIFITEM* child = g_pfnGetChildRifItem(item))
            open.push_back(Walk{child, path});
    }
}

} // namespace

UnsavedChunks FindUnsavedChunks(RIFITEM* readTree, RIFITEM* written) {
    PathTable paths;
    std::vector<PathCount> read, kept;
    CountByPath(readTree, paths, read);
    CountByPath(written, paths, kept);
    auto keptCount = [&](std::uint32_t path) -> std::uint32_t {
        return path < kept.size() ? kept[path].count : 0;
    };
    // Kinds by name, ordered by where they first stood in the file.
    std::map<std::uint64_t, std::pair<std::size_t, std::uint32_t>> lost;
    for (std::uint32_t path = 1; path < read.size(); ++path) {
        const PathCount& entry = read[path];
        if (entry.count == 0)
            continue;
        const std::uint32_t have = keptCount(path);
        if (have >= entry.count)
            continue;
        // The contents of a folder that is gone whole are counted with the folder.
        const std::uint32_t parent = paths.ParentOf(path);
        if (parent != PathTable::kRoot && keptCount(parent) == 0)
            continue;
        auto& kind = lost.try_emplace(paths.NameOf(path), entry.firstSeen, 0).first->second;
        kind.first = std::min(kind.first, entry.firstSeen);
        kind.second += entry.count - have;
    }
    std::vector<std::pair<std::size_t, UnsavedChunkKind>> ordered;
    for (const auto& [name, kind] : lost)
        ordered.push_back({kind.first, UnsavedChunkKind{NameOf(name), kind.second}});
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    UnsavedChunks result;
    for (auto& [order, kind] : ordered)
        result.push_back(std::move(kind));
    return result;
}

UnsavedChunks FindUnsavedChunks(RIFITEM* readTree, CZorScene2& scene) {
    // Only the chunks' places count here, not what they hold.
    RIFITEM* written = scene.BuildRifOutline();
    if (!written)
        return {};
    UnsavedChunks result = FindUnsavedChunks(readTree, written);
    DeleteItem(written);
    return result;
}

std::uint32_t CountUnsavedChunks(const UnsavedChunks& chunks) {
    std::uint32_t total = 0;
    for (const UnsavedChunkKind& kind : chunks)
        total += kind.count;
    return total;
}

std::string DescribeUnsavedChunks(const UnsavedChunks& chunks) {
    std::string text;
    for (const UnsavedChunkKind& kind : chunks) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(kind.count) + " " + kind.name;
    }
    return text;
}

} // namespace scene

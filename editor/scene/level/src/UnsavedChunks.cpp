#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <map>
#include <scene/RifAccess.h>
#include <scene/level/UnsavedChunks.h>
#include <scene/level/ZorScene2.h>
#include <utility>

namespace scene {

namespace {

struct PathCount {
    std::uint32_t count = 0;
    std::size_t firstSeen = 0;
    std::string name;
};
using PathCounts = std::map<std::string, PathCount>;

// Between the names of a path: the one byte a chunk's name (cut at its first zero) cannot hold.
constexpr char kSeparator = '\0';

std::string ItemName(RIFITEM* item) {
    const char* name = g_pfnGetRifItemName ? g_pfnGetRifItemName(item) : nullptr;
    return name ? std::string(name, strnlen(name, 8)) : std::string();
}

// Counts every chunk below `root` by the path of folder names that leads to it, in the order
// of the file. An explicit stack: the depth of a tree comes from the file.
PathCounts CountByPath(RIFITEM* root) {
    PathCounts counts;
    if (!root || !g_pfnGetChildRifItem || !g_pfnGetNextRifItem)
        return counts;
    std::vector<std::pair<RIFITEM*, std::string>> pending; // next to count at the back
    auto pushChildren = [&](RIFITEM* folder, const std::string& path) {
        std::vector<RIFITEM*> children;
        for (RIFITEM* child = g_pfnGetChildRifItem(folder); child; child = g_pfnGetNextRifItem(child))
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, path);
    };
    pushChildren(root, std::string());
    std::size_t order = 0;
    while (!pending.empty()) {
        auto [item, parentPath] = std::move(pending.back());
        pending.pop_back();
        const std::string name = ItemName(item);
        std::string path = parentPath + kSeparator + name;
        PathCount& entry = counts[path];
        if (entry.count++ == 0) {
            entry.firstSeen = order++;
            entry.name = name;
        }
        if (g_pfnGetChildRifItem(item))
            pushChildren(item, path);
    }
    return counts;
}

std::string ParentOf(const std::string& path) {
    const auto cut = path.rfind(kSeparator);
    return cut == std::string::npos || cut == 0 ? std::string() : path.substr(0, cut);
}

} // namespace

UnsavedChunks FindUnsavedChunks(RIFITEM* readTree, RIFITEM* written) {
    const PathCounts read = CountByPath(readTree);
    const PathCounts kept = CountByPath(written);
    auto keptCount = [&](const std::string& path) -> std::uint32_t {
        const auto it = kept.find(path);
        return it == kept.end() ? 0 : it->second.count;
    };
    // Kinds by name, ordered by where they first stood in the file.
    std::map<std::string, std::pair<std::size_t, std::uint32_t>> lost;
    for (const auto& [path, entry] : read) {
        const std::uint32_t have = keptCount(path);
        if (have >= entry.count)
            continue;
        // The contents of a folder that is gone whole are counted with the folder.
        const std::string parent = ParentOf(path);
        if (!parent.empty() && keptCount(parent) == 0)
            continue;
        auto& kind = lost.try_emplace(entry.name, entry.firstSeen, 0).first->second;
        kind.first = std::min(kind.first, entry.firstSeen);
        kind.second += entry.count - have;
    }
    std::vector<std::pair<std::size_t, UnsavedChunkKind>> ordered;
    for (const auto& [name, kind] : lost)
        ordered.push_back({kind.first, UnsavedChunkKind{name, kind.second}});
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    UnsavedChunks result;
    for (auto& [order, kind] : ordered)
        result.push_back(std::move(kind));
    return result;
}

UnsavedChunks FindUnsavedChunks(RIFITEM* readTree, CZorScene2& scene) {
    RIFITEM* written = scene.BuildRifTree();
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

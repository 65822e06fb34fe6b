// The archive index is a text file of the game folder: any bytes must give a tree or nothing,
// within the node limit, and the tree holds together: every node links back to its parent and
// its previous sibling, lies one level below its parent (never deeper than the depth limit), has
// a terminated name without separators, and its path is its parent's path and its name (where
// every name on the way has a character), and no two folders of one parent share a name (compared
// without regard to case).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <platform/GamePaths.h>
#include <set>
#include <skinwright/ResourceIndex.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "resource index: %s\n", what);
        std::abort();
    }
}

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return platform::lessIgnoringCase(a, b);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream index(std::string(reinterpret_cast<const char*>(data), size));
    RESOURCENODE root;
    std::strcpy(root.szName, "Zor Resources");
    PackwellBinding none;
    BuildResourceIndexFrom(index, root, "", none, {});
    // With each parent, whether every name from the root down to it is non-empty (a NUL byte
    // at the start of a part gives an empty name, which the path leaves out).
    std::size_t nodes = 0;
    std::vector<std::pair<const RESOURCENODE*, bool>> parents{{&root, true}};
    while (!parents.empty()) {
        const auto [parent, named] = parents.back();
        parents.pop_back();
        std::set<std::string, NoCase> folders;
        const RESOURCENODE* previous = nullptr;
        for (const RESOURCENODE* node = parent->pChild; node; previous = node, node = node->pNext) {
            check(node->pParent == parent && node->pPrev == previous, "links");
            check(++nodes <= kMaxResourceIndexNodes, "node limit");
            check(node->dwDepth == parent->dwDepth + 1 && node->dwDepth <= kMaxResourceFolderDepth, "depth");
            const std::size_t length = ::strnlen(node->szName, kResourceNameSize);
            check(length < kResourceNameSize, "terminated name"); // a NUL byte may end a name early
            const std::string name(node->szName, length);
            check(name.find_first_of("\\/") == std::string::npos, "separator in a name");
            const std::string path = BuildNodePath(node);
            if (named && !name.empty())
                check(path == (parent == &root ? name : BuildNodePath(parent) + "\\" + name), "path");
            if (!node->bFile)
                check(folders.insert(name).second, "two folders of one name");
            parents.push_back({node, named && !name.empty()});
        }
    }
    FreeResourceChildren(root);
    return 0;
}

// The archive index is a text file of the game folder: any bytes must give a tree or nothing,
// and the tree holds together: every node links back to its parent and its previous sibling,
// lies one level below its parent, has a terminated name without separators, and its path is
// its parent's path and its name; files have no children, and no two folders of one parent share
// a name (compared without regard to case).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <skinwright/ResourceIndex.h>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream index(std::string(reinterpret_cast<const char*>(data), size));
    RESOURCENODE root;
    std::strcpy(root.szName, "Zor Resources");
    PackwellBinding none;
    BuildResourceIndexFrom(index, root, "", none, {});
    std::vector<const RESOURCENODE*> parents{&root};
    while (!parents.empty()) {
        const RESOURCENODE* parent = parents.back();
        parents.pop_back();
        check(!parent->bFile || !parent->pChild);
        std::set<std::string, NoCase> folders;
        const RESOURCENODE* previous = nullptr;
        for (const RESOURCENODE* node = parent->pChild; node; previous = node, node = node->pNext) {
            check(node->pParent == parent && node->pPrev == previous);
            check(node->dwDepth == parent->dwDepth + 1);
            const std::size_t length = ::strnlen(node->szName, kResourceNameSize);
            check(length > 0 && length < kResourceNameSize);
            const std::string name(node->szName, length);
            check(name.find_first_of("\\/") == std::string::npos);
            const std::string path = BuildNodePath(node);
            check(path == (parent == &root ? name : BuildNodePath(parent) + "\\" + name));
            if (!node->bFile)
                check(folders.insert(name).second);
            parents.push_back(node);
        }
    }
    FreeResourceChildren(root);
    return 0;
}

// The archive index is a text file of the game folder: any bytes must give a tree or nothing,
// within the node limit, linked both ways, and with every folder found again as the plain
// AddResourceFolder finds it: never two folders of one name in one folder.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <skinwright/ResourceIndex.h>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream index(std::string(reinterpret_cast<const char*>(data), size));
    RESOURCENODE root;
    std::strcpy(root.szName, "Zor Resources");
    PackwellBinding none;
    BuildResourceIndexFrom(index, root, "", none, {});
    std::size_t nodes = 0;
    std::vector<RESOURCENODE*> pending{&root};
    while (!pending.empty()) {
        RESOURCENODE* folder = pending.back();
        pending.pop_back();
        RESOURCENODE* previous = nullptr;
        std::set<std::string> names;
        for (RESOURCENODE* node = folder->pChild; node; previous = node, node = node->pNext) {
            if (++nodes > kMaxResourceIndexNodes || node->pParent != folder || node->pPrev != previous ||
                node->dwDepth != folder->dwDepth + 1 || node->dwDepth > kMaxResourceFolderDepth)
                std::abort();
            // Without archives every node is a folder, and the plain build never makes two of one name.
            std::string folded(node->szName);
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!names.insert(folded).second)
                std::abort();
            pending.push_back(node);
        }
    }
    if (root.pChild)
        (void)BuildNodePath(root.pChild);
    FreeResourceChildren(root);
    return 0;
}

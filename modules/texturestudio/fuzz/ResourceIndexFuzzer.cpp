// The archive index is a text file of the game folder: any bytes must give a tree or nothing.

#include <cstdint>
#include <cstring>
#include <skinwright/ResourceIndex.h>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream index(std::string(reinterpret_cast<const char*>(data), size));
    RESOURCENODE root;
    std::strcpy(root.szName, "Zor Resources");
    PackwellBinding none;
    BuildResourceIndexFrom(index, root, "", none, {});
    for (RESOURCENODE* node = root.pChild; node; node = node->pNext)
        (void)BuildNodePath(node);
    FreeResourceChildren(root);
    return 0;
}

#include <cstdlib>
#include <platform/StartFolder.h>
#include <unistd.h>

namespace platform {

const std::string& startFolder() {
    static const std::string folder = [] {
        std::string text;
        // get_current_dir_name takes $PWD when it names the current folder, and allocates what
        // a folder of any depth needs.
        if (char* current = ::get_current_dir_name()) {
            text = current;
            std::free(current);
        }
        return text;
    }();
    return folder;
}

std::string anchorPath(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty())
        return path;
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::string fromStartFolder(const std::string& path) {
    return anchorPath(startFolder(), path);
}

} // namespace platform

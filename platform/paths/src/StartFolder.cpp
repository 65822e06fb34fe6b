#include <cerrno>
#include <cstdlib>
#include <platform/StartFolder.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Found {
    std::string folder;
    int error = 0;
};

const Found& found() {
    static const Found once = [] {
        Found f;
        f.folder = findCurrentFolder(std::getenv("PWD"), f.error);
        return f;
    }();
    return once;
}

} // namespace

std::string findCurrentFolder(const char* pwd, int& error) {
    error = 0;
    // The shell's name is believed only when it is absolute and stands for this very folder: a
    // relative one ("." or "../real") would make every path taken from it relative again.
    struct stat here {
    }, named{};
    if (pwd && pwd[0] == '/' && ::stat(".", &here) == 0 && ::stat(pwd, &named) == 0 &&
        here.st_dev == named.st_dev && here.st_ino == named.st_ino)
        return pwd;
    // getcwd with no buffer allocates what a folder of any depth needs.
    errno = 0;
    char* current = ::getcwd(nullptr, 0);
    if (!current) {
        error = errno ? errno : ENOENT;
        return {};
    }
    std::string text = current;
    std::free(current);
    // A folder removed while the shell stood in it is named "(unreachable)/..." by the kernel.
    if (text.empty() || text.front() != '/') {
        error = ENOENT;
        return {};
    }
    return text;
}

const std::string& startFolder() {
    return found().folder;
}

int startFolderError() {
    return found().error;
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

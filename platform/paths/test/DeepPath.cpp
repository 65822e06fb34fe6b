/*
 * Appends parts of 96 'd' bytes and a counter to base until the path reaches bytes.
 */
#include "DeepPath.h"

namespace testsupport {

std::string DeepPath(const std::string& base, std::size_t bytes) {
    std::string path = base;
    for (int part = 0; path.size() < bytes; ++part)
        path += "/" + std::string(96, 'd') + std::to_string(1000 + part);
    return path;
}

} // namespace testsupport

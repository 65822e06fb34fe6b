#pragma once

// Game folders of any length for the tests.

#include <cstddef>
#include <string>

namespace testsupport {

// A path below `base` at least `bytes` long, made of parts of a hundred characters (a name in a
// folder may not pass 255); only a path, so it can name a folder that is never made.
std::string DeepPath(const std::string& base, std::size_t bytes);

} // namespace testsupport

// Hive files are outside input (a user may edit them): the reader must refuse bad text cleanly,
// and whatever it accepts must write out and read back unchanged.

#include "HiveFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto root = platform::HiveFile::parse(text, error);
    if (!root) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::string written = platform::HiveFile::write(*root, "HKEY_CURRENT_USER");
    const auto again = platform::HiveFile::parse(written, error);
    if (!again || !again->sameContent(*root) ||
        platform::HiveFile::write(*again, "HKEY_CURRENT_USER") != written)
        std::abort();
    return 0;
}

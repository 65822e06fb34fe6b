// Hive files are outside input (a user may edit them): the reader must refuse bad text cleanly,
// and whatever it accepts must write out and read back unchanged. Values found by hash and
// subkeys added in any order must be found as a scan of the key would find them.

#include "HiveFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void checkLookups(const platform::RegistryKey& key) {
    std::vector<const platform::RegistryKey*> pending{&key};
    while (!pending.empty()) {
        const platform::RegistryKey* at = pending.back();
        pending.pop_back();
        for (const platform::RegistryValue& value : at->values()) {
            if (at->value(value.name) != &value ||
                at->value(platform::RegistryKey::foldName(value.name)) != &value)
                std::abort();
        }
        for (std::size_t i = 0; i < at->childCount(); ++i) {
            const platform::RegistryKey& child = at->childAt(i);
            if (i > 0 && !(platform::RegistryKey::foldName(at->childAt(i - 1).name()) <
                           platform::RegistryKey::foldName(child.name())))
                std::abort(); // sorted, each name once
            if (at->child(child.name()) != &child)
                std::abort();
            pending.push_back(&child);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto root = platform::HiveFile::parse(text, error);
    if (!root) {
        if (error.empty())
            std::abort();
        return 0;
    }
    checkLookups(*root);
    const std::string written = platform::HiveFile::write(*root, "HKEY_CURRENT_USER");
    const auto again = platform::HiveFile::parse(written, error);
    if (!again || !again->sameContent(*root) ||
        platform::HiveFile::write(*again, "HKEY_CURRENT_USER") != written)
        std::abort();
    return 0;
}

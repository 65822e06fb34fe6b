#include "BillboardTypeTable.h"
#include "ResourceTable.h"

#include <cstring>
#include <hidebank/Hidebank.h>
#include <platform/DebugOutput.h>
#include <span>
#include <string>

namespace {

// The image of a type name; empty (after telling the debugger) for an unknown name.
std::span<const std::uint8_t> findTexture(const char* typeName) {
    const std::uint16_t id = hidebank::BillboardTypeTable::resourceId(typeName);
    if (id == 0) {
        const std::string text =
            std::string("Unknown Billboard type : ") + (typeName ? typeName : "(null)") + "\n";
        OutputDebugStringA(text.c_str());
        return {};
    }
    return hidebank::ResourceTable::find("DDS", id);
}

} // namespace

QM_EXPORT DWORD GetTextureSize(const char* typeName) {
    return static_cast<DWORD>(findTexture(typeName).size());
}

QM_EXPORT bool LoadTexture(const char* typeName, BYTE** buffer, DWORD bufferSize) {
    if (!buffer || !*buffer)
        return false;
    const std::span<const std::uint8_t> image = findTexture(typeName);
    if (image.empty())
        return false;
    // The host's buffer size is taken, not assumed: a short buffer gets nothing at all.
    if (bufferSize < image.size()) {
        const std::string text = std::string("Billboard texture buffer too small : ") + typeName + "\n";
        OutputDebugStringA(text.c_str());
        return false;
    }
    std::memcpy(*buffer, image.data(), image.size());
    return true;
}

#pragma once

#include "GrowBuffer.h"

#include <Treeloom.h>
#include <cstdint>

namespace treeloom {

// Writes a tree depth first in child order into one buffer: each folder's length is
// written as 12 first and patched once its children are out. No recursion.
class RifCompiler {
public:
    static constexpr std::size_t kStep = 1048576;

    // The compiled buffer (freed with ReleaseBuffer) and its size, or NULL and 0.
    void* compile(const RIFITEM* root, std::uint32_t& size);

private:
    bool writeHeader(const RIFITEM* item, std::uint32_t length);
    bool patchLength(std::size_t chunkStart);
    bool writeChildren(const RIFITEM* root);

    // A compiled tree is at most 4 GB: its root's length field is 32 bits.
    CGrowBuffer m_buffer{kStep, std::size_t{UINT32_MAX}};
};

} // namespace treeloom

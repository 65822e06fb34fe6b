#pragma once

#include "BulkBuffer.h"

#include <cstddef>
#include <vector>

// Memory for the arrays an import hands out (vertices, texture vertices, faces), taken
// from a few large blocks that all live as long as the session. Blocks grow with the
// import, so a small file costs little and a large one mostly huge pages.
class RecordArena {
public:
    // Uninitialised room for `bytes`, aligned for any record; never NULL for bytes > 0.
    void* allocate(std::size_t bytes);
    template <typename T> T* allocateArray(std::size_t n) {
        return n ? static_cast<T*>(allocate(n * sizeof(T))) : nullptr;
    }

private:
    std::vector<BulkBuffer> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_blockSize = std::size_t(256) << 10;
};

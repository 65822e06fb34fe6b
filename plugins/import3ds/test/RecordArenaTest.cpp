/*
 * Checks the arena's two size limits and how it places blocks. Zero bytes gives null, and an
 * impossible request throws std::bad_alloc. The blocks in between must each be aligned to
 * std::max_align_t and must not overlap.
 */
#include "RecordArena.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

TEST(RecordArenaTest, BlocksAreAlignedDisjointAndKeepTheirContent) {
    RecordArena arena;
    EXPECT_EQ(arena.allocate(0), nullptr);
    EXPECT_EQ(arena.allocateArray<float>(0), nullptr);

    // Sizes around the block sizes, and one larger than any block.
    const std::size_t sizes[] = {1,      3,       12,      80,       4096, 200000,
                                 300000, 1 << 20, 5 << 20, 70 << 20, 7,    65535 * 80};
    // Each block is filled with its own byte value, from 1 to 12, and is checked only after every
    // allocation is done, so a later block that overlapped an earlier one would show up as a wrong
    // byte.
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    unsigned char fill = 1;
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        auto* p = static_cast<unsigned char*>(arena.allocate(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, fill++, size);
        blocks.emplace_back(p, size);
    }
    fill = 1;
    for (const auto& [p, size] : blocks) {
        SCOPED_TRACE(size);
        const unsigned char expected = fill++;
        EXPECT_EQ(p[0], expected);
        // The first, middle and last bytes are enough to catch overlap at either end; for size 1
        // all three are p[0].
        EXPECT_EQ(p[size - 1], expected);
        EXPECT_EQ(p[size / 2], expected);
    }
}

TEST(RecordArenaTest, ImpossibleSizeThrows) {
    RecordArena arena;
    EXPECT_THROW(arena.allocate(SIZE_MAX), std::bad_alloc);
}

/*
 * Each test drives LargeBlocks only through its public calls: it allocates, writes and releases
 * blocks, then checks alignment, ownership and the figures in counts(). The fixture turns huge
 * pages and keeping back on and trims before and after each test, so blocks kept by one test
 * cannot make the next see an unexpected reuse or mapping. The counts are shared by the whole
 * process, so tests compare them with a snapshot taken just before their own calls rather than
 * with fixed values.
 */
#include "LimitedChild.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <platform/LargeBlocks.h>
#include <thread>
#include <vector>

using platform::LargeBlockAllocator;
using platform::LargeBlocks;

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;

class LargeBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        LargeBlocks::setHugePages(true);
        LargeBlocks::setKeeping(true);
        // setKeeping(true) leaves the kept list as it is, so only this trim empties it.
        LargeBlocks::trim();
    }
    void TearDown() override {
        LargeBlocks::setHugePages(true);
        LargeBlocks::setKeeping(true);
        LargeBlocks::trim();
    }
};

// The test expects this alignment with huge pages on and off, since mapAligned aligns to the
// huge-page boundary either way and reuse hands back the same starts.
bool HugeAligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % LargeBlocks::kHugePage == 0;
}

TEST_F(LargeBlocksTest, BlocksOfEverySizeAreAlignedWritableAndOwnedUntilReleased) {
    for (const bool huge : {true, false}) {
        LargeBlocks::setHugePages(huge);
        for (const std::size_t size : {std::size_t(1), kMB - 1, kMB, 3 * kMB + 5, 40 * kMB}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, huge pages " << huge);
            const auto live = LargeBlocks::counts().live;
            auto* p = static_cast<unsigned char*>(LargeBlocks::allocate(size));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(HugeAligned(p));
            EXPECT_TRUE(LargeBlocks::owns(p));
            EXPECT_EQ(LargeBlocks::counts().live, live + 1);
            // For a one-byte block the first and last byte are the same byte, so the later write
            // of 1 wins and the check expects 1 rather than 2.
            p[size - 1] = 2;
            p[0] = 1;
            EXPECT_EQ(p[size - 1], size == 1 ? 1 : 2);
            EXPECT_TRUE(LargeBlocks::release(p));
            EXPECT_FALSE(LargeBlocks::owns(p));
            EXPECT_EQ(LargeBlocks::counts().live, live);
        }
    }
}

TEST_F(LargeBlocksTest, ForeignAndTwiceReleasedBlocksAreLeftAlone) {
    EXPECT_FALSE(LargeBlocks::release(nullptr));
    void* heap = std::malloc(4 * kMB);
    EXPECT_FALSE(LargeBlocks::owns(heap));
    EXPECT_FALSE(LargeBlocks::release(heap));
    std::free(heap); // still ours to free: release did not touch it
    void* p = LargeBlocks::allocate(4 * kMB);
    EXPECT_TRUE(LargeBlocks::release(p));
    EXPECT_FALSE(LargeBlocks::release(p));
    auto* q = static_cast<char*>(LargeBlocks::allocate(4 * kMB));
    // Only a block's exact start is a key of the live map, so an inner pointer is refused and the
    // block stays owned.
    EXPECT_FALSE(LargeBlocks::release(q + 64)); // not the start of a block
    EXPECT_TRUE(LargeBlocks::owns(q));
    EXPECT_TRUE(LargeBlocks::release(q));
}

TEST_F(LargeBlocksTest, ABlockHandedBackServesTheNextOfAboutItsSize) {
    struct Case {
        std::size_t first, second;
        bool reused;
    };
    // takeKept accepts a kept block no shorter than the rounded request and at most max(half the
    // request, one huge page) longer: for 7 MB the spare is at most 1 MB against a half of 3.5 MB,
    // while an 8 MB block cannot serve 16 MB.
    const Case cases[] = {
        {8 * kMB, 8 * kMB, true},
        {8 * kMB, 7 * kMB, true},   // a little larger than asked is fine
        {8 * kMB, 16 * kMB, false}, // too small
        {64 * kMB, 2 * kMB, false}, // far too large: kept for a request of its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        // Trimming first leaves the block released below as the only kept one, which the check of
        // kept == 1 relies on.
        LargeBlocks::trim();
        void* a = LargeBlocks::allocate(c.first);
        std::memset(a, 0x5A, c.first);
        ASSERT_TRUE(LargeBlocks::release(a));
        EXPECT_EQ(LargeBlocks::counts().kept, 1u);
        const auto before = LargeBlocks::counts();
        void* b = LargeBlocks::allocate(c.second);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b == a, c.reused);
        EXPECT_EQ(LargeBlocks::counts().reused, before.reused + (c.reused ? 1 : 0));
        EXPECT_EQ(LargeBlocks::counts().mapped, before.mapped + (c.reused ? 0 : 1));
        std::memset(b, 0x33, c.second);
        LargeBlocks::release(b);
    }
    // Without keeping, every block is a fresh mapping.
    LargeBlocks::setKeeping(false);
    EXPECT_EQ(LargeBlocks::counts().kept, 0u);
    void* a = LargeBlocks::allocate(8 * kMB);
    LargeBlocks::release(a);
    const auto mapped = LargeBlocks::counts().mapped;
    // With keeping off, release unmaps at once, so the second allocation must map afresh and
    // nothing stays kept.
    LargeBlocks::release(LargeBlocks::allocate(8 * kMB));
    EXPECT_EQ(LargeBlocks::counts().mapped, mapped + 1);
    EXPECT_EQ(LargeBlocks::counts().kept, 0u);
}

TEST_F(LargeBlocksTest, WhatIsKeptStaysWithinItsBound) {
    std::vector<void*> blocks;
    // Twelve blocks of 4, 6, up to 26 MB, 180 MB in all; each release keeps its block and then
    // unmaps the oldest until at most eight blocks and keepLimit() bytes remain.
    for (int i = 0; i < 12; ++i)
        blocks.push_back(LargeBlocks::allocate(std::size_t(4 + 2 * i) * kMB));
    for (void* p : blocks)
        LargeBlocks::release(p);
    const auto counts = LargeBlocks::counts();
    EXPECT_GT(counts.kept, 0u);
    EXPECT_LE(counts.kept, 8u);
    EXPECT_LE(counts.keptBytes, LargeBlocks::keepLimit());
    // A block larger than the bound is never kept.
    LargeBlocks::trim();
    LargeBlocks::release(LargeBlocks::allocate(LargeBlocks::keepLimit() + kMB));
    EXPECT_EQ(LargeBlocks::counts().kept, 0u);
    EXPECT_EQ(LargeBlocks::counts().keptBytes, 0u);
}

#if !defined(__SANITIZE_ADDRESS__)
// Under a tight address-space limit the kept blocks are given up before a request fails: here the
// second block fits the limit only once the first one's mapping is gone. (The memory checker's
// shadow memory rules out such a limit.)
TEST_F(LargeBlocksTest, KeptBlocksGiveWayUnderAnAddressSpaceLimit) {
    EXPECT_TRUE(RunsInLimitedChild(256 * kMB, 0, [] {
        LargeBlocks::trim();
        // keepLimit() is an eighth of the address-space limit when one is set, so a 32 MB block is
        // kept only under a limit of 256 MB or more.
        if (LargeBlocks::keepLimit() < 32 * kMB)
            return false;
        LargeBlocks::release(LargeBlocks::allocate(32 * kMB));
        if (LargeBlocks::counts().kept != 1)
            return false;
        // While the 32 MB block is kept the first mapping attempt is expected to fail; allocate
        // then unmaps every kept block and maps again, so heap stays 0 and kept drops to 0.
        auto* big = static_cast<unsigned char*>(LargeBlocks::allocate(236 * kMB));
        if (!big)
            return false;
        big[236 * kMB - 1] = 1;
        // heap grows only when both mapping attempts fail and malloc serves the request instead.
        const bool mapped = LargeBlocks::counts().heap == 0 && LargeBlocks::counts().kept == 0;
        LargeBlocks::release(big);
        return mapped;
    }));
}
#endif

TEST_F(LargeBlocksTest, ThreadsNeverShareABlock) {
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &clashes] {
            for (int round = 0; round < 20; ++round) {
                // Each thread cycles through 2, 4, 6 and 8 MB, offset by its index, so blocks one
                // thread releases are kept and taken by others.
                const std::size_t size = std::size_t(1 + (t + round) % 4) * 2 * kMB;
                auto* p = static_cast<unsigned char*>(LargeBlocks::allocate(size));
                // A failed allocation counts as a clash, so running out of room fails the test
                // instead of passing silently.
                if (!p) {
                    ++clashes;
                    return;
                }
                std::memset(p, t + 1, size);
                std::this_thread::yield();
                // Checking one byte every 4096 looks at each small page of the block for another
                // thread's fill.
                for (std::size_t i = 0; i < size; i += 4096)
                    if (p[i] != t + 1)
                        ++clashes;
                LargeBlocks::release(p);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(LargeBlocks::counts().live, 0u);
}

TEST_F(LargeBlocksTest, AllocatorTakesLargeRequestsFromTheBlocksAndSmallOnesFromTheHeap) {
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> v;
    for (std::uint32_t i = 0; i < 100; ++i)
        v.push_back(i);
    // 100 elements are 400 bytes, which the test expects to stay on the heap; by 786432 elements,
    // 3 MB, the buffer must be a large block.
    EXPECT_FALSE(LargeBlocks::owns(v.data()));
    for (std::uint32_t i = 100; i < 3 * kMB / 4; ++i)
        v.push_back(i);
    EXPECT_TRUE(LargeBlocks::owns(v.data()));
    for (std::uint32_t i = 0; i < v.size(); i += 997)
        ASSERT_EQ(v[i], i);
    const void* data = v.data();
    // Swapping with an empty vector frees the buffer, after which its start is no longer in the
    // live map.
    decltype(v)().swap(v);
    EXPECT_FALSE(LargeBlocks::owns(data));
}

} // namespace

/*
 * Tests of MediumBlocks check that only sizes from kMinimum up to but not including kMaximum are
 * served, that blocks never overlap or get written by two threads, and that a released block
 * serves the next request of the same rounded size. The fixture skips every test under the memory
 * checker, where allocate always returns null. At teardown it compares the live count with the one
 * read when the fixture was built, so a test that leaves blocks out fails. Chunks come from
 * LargeBlocks, so a test that turns its huge pages off relies on teardown to turn them back on.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <platform/LargeBlocks.h>
#include <platform/MediumBlocks.h>
#include <platform/MemoryChecker.h>
#include <thread>
#include <utility>
#include <vector>

using platform::LargeBlocks;
using platform::MediumBlocks;

namespace {

constexpr std::size_t kKB = 1024;

class MediumBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::kUnderMemoryChecker)
            GTEST_SKIP() << "under the memory checker every block is the heap's own";
    }
    void TearDown() override {
        LargeBlocks::setHugePages(true);
        EXPECT_EQ(MediumBlocks::counts().live, m_liveBefore) << "a test left blocks out";
    }
    // Read as the fixture is constructed, before SetUp and the test body run.
    std::size_t m_liveBefore = MediumBlocks::counts().live;
};

// Blocks as [begin, end) byte ranges, sorted: no two may overlap.
bool Disjoint(std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges) {
    // After sorting by start, any overlap lies between neighbours: a range that begins before the
    // previous one ends.
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            return false;
    return true;
}

} // namespace

TEST_F(MediumBlocksTest, OnlyItsRangeIsServedAndEveryBlockIsItsOwn) {
    // Zero and kMinimum - 1 fall below the range; kMaximum itself is refused because the bound is
    // size >= kMaximum.
    EXPECT_EQ(MediumBlocks::allocate(0), nullptr);
    EXPECT_EQ(MediumBlocks::allocate(MediumBlocks::kMinimum - 1), nullptr);
    EXPECT_EQ(MediumBlocks::allocate(MediumBlocks::kMaximum), nullptr);
    for (const bool huge : {true, false}) {
        SCOPED_TRACE(huge ? "huge pages" : "small pages");
        LargeBlocks::setHugePages(huge);
        // More than a chunk's worth, of sizes that do not fill one evenly.
        const std::size_t sizes[] = {MediumBlocks::kMinimum, 270 * kKB + 3, 320 * kKB,
                                     MediumBlocks::kMaximum - 1};
        std::vector<std::pair<void*, std::size_t>> blocks;
        for (int round = 0; round < 6; ++round)
            for (std::size_t size : sizes) {
                void* p = MediumBlocks::allocate(size);
                ASSERT_NE(p, nullptr) << size;
                EXPECT_TRUE(MediumBlocks::owns(p));
                std::memset(p, 0xA5 ^ round, size);
                blocks.emplace_back(p, size);
            }
        // Once the current chunk cannot fit a block, allocate cuts from a new chunk; the old one
        // stays while any of its blocks is out.
        EXPECT_GE(MediumBlocks::counts().chunks, 2u);
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
        for (const auto& [p, size] : blocks)
            ranges.emplace_back(reinterpret_cast<std::uintptr_t>(p),
                                reinterpret_cast<std::uintptr_t>(p) + size);
        EXPECT_TRUE(Disjoint(ranges));
        int foreign = 0;
        EXPECT_FALSE(MediumBlocks::release(&foreign));
        EXPECT_FALSE(MediumBlocks::release(nullptr));
        for (const auto& [p, size] : blocks) {
            EXPECT_TRUE(MediumBlocks::release(p));
            EXPECT_FALSE(MediumBlocks::owns(p));
            // The second release is refused because the block is either waiting on its size's list
            // or forgotten along with its chunk.
            EXPECT_FALSE(MediumBlocks::release(p)) << "a block handed back twice";
        }
        // Every chunk went back but the one new blocks are cut from.
        EXPECT_LE(MediumBlocks::counts().chunks, 1u);
    }
}

// A block handed back serves the next request of its size, and only of its size; blocks going and
// coming in a loop hold no more chunks than the first round needed.
TEST_F(MediumBlocksTest, ABlockHandedBackServesTheNextOfItsSize) {
    void* keep = MediumBlocks::allocate(100 * kKB); // the chunk stays in use throughout
    ASSERT_NE(keep, nullptr);
    void* a = MediumBlocks::allocate(300 * kKB);
    ASSERT_NE(a, nullptr);
    // keep holds the chunk live, so a goes on the waiting list of its rounded size; had the chunk
    // emptied, it would start over and the reuse count would not move.
    ASSERT_TRUE(MediumBlocks::release(a));
    // The waiting lists are keyed by rounded size, so a 200 KB request cannot take the 300 KB
    // block.
    void* other = MediumBlocks::allocate(200 * kKB);
    EXPECT_NE(other, a);
    const std::size_t reused = MediumBlocks::counts().reused;
    void* again = MediumBlocks::allocate(300 * kKB - 100); // rounds to the same size
    EXPECT_EQ(again, a);
    EXPECT_EQ(MediumBlocks::counts().reused, reused + 1);

    std::vector<void*> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(MediumBlocks::allocate(500 * kKB));
    // Each block released below is taken back by the very next request of the same size from the
    // waiting list, so the test expects no new chunk.
    const std::size_t chunks = MediumBlocks::counts().chunks;
    for (int round = 0; round < 20; ++round)
        for (void*& p : many) {
            ASSERT_TRUE(MediumBlocks::release(p));
            p = MediumBlocks::allocate(500 * kKB);
            ASSERT_NE(p, nullptr);
        }
    EXPECT_EQ(MediumBlocks::counts().chunks, chunks);
    for (void* p : many)
        EXPECT_TRUE(MediumBlocks::release(p));
    for (void* p : {keep, other, again})
        EXPECT_TRUE(MediumBlocks::release(p));
}

TEST_F(MediumBlocksTest, ThreadsNeverShareABlock) {
    constexpr int kThreads = 4;
    std::vector<std::vector<std::pair<std::uintptr_t, std::uintptr_t>>> seen(kThreads);
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::pair<std::uint8_t*, std::size_t>> mine;
            for (int i = 0; i < 200; ++i) {
                const std::size_t size =
                    MediumBlocks::kMinimum + std::size_t((i * 7919 + t * 104729) % 900) * kKB;
                auto* p = static_cast<std::uint8_t*>(MediumBlocks::allocate(size));
                if (!p)
                    continue;
                std::memset(p, t + 1, size);
                mine.emplace_back(p, size);
                if (i % 3 == 2) { // hand one back now and then, so blocks are reused across threads
                    const auto [q, n] = mine[mine.size() / 2];
                    // Before the middle block goes back, every byte must still hold this thread's
                    // fill; a block also handed to another thread would show that thread's value.
                    damaged[t] += std::count(q, q + n, std::uint8_t(t + 1)) != std::ptrdiff_t(n);
                    MediumBlocks::release(q);
                    mine.erase(mine.begin() + std::ptrdiff_t(mine.size() / 2));
                }
            }
            for (const auto& [p, n] : mine) {
                damaged[t] += std::count(p, p + n, std::uint8_t(t + 1)) != std::ptrdiff_t(n);
                seen[t].emplace_back(reinterpret_cast<std::uintptr_t>(p),
                                     reinterpret_cast<std::uintptr_t>(p) + n);
            }
            for (const auto& [p, n] : mine)
                MediumBlocks::release(p);
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(damaged[t], 0) << "thread " << t;
        // Each thread must still hold at least one block at the end, so a pool that always failed
        // would not pass.
        EXPECT_FALSE(seen[t].empty());
    }
}

// The pool of fixed-size slots behind objects and polygons: slots never overlap, come out in
// order from a block, are reused once given back, and stay apart across threads.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <scene/SlabPool.h>
#include <thread>
#include <vector>

// Checks a pool that hands out fixed-size slots. Slot sizes are rounded up to a multiple of
// max_align_t's alignment, and slots taken across several blocks do not overlap. In pooled builds,
// consecutive slots lie one SlotSize apart and a released slot is reused before fresh space. Four
// threads allocating and releasing at once never get a slot another thread still holds. Each test
// builds its own pool, so no state passes between tests.
TEST(SlabPool, SlotsAreAlignedAndLargeEnoughForTheirSize) {
    for (std::size_t size : {1u, 8u, 17u, 100u, 4096u}) {
        SlabPool pool(size);
        EXPECT_GE(pool.SlotSize(), size);
        // A SlotSize that is a multiple of the alignment keeps every slot aligned when slots are
        // packed side by side within a block.
        EXPECT_EQ(pool.SlotSize() % alignof(std::max_align_t), 0u);
        void* slot = pool.Allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % alignof(std::max_align_t), 0u);
        std::memset(slot, 0xAB, size); // all of it writable
        pool.Release(slot);
    }
    SlabPool pool(32);
    // Releasing null must be accepted and do nothing; only the absence of a crash is checked.
    pool.Release(nullptr); // ignored
}

TEST(SlabPool, ManySlotsOverSeveralBlocksNeverOverlap) {
    // 100,000 slots of 48 bytes: more than two blocks' worth.
    SlabPool pool(48);
    std::vector<std::uint32_t*> taken;
    for (std::uint32_t i = 0; i < 100000; ++i) {
        auto* slot = static_cast<std::uint32_t*>(pool.Allocate());
        // Each 48-byte slot is filled with its own index, so a later slot overlapping it leaves a
        // foreign value that the check loop reports.
        std::fill(slot, slot + 12, i);
        taken.push_back(slot);
    }
    for (std::uint32_t i = 0; i < taken.size(); ++i)
        ASSERT_TRUE(std::all_of(taken[i], taken[i] + 12, [i](std::uint32_t v) { return v == i; }))
            << "slot " << i << " was written by another";
    for (std::uint32_t* slot : taken)
        pool.Release(slot);
}

TEST(SlabPool, SlotsMadeInARowLieSideBySideAndFreedOnesComeBackFirst) {
    if (!SlabPool::Pooled())
        GTEST_SKIP() << "every slot is its own allocation under the memory checker";
    SlabPool pool(40);
    auto* a = static_cast<std::byte*>(pool.Allocate());
    auto* b = static_cast<std::byte*>(pool.Allocate());
    auto* c = static_cast<std::byte*>(pool.Allocate());
    // A requested size of 40 is rounded up, for example to 48 where max_align_t needs 16, and the
    // next slot starts exactly that far on.
    EXPECT_EQ(b - a, std::ptrdiff_t(pool.SlotSize()));
    EXPECT_EQ(c - b, std::ptrdiff_t(pool.SlotSize()));
    pool.Release(b);
    EXPECT_EQ(pool.Allocate(), b);
    // After b is reused, the following allocation takes the next fresh slot after c rather than
    // any earlier space.
    EXPECT_EQ(pool.Allocate(), c + pool.SlotSize());
}

TEST(SlabPool, ThreadsTakingAndGivingBackSlotsNeverShareOne) {
    SlabPool pool(64);
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::uint64_t*> held;
            for (int round = 0; round < 20000; ++round) {
                auto* slot = static_cast<std::uint64_t*>(pool.Allocate());
                // The thread index goes in the high 32 bits and the round in the low ones: thread
                // 2, round 5 gives 0x0000000200000005. The check compares only the high half, so
                // only a write by another thread counts as a clash.
                const std::uint64_t mark = (std::uint64_t(t) << 32) | std::uint64_t(round);
                std::fill(slot, slot + 8, mark);
                held.push_back(slot);
                // Sixteen slots stay held while other threads allocate, so a slot handed to two
                // threads at once is overwritten before its check runs.
                if (held.size() == 16) {
                    for (std::uint64_t* h : held)
                        if (!std::all_of(h, h + 8,
                                         [&](std::uint64_t v) { return v >> 32 == std::uint64_t(t); }))
                            ++clashes;
                    for (std::uint64_t* h : held)
                        pool.Release(h);
                    held.clear();
                }
            }
            for (std::uint64_t* h : held)
                pool.Release(h);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(clashes.load(), 0);
}
